/*
 * Converts between bytes and UTF-16 text one unit at a time: each byte maps to one character, with
 * 0x80-0x9F going through a 32-entry table, and the reverse direction checks direct ranges before
 * searching that table.
 */
#include "platform/text/code_page.h"

namespace ferry {

namespace {

// Characters of the bytes 0x80-0x9F; every other byte is its own character.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

char16_t characterOf(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : char16_t(byte);
}

char byteOf(char16_t character)
{
    // A character from U+0080 to U+009F is not copied directly: it converts only if the table
    // holds it, else it becomes "?".
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return char(character);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == character)
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

QString fromSystemCodePage(QByteArrayView bytes)
{
    // Each byte gives exactly one UTF-16 unit, so the text's length equals the byte count.
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(characterOf(static_cast<unsigned char>(bytes[i])));
    return text;
}

QByteArray toSystemCodePage(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A pair becomes a single "?", but a lone surrogate goes through byteOf and also becomes
        // "?".
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes.append('?');
            ++i;
            continue;
        }
        bytes.append(byteOf(c.unicode()));
    }
    return bytes;
}

} // namespace ferry
