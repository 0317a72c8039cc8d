#pragma once
// UTF-16LE text (utf16_file.h) in the files of the work folder, opened as work
// files are opened (work_file.h): never through a link, never a FIFO or a
// device, and read up to the work files' bound.

#include "platform/folders/work_file.h"

#include <QString>

#include <optional>

namespace ferry {

// The whole work file as text; nothing when it is missing, refused or cannot be
// read (*error says why, naming the file).
std::optional<QString> readUtf16WorkFile(const QString &path, WorkFileError *error = nullptr);

// Writes the text's units as the whole work file (Replace) or after its end
// (Append); false with *error when it is refused or cannot be written.
bool writeUtf16WorkFile(const QString &path, QStringView text, WorkFileMode mode, WorkFileError *error = nullptr);

} // namespace ferry
