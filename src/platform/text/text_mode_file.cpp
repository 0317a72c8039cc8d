/*
 * Produces the bytes of text-mode files by putting a CR before each LF. Text is first made one
 * byte per character, and the bytes are then written through writeFileBytes.
 */
#include "platform/text/text_mode_file.h"

#include "platform/text/one_byte_text.h"


namespace ferry {

QByteArray toTextModeLineEnds(QByteArrayView bytes)
{
    QByteArray out;
    // The reserve is exact: one extra byte for each LF.
    out.reserve(bytes.size() + bytes.count('\n'));
    for (const char byte : bytes) {
        if (byte == '\n')
            out.append('\r');
        out.append(byte);
    }
    return out;
}

QByteArray toTextModeOneBytePerChar(QStringView text)
{
    return toTextModeLineEnds(toOneBytePerChar(text).bytes);
}

bool writeTextModeFile(const QString &path, QByteArrayView bytes, WriteMode mode, QString *error)
{
    return writeFileBytes(path, toTextModeLineEnds(bytes), mode, error);
}

TextWriteResult writeOneBytePerCharFile(const QString &path, QStringView text, WriteMode mode)
{
    const OneByteText encoded = toOneBytePerChar(text);
    TextWriteResult result;
    result.cut = encoded.cut;
    // ok and cut are independent: a cut text is still written up to the cut, and ok then tells
    // only whether the write succeeded.
    result.ok = writeTextModeFile(path, encoded.bytes, mode, &result.error);
    return result;
}

} // namespace ferry
