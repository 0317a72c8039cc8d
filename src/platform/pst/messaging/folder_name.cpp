/*
 * Turns a folder name into its full ICU case-folded form, for comparing folder names.
 */
#include "platform/pst/messaging/folder_name.h"

#include "platform/pst/pst_error.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace pst {

std::u16string foldFolderName(const std::u16string& name)
{
    // Full folding can lengthen a string (ß -> ss); ask ICU for the size first.
    UErrorCode status = U_ZERO_ERROR;
    // The preflight call with no buffer returns the folded length and reports
    // U_BUFFER_OVERFLOW_ERROR, which is expected here and not treated as an error.
    const int32_t length = u_strFoldCase(nullptr, 0, name.data(), int32_t(name.size()), U_FOLD_CASE_DEFAULT, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        throw Error(std::string("Cannot compare folder names: ") + u_errorName(status));
    std::u16string folded(size_t(length), u'\0');
    status = U_ZERO_ERROR;
    // The buffer has exactly the folded length and no room for a terminator, so ICU's
    // not-terminated warning may follow, which U_FAILURE does not count.
    u_strFoldCase(folded.data(), length, name.data(), int32_t(name.size()), U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status))
        throw Error(std::string("Cannot compare folder names: ") + u_errorName(status));
    return folded;
}

} // namespace pst
