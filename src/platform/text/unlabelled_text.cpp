/*
 * Decodes bytes that name no character set, fed block by block. The first bytes decide the
 * encoding. A mark from kMarks selects its encoding and is skipped; without a mark, the text is
 * read as UTF-8 or as one byte per character, as m_reading says. Bytes that may still become a
 * mark, or that hold a character cut by the block end, wait in m_waiting and go before the next
 * block. finish decodes them as the last bytes, so an incomplete character fails there. A failure
 * is NotItsMark under a mark and NotUtf8 otherwise.
 */
#include "platform/text/unlabelled_text.h"

#include "platform/text/one_byte_text.h"
#include "platform/text/utf8_text.h"

#include <QStringDecoder>

#include <utility>

namespace ferry {

namespace {

struct Mark {
    QByteArrayView bytes;
    QStringConverter::Encoding encoding;
    const char *name;
};

const Mark kMarks[] = {
    {"\xEF\xBB\xBF", QStringConverter::Utf8, "UTF-8"},
    {"\xFF\xFE", QStringConverter::Utf16LE, "UTF-16LE"},
    {"\xFE\xFF", QStringConverter::Utf16BE, "UTF-16BE"},
};

// Whether more bytes could still make these the beginning of a mark.
bool mayBeginAMark(QByteArrayView bytes)
{
    // True only for bytes shorter than a mark that it starts with. An empty first block also
    // waits, since every mark starts with no bytes.
    for (const Mark &mark : kMarks)
        if (bytes.size() < mark.bytes.size() && mark.bytes.startsWith(bytes))
            return true;
    return false;
}

bool endsInHighSurrogate(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    if (bytes.size() < 2)
        return false;
    const uchar first = uchar(bytes[bytes.size() - 2]), second = uchar(bytes[bytes.size() - 1]);
    // The last two bytes are put together as one 16-bit unit in the byte order of the encoding.
    const char16_t unit = encoding == QStringConverter::Utf16LE ? char16_t(first | second << 8)
                                                                : char16_t(first << 8 | second);
    return QChar::isHighSurrogate(unit);
}

} // namespace

UnlabelledTextDecoder::Result UnlabelledTextDecoder::add(QByteArrayView bytes, QString *text)
{
    if (m_encoding == Encoding::OneByte) {
        *text += fromOneBytePerChar(bytes);
        return Result::Text;
    }
    QByteArray joined;
    QByteArrayView data = bytes;
    // Waiting bytes, a possible mark or the start of a character, go before the new block; the
    // copy is made only when something waits.
    if (!m_waiting.isEmpty()) {
        joined = std::exchange(m_waiting, QByteArray());
        joined.append(bytes);
        data = joined;
    }
    if (m_encoding == Encoding::Undecided) {
        // Everything so far could still be the start of a mark, so all of it waits until more
        // bytes decide.
        if (mayBeginAMark(data)) {
            m_waiting = data.toByteArray();
            return Result::Text;
        }
        // decide returns the length of the mark, 0 without one, so the slice leaves the mark out
        // of the text.
        data = data.sliced(decide(data));
    }
    return decode(data, false, text);
}

UnlabelledTextDecoder::Result UnlabelledTextDecoder::finish(QString *text)
{
    const QByteArray waiting = std::exchange(m_waiting, QByteArray());
    QByteArrayView data = waiting;
    // Still undecided only when every byte so far could start a mark; the encoding is decided here
    // from those bytes.
    if (m_encoding == Encoding::Undecided)
        data = data.sliced(decide(data));
    return decode(data, true, text);
}

QString UnlabelledTextDecoder::reason() const
{
    return QStringLiteral("begins with a %1 byte-order mark but is not %1 text").arg(QLatin1String(m_markName));
}

qsizetype UnlabelledTextDecoder::decide(QByteArrayView bytes)
{
    for (const Mark &mark : kMarks) {
        if (bytes.startsWith(mark.bytes)) {
            m_encoding = Encoding::Marked;
            m_markEncoding = mark.encoding;
            m_markName = mark.name;
            return mark.bytes.size();
        }
    }
    // The one-byte reading applies only to text without a mark; under a mark its encoding is used
    // in either reading.
    m_encoding = m_reading == Reading::OneBytePerChar ? Encoding::OneByte : Encoding::Utf8;
    return 0;
}

UnlabelledTextDecoder::Result UnlabelledTextDecoder::decode(QByteArrayView bytes, bool last, QString *text)
{
    if (m_encoding == Encoding::OneByte) {
        *text += fromOneBytePerChar(bytes);
        return Result::Text;
    }
    // A second mark is text (U+FEFF), and so is a U+FEFF that begins a block;
    // an incomplete last character is an error.
    const QStringConverter::Encoding encoding = m_encoding == Encoding::Marked ? m_markEncoding : QStringConverter::Utf8;
    // Stateless is enough because only whole characters are handed over. ConvertInitialBom keeps a
    // U+FEFF at the start of this call's bytes as a character rather than skipping it.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    qsizetype whole = bytes.size();
    if (encoding == QStringConverter::Utf8) {
        // The trailing bytes reported by incompleteLastCharacter are left out here and kept in
        // m_waiting below. For the last bytes, nothing is left out, so an incomplete character
        // reaches the decoder as an error.
        if (!last)
            whole -= incompleteLastCharacter(bytes);
    } else {
        // Rounded down to whole units: 5 bytes give 4, and the odd byte waits.
        whole &= ~qsizetype(1);
        // A surrogate pair may end in the next block.
        if (!last && endsInHighSurrogate(bytes.first(whole), encoding))
            whole -= 2;
        if (last && whole != bytes.size())
            return failure();
    }
    const QString decoded = decoder.decode(bytes.first(whole));
    // isValidUtf16 catches lone surrogates that the decoder itself lets through.
    if (decoder.hasError() || !QStringView(decoded).isValidUtf16())
        return failure();
    *text += decoded;
    m_waiting = bytes.sliced(whole).toByteArray();
    return Result::Text;
}

UnlabelledTextDecoder::Result UnlabelledTextDecoder::failure() const
{
    // UTF-16 is reached only through a mark, so its failures are always NotItsMark.
    return m_encoding == Encoding::Marked ? Result::NotItsMark : Result::NotUtf8;
}

std::optional<QString> decodeUnlabelledText(QByteArrayView bytes, QString *reason)
{
    UnlabelledTextDecoder decoder;
    QString text;
    UnlabelledTextDecoder::Result result = decoder.add(bytes, &text);
    if (result == UnlabelledTextDecoder::Result::Text)
        result = decoder.finish(&text);
    switch (result) {
    case UnlabelledTextDecoder::Result::Text:
        return text;
    case UnlabelledTextDecoder::Result::NotUtf8:
        // Text without a mark that is not UTF-8 is read again from its start, every byte as one
        // character.
        return fromOneBytePerChar(bytes);
    case UnlabelledTextDecoder::Result::NotItsMark:
        break;
    }
    if (reason)
        *reason = decoder.reason();
    return std::nullopt;
}

} // namespace ferry
