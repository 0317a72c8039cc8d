#include "platform/text/utf8_text.h"

#include "platform/text/code_page.h"

#include <QStringDecoder>

namespace ferry {
namespace {

// The length of the UTF-8 character a lead byte begins; 0 for a byte that
// begins none (a continuation byte, C0, C1, F5 to FF).
int announcedLength(uchar lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether the byte may follow the lead byte as its first continuation byte
// (E0 and F0 rule out overlong forms, ED the surrogates, F4 what lies beyond
// U+10FFFF).
bool continuesAfter(uchar lead, uchar next)
{
    switch (lead) {
    case 0xE0:
        return next >= 0xA0 && next <= 0xBF;
    case 0xED:
        return next >= 0x80 && next <= 0x9F;
    case 0xF0:
        return next >= 0x90 && next <= 0xBF;
    case 0xF4:
        return next >= 0x80 && next <= 0x8F;
    default:
        return (next & 0xC0) == 0x80;
    }
}

// How many bytes from `at` belong to the character that a lead byte begins
// there, as far as they go and before the end: 1 for the lead byte alone.
qsizetype wellFormedPrefix(QByteArrayView bytes, qsizetype at, int length)
{
    qsizetype n = 1;
    while (n < length && at + n < bytes.size()) {
        const uchar next = uchar(bytes[at + n]);
        if (n == 1 ? !continuesAfter(uchar(bytes[at]), next) : (next & 0xC0) != 0x80)
            break;
        ++n;
    }
    return n;
}

} // namespace

bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

QString fromUtf8OrSystemCodePage(QByteArrayView bytes, TextReading *reading)
{
    {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = decoder(bytes);
        if (!decoder.hasError()) {
            if (reading)
                *reading = TextReading::Utf8;
            return text;
        }
    }
    QString text;
    text.reserve(bytes.size());
    bool utf8Letter = false;
    // The bytes from here on that are no UTF-8, read as the code page together.
    qsizetype eightBit = 0;
    const auto takeEightBit = [&](qsizetype end) {
        if (end > eightBit)
            text += fromSystemCodePage(bytes.sliced(eightBit, end - eightBit));
    };
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar lead = uchar(bytes[i]);
        const int length = announcedLength(lead);
        if (length <= 1 || wellFormedPrefix(bytes, i, length) < length) {
            ++i; // ASCII reads alike either way
            continue;
        }
        takeEightBit(i);
        char32_t code = lead & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k)
            code = (code << 6) | (uchar(bytes[i + k]) & 0x3F);
        text += QChar::fromUcs4(code);
        utf8Letter = true;
        i += length;
        eightBit = i;
    }
    takeEightBit(bytes.size());
    if (reading)
        *reading = utf8Letter ? TextReading::Mixed : TextReading::SystemCodePage;
    return text;
}

QString readingWords(TextReading reading)
{
    switch (reading) {
    case TextReading::Utf8:
        break;
    case TextReading::SystemCodePage:
        return QStringLiteral("it is read as Windows-1252");
    case TextReading::Mixed:
        return QStringLiteral("its UTF-8 letters are read as UTF-8, its other bytes as Windows-1252");
    }
    return QString();
}

qsizetype incompleteLastCharacter(QByteArrayView bytes)
{
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const qsizetype at = bytes.size() - back;
        const uchar byte = uchar(bytes[at]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const int length = announcedLength(byte);
        return length > back && wellFormedPrefix(bytes, at, length) == back ? back : 0;
    }
    return 0;
}

} // namespace ferry
