/*
 * Converts between text and UTF-16LE bytes unit by unit; qFromLittleEndian and qToLittleEndian
 * swap the bytes only on a big-endian host. Whole files are read through readFileNoFollow and
 * written through writeFileBytes.
 */
#include "platform/text/utf16_file.h"

#include "platform/folders/no_follow_file.h"

#include <QtEndian>

namespace ferry {

QString fromUtf16Le(QByteArrayView bytes)
{
    // Integer division drops a trailing odd byte: 7 bytes give 3 units.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<quint16>(bytes.data(), text.size(), text.data());
    return text;
}

QByteArray toUtf16Le(QStringView text)
{
    // Each 16-bit unit becomes two bytes, surrogates included, so 3 units give 6 bytes.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

std::optional<QString> readUtf16File(const QString &path, QString *error)
{
    const std::optional<QByteArray> bytes = readFileNoFollow(path, error);
    if (!bytes)
        return std::nullopt;
    return fromUtf16Le(*bytes);
}

bool writeUtf16File(const QString &path, QStringView text, WriteMode mode, QString *error)
{
    return writeFileBytes(path, toUtf16Le(text), mode, error);
}

} // namespace ferry
