#pragma once

#include <string>

namespace pst {

// A folder name in the form two names compare equal in when Outlook treats
// them as the same name: full Unicode case folding ("ΆΣ" and "άς", "Ÿ" and
// "ÿ", "STRASSE" and "straße" are one name).
std::u16string foldFolderName(const std::u16string& name);

} // namespace pst
