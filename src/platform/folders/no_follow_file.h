#pragma once
// Opening files in the private folders without following a symbolic link.
// Windows has no counterpart the programs relied on; here a link planted in a
// folder must not redirect a write to another file, so files are opened with
// O_NOFOLLOW: a symbolic link as the last path component makes the open fail.
// Files are created with mode 0666 less the umask, as fopen() creates them.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <optional>

namespace ferry {

// Opens `file` on `path` with `mode` (ReadOnly, WriteOnly, ReadWrite, Append,
// Truncate, NewOnly, ExistingOnly as QFile::open understands them; WriteOnly
// alone empties the file, as with QFile). A writing mode creates a missing file
// unless ExistingOnly is given. On failure returns false and sets *error.
bool openNoFollow(QFile &file, const QString &path, QIODevice::OpenMode mode, QString *error = nullptr);

// The whole file, opened as openNoFollow opens it; nothing when it is missing,
// a symbolic link or cannot be read (*error says why).
std::optional<QByteArray> readFileNoFollow(const QString &path, QString *error = nullptr);

// Writes the bytes as the whole file (created or emptied), or appends them,
// opened as openNoFollow opens it; false when it cannot be opened or written
// (*error says why).
bool writeFileNoFollow(const QString &path, QByteArrayView bytes, bool append, QString *error = nullptr);

} // namespace ferry
