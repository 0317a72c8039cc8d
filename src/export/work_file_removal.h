#pragma once

// Removing an item's files from the work folder, which holds only the few files
// of the item being converted: the folder is read once and only the named files
// it holds are removed, so a name that is not there costs nothing.

#include <QString>

#include <span>

// Removes those of `names` that are in workFolder (ending in "/").
void RemoveWorkFiles(const QString &workFolder, std::span<const char16_t *const> names);
