#include "platform/mime/text_part.h"

#include "platform/mime/gmime_objects.h"
#include "platform/mime/part_file.h"
#include "platform/text/code_page.h"

#include <QStringDecoder>

#include <utility>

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

namespace {

struct CharsetWalk {
    BodyTexts body;
    bool plainSeen = false;
    bool htmlSeen = false;
    QStringList reasons;
};

void CollectUnknownCharsets(GMimeObject *object, CharsetWalk *walk)
{
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            CollectUnknownCharsets(g_mime_multipart_get_part(multipart, i), walk);
        return;
    }
    if (!GMIME_IS_TEXT_PART(object) || g_mime_part_is_attachment(GMIME_PART(object))
        || g_mime_part_get_filename(GMIME_PART(object)))
        return;
    GMimeContentType *type = g_mime_object_get_content_type(object);
    const bool html = g_mime_content_type_is_type(type, "text", "html");
    if (!g_mime_content_type_is_type(type, "text", "plain") && !html)
        return;
    // Whether the reader takes the part for body text; a known charset counts
    // too, for the parts after it.
    const bool bodyText = walk->body == BodyTexts::Every || !std::exchange(html ? walk->htmlSeen : walk->plainSeen, true);
    // Only a part that names a charset GMime does not know is read: a text in any
    // other is not converted just to be dropped.
    const char *charset = g_mime_object_get_content_type_parameter(object, "charset");
    if (!charset || IsKnownCharset(charset))
        return;
    if (!bodyText) {
        // Its bytes go on as they are: nothing reads them as text.
        walk->reasons.append(QStringLiteral("The text part in the charset \"%1\", which is not known, is kept as the "
                                            "attachment \"%2\" in its own bytes.")
                                 .arg(QString::fromLatin1(charset), PartFileName(object)));
        return;
    }
    const std::optional<PartText> text = ReadTextPart(GMIME_TEXT_PART(object));
    if (!text)
        return;
    walk->reasons.append(QStringLiteral("The body text in the charset \"%1\", which is not known, is read as %2.")
                             .arg(QString::fromLatin1(text->unknownCharset),
                                  text->systemCodePage ? QStringLiteral("Windows-1252") : QStringLiteral("UTF-8")));
}

} // namespace

QStringList UnknownCharsetReasons(GMimeObject *entity, BodyTexts body)
{
    CharsetWalk walk;
    walk.body = body;
    if (entity)
        CollectUnknownCharsets(entity, &walk);
    return walk.reasons;
}

} // namespace gmime
