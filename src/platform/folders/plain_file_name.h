#pragma once

#include <QString>

namespace ferry {

// True for a name that names an entry directly inside its folder: not empty,
// not "." or "..", and holding neither "/" nor a NUL character.
bool isPlainFileName(const QString &name);

} // namespace ferry
