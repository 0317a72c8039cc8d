#include "platform/mime/text_part.h"

#include "platform/mime/gmime_objects.h"
#include "platform/text/code_page.h"

#include <QStringDecoder>

namespace gmime {
namespace {

bool IsKnownCharset(const char *charset)
{
    // GMime reads "x-unknown" as the charset of the machine's locale, which says
    // nothing about the text.
    if (g_ascii_strcasecmp(charset, "x-unknown") == 0)
        return false;
    const iconv_t converter = g_mime_iconv_open("UTF-8", charset);
    if (converter == iconv_t(-1))
        return false;
    g_mime_iconv_close(converter);
    return true;
}

bool IsValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

} // namespace

std::optional<PartText> ReadTextPart(GMimeTextPart *part)
{
    if (!part)
        return std::nullopt;
    const char *charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
    if (charset && IsKnownCharset(charset)) {
        char *text = g_mime_text_part_get_text(part);
        if (!text)
            return std::nullopt;
        PartText read;
        read.utf8 = QByteArray(text);
        g_free(text);
        return read;
    }
    std::optional<QByteArray> bytes = DecodedContent(GMIME_OBJECT(part));
    if (!bytes)
        return std::nullopt;
    PartText read;
    if (charset)
        read.unknownCharset = charset;
    if (IsValidUtf8(*bytes)) {
        read.utf8 = std::move(*bytes);
    } else {
        read.utf8 = ferry::fromSystemCodePage(*bytes).toUtf8();
        read.systemCodePage = true;
    }
    return read;
}

} // namespace gmime
