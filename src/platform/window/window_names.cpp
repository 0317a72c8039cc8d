/*
 * Maps titles to socket file names and checks names that come from peers. Both kinds of id are one
 * letter followed by 32 lowercase hex digits, which is exactly the form isValidWindowId accepts
 * before windowSocketPath joins an id to a folder.
 */
#include "platform/window/window_names.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace ferry::window::detail {

namespace {

constexpr qsizetype kIdDigits = 32;

} // namespace

QByteArray windowIdForTitle(const QString &title)
{
    QByteArray utf16le;
    utf16le.reserve(title.size() * 2);
    // Each UTF-16 unit is written low byte first, so the same title always hashes the same way;
    // for example 'A' (0x0041) gives the bytes 41 00.
    for (const QChar c : title) {
        utf16le.append(char(c.unicode() & 0xff));
        utf16le.append(char(c.unicode() >> 8));
    }
    const QByteArray digest = QCryptographicHash::hash(utf16le, QCryptographicHash::Sha256);
    return 't' + digest.toHex().left(kIdDigits);
}

QByteArray newUntitledWindowId()
{
    // Four 32-bit words make 16 random bytes, and their hex form is the 32 digits.
    quint32 words[kIdDigits / 8];
    QRandomGenerator::system()->fillRange(words);
    return 'u' + QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
}

bool isValidWindowId(const QByteArray &id)
{
    if (id.size() != kIdDigits + 1 || (id[0] != 't' && id[0] != 'u'))
        return false;
    for (qsizetype i = 1; i < id.size(); ++i) {
        const char c = id[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

QString windowSocketPath(const QString &folder, const QByteArray &id)
{
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + QString::fromLatin1(id);
}

} // namespace ferry::window::detail
