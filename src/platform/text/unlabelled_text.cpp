#include "platform/text/unlabelled_text.h"

#include "platform/text/one_byte_text.h"
#include "platform/text/utf8_text.h"

#include <QStringDecoder>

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

} // namespace

std::optional<QString> decodeUnlabelledText(QByteArrayView bytes, QString *reason)
{
    for (const Mark &mark : kMarks) {
        if (!bytes.startsWith(mark.bytes))
            continue;
        const QByteArrayView rest = bytes.sliced(mark.bytes.size());
        // A second mark is text (U+FEFF); an incomplete last character is an error.
        QStringDecoder decoder(mark.encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        QString text = decoder.decode(rest);
        const bool whole = mark.encoding == QStringConverter::Utf8 || rest.size() % 2 == 0;
        if (decoder.hasError() || !whole || !QStringView(text).isValidUtf16()) {
            if (reason)
                *reason = QStringLiteral("begins with a %1 byte-order mark but is not %1 text").arg(QLatin1String(mark.name));
            return std::nullopt;
        }
        return text;
    }
    return isUtf8(bytes) ? QString::fromUtf8(bytes) : fromOneBytePerChar(bytes);
}

} // namespace ferry
