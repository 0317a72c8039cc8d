#pragma once

// Helpers of the export tests: golden UTF-16LE bytes and file reading.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace exporttest {

// The UTF-16LE bytes of a text, built byte by byte (independent of the writer).
inline QByteArray Utf16Le(const QString &text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

inline QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

} // namespace exporttest
