/*
 * Converts between the UTF-8 bytes of an LNString and zero-terminated UTF-16 through Qt's codecs,
 * failing instead of substituting on invalid input.
 */
#include "platform/notes/lnstring.h"

#include "platform/notes/lnstatus.h"

#include <QStringDecoder>
#include <QStringEncoder>

LNSTATUS LNStringTranslate(const LNString &text, LNCHARSET charset, LNINT outputSize, char16_t *buffer,
                           LNINT *length)
{
    // Zeroed first, so *length reads 0 after every failure.
    if (length)
        *length = 0;
    if (charset != LNCHARSET_UNICODE || !buffer || outputSize < 0)
        return LNERR_INVALID_ARGUMENT;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString wide = decoder.decode(text.bytes());
    if (decoder.hasError())
        return LNERR_TRANSLATE_FAILED;
    // outputSize counts bytes and each unit takes two: outputSize 10 holds 5 units, so a 5-unit
    // text fits without a terminator and a 6-unit text fails.
    const qsizetype capacity = outputSize / 2;
    if (wide.size() > capacity)
        return LNERR_BUFFER_TOO_SMALL;
    std::copy(wide.utf16(), wide.utf16() + wide.size(), buffer);
    if (wide.size() < capacity)
        buffer[wide.size()] = u'\0';
    if (length)
        *length = LNINT(wide.size());
    return LNNOERROR;
}

LNSTATUS LNStringTranslate(const char16_t *text, LNCHARSET charset, LNString *result, LNINT *length)
{
    if (length)
        *length = 0;
    if (charset != LNCHARSET_UNICODE || !text || !result)
        return LNERR_INVALID_ARGUMENT;
    // Reads the input up to its first zero unit.
    const QString wide = QString::fromUtf16(text);
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const QByteArray bytes = encoder.encode(wide);
    if (encoder.hasError())
        return LNERR_TRANSLATE_FAILED;
    *result = LNString(bytes);
    if (length)
        *length = LNINT(bytes.size());
    return LNNOERROR;
}
