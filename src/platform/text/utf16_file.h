#pragma once
// UTF-16LE files without byte-order mark: the Windows programs wrote their wide
// text files (item record, attachment and image lists, plain-text bodies, the
// engine's logs) as the raw 16-bit units of the text in binary mode, and read
// them back the same way. Nothing is translated in either direction: no
// byte-order mark is written or removed, line ends stay as the text holds them,
// unpaired surrogates pass through as they are. A trailing odd byte, which is
// no whole 16-bit unit, is not part of the text.
//
// Files are opened without following a symbolic link (see no_follow_file.h).

#include "platform/text/write_mode.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace ferry {

QString fromUtf16Le(QByteArrayView bytes);
QByteArray toUtf16Le(QStringView text);

// The whole file as text; nothing when it cannot be opened or read (*error says why).
std::optional<QString> readUtf16File(const QString &path, QString *error = nullptr);

// Writes the text's units to the file; false with *error when that fails.
bool writeUtf16File(const QString &path, QStringView text, WriteMode mode = WriteMode::Truncate,
                    QString *error = nullptr);

} // namespace ferry
