#pragma once

// Helpers shared by the classes of this layer; not part of its interface.

#include "platform/notes/lnstatus.h"

namespace notesrt {

// Hands a call's status back: raises it when it is an error and throwing is on.
inline LNSTATUS finish(LNSTATUS status)
{
    if (LNIsError(status) && LNGetThrowAllErrorsGlobal())
        throw LNStatusError(status);
    return status;
}

// Element `index` of a list as T; out of range raises LNERR_INDEX_OUT_OF_RANGE and
// gives an empty T.
template <typename T, typename List>
T elementAt(const List &list, LNINT index)
{
    if (index < 0 || index >= list.size()) {
        finish(LNERR_INDEX_OUT_OF_RANGE);
        return {};
    }
    return T(list.at(index));
}

} // namespace notesrt
