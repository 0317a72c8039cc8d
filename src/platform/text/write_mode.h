#pragma once

#include <QByteArrayView>
#include <QString>

namespace ferry {

// How a file writer treats an existing file: replace its contents, or add at
// its end. Either way a missing file is created.
enum class WriteMode { Truncate, Append };

// Writes bytes as they are, refusing a symbolic link as the file itself; every
// text writer ends here. On failure *error (when given) says why.
bool writeFileBytes(const QString &path, QByteArrayView bytes, WriteMode mode, QString *error);

} // namespace ferry
