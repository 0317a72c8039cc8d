#pragma once
// The program folder: the folder of the running executable. On Windows every
// program cut its own module path after the last backslash to find its siblings
// (the engine, the helper programs) and the read-only files shipped beside them.
// Here the folder comes from /proc/self/exe, so all three programs, built into
// one folder, find each other the same way.
//
// The returned path is absolute and ends in "/" (where the Windows paths ended in
// a backslash), so a file name can be appended directly.

#include <QString>

namespace ferry {

QString programFolder();

} // namespace ferry
