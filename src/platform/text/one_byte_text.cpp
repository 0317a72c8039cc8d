/*
 * Converts between text and one byte per character: each character up to U+00FF becomes the byte
 * of its value, and each byte becomes the character of the same value.
 */
#include "platform/text/one_byte_text.h"

#include <algorithm>

namespace ferry {

OneByteText toOneBytePerChar(QStringView text)
{
    // Everything from the first character above U+00FF on is dropped, and cut reports that one was
    // found: "ab€c" gives "ab" with cut true.
    const auto first = std::find_if(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
    const QStringView kept = text.first(first - text.begin());
    return OneByteText{kept.toLatin1(), first != text.end()};
}

QByteArray toOneBytePerCharWithQuestionMarks(QStringView text, bool *replaced)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() <= 0xFF) {
            bytes.append(char(c.unicode()));
            continue;
        }
        // A whole surrogate pair is consumed here, so it becomes a single '?'; a lone surrogate
        // also gives one.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        bytes.append('?');
        any = true;
    }
    if (replaced)
        *replaced = any;
    return bytes;
}

QString fromOneBytePerChar(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes);
}

} // namespace ferry
