#pragma once

#include <QString>

#include <sys/types.h>

namespace ferry {

// What a file of this mode is, as a refusal names it: "a FIFO", "a character
// device", "a folder", ...; "a regular file" for one.
QString fileKindName(mode_t mode);

} // namespace ferry
