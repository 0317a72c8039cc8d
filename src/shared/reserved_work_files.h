#pragma once

#include <QString>

namespace shared {

// True when name (compared without regard to case) is a file name the wizard or
// the engine uses for its own files in the work folder: the fixed names of
// kWorkFolderFiles, the further RTF exports "ch1110.rtf" and "ch1111.rtf", the
// header copy "final_header.txt" and the further plain-text bodies
// "TextFile2.txt" to "TextFile5.txt" that the engine reads. A file that came
// with an item (an attachment, an inline image) must never take such a name,
// or it would replace one of the item's own files.
bool isReservedWorkFileName(const QString &name);

} // namespace shared
