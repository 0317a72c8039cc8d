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

} // namespace notesrt
