#include "platform/mime/text_part.h"

#include "platform/mime/body_parts.h"
#include "platform/mime/gmime_objects.h"
#include "platform/mime/part_file.h"
#include "platform/text/code_page.h"
#include "platform/text/utf8_text.h"


#include <utility>

namespace gmime {
namespace {

bool IsKnownCharset(const char *charset)
{
    // GMime reads "x-unknown" (and iconv an empty name) as the charset of the
    // machine's locale, which says nothing about the text.
    if (!*charset || g_ascii_strcasecmp(charset, "x-unknown") == 0)
        return false;
    const iconv_t converter = g_mime_iconv_open("UTF-8", charset);
    if (converter == iconv_t(-1))
        return false;
    g_mime_iconv_close(converter);
    return true;
}

// The decoded body of the part converted from a charset GMime knows into UTF-8,
// whole: a zero byte inside does not end it.
std::optional<QByteArray> ConvertedContent(GMimeTextPart *part, const char *charset)
{
    GMimeDataWrapper *content = g_mime_part_get_content(GMIME_PART(part));
    if (!content)
        return std::nullopt;
    const Object<GMimeFilter> filter(g_mime_filter_charset_new(charset, "UTF-8"));
    if (!filter)
        return std::nullopt;
    const Object<GMimeStream> memory(g_mime_stream_mem_new());
    {
        const Object<GMimeStream> filtered(g_mime_stream_filter_new(memory.get()));
        g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), filter.get());
        if (g_mime_data_wrapper_write_to_stream(content, filtered.get()) < 0 || g_mime_stream_flush(filtered.get()) < 0)
            return std::nullopt;
    }
    return BytesOf(memory.get());
}

} // namespace

std::optional<PartText> ReadTextPart(GMimeTextPart *part)
{
    if (!part)
        return std::nullopt;
    const char *charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
    PartText read;
    if (charset && IsKnownCharset(charset)) {
        std::optional<QByteArray> text = ConvertedContent(part, charset);
        if (!text)
            return std::nullopt;
        read.utf8 = std::move(*text);
    } else {
        std::optional<QByteArray> bytes = DecodedContent(GMIME_OBJECT(part));
        if (!bytes)
            return std::nullopt;
        if (charset)
            read.unknownCharset = charset;
        if (ferry::isUtf8(*bytes)) {
            read.utf8 = std::move(*bytes);
        } else {
            read.utf8 = ferry::fromSystemCodePage(*bytes).toUtf8();
            read.systemCodePage = true;
        }
    }
    // A U+0000 is dropped, never taken for the end of the text.
    read.utf8.removeIf([](char c) { return c == '\0'; });
    return read;
}

namespace {

bool IsHtml(GMimeObject *part)
{
    return g_mime_content_type_is_type(g_mime_object_get_content_type(part), "text", "html");
}

// The reason a body text is read by a guess, if it is: in a charset GMime does
// not know, or naming none while it is not UTF-8.
void AddBodyTextGuess(GMimeTextPart *part, QStringList *reasons)
{
    // Only a part that names no charset or one GMime does not know is read: a text
    // in any other is not converted just to be checked.
    const char *charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
    if (charset && IsKnownCharset(charset))
        return;
    const std::optional<PartText> text = ReadTextPart(part);
    if (!text)
        return;
    if (!text->unknownCharset.isEmpty())
        reasons->append(QStringLiteral("The body text in the charset \"%1\", which is not known, is read as %2.")
                            .arg(QString::fromLatin1(text->unknownCharset),
                                 text->systemCodePage ? QStringLiteral("Windows-1252") : QStringLiteral("UTF-8")));
    else if (text->systemCodePage)
        // Without a charset a text is taken for UTF-8; one that is not is a guess.
        reasons->append(QStringLiteral("The %1 body names no charset and is not UTF-8: it is read as Windows-1252.")
                            .arg(IsHtml(GMIME_OBJECT(part)) ? QStringLiteral("HTML") : QStringLiteral("plain-text")));
}

struct ImportWalk {
    bool plainSeen = false;
    bool htmlSeen = false;
    QStringList reasons;
};

// The inline text parts as the message import takes them: the first text/plain
// and the first text/html part that are no attachment and name no file are the
// body, each later one an attachment of its own bytes.
void CollectImportGuesses(GMimeObject *object, ImportWalk *walk)
{
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            CollectImportGuesses(g_mime_multipart_get_part(multipart, i), walk);
        return;
    }
    if (!GMIME_IS_TEXT_PART(object) || g_mime_part_is_attachment(GMIME_PART(object))
        || g_mime_part_get_filename(GMIME_PART(object)))
        return;
    const bool html = IsHtml(object);
    if (!g_mime_content_type_is_type(g_mime_object_get_content_type(object), "text", "plain") && !html)
        return;
    // A known charset counts too, for the parts after it.
    if (!std::exchange(html ? walk->htmlSeen : walk->plainSeen, true)) {
        AddBodyTextGuess(GMIME_TEXT_PART(object), &walk->reasons);
        return;
    }
    // Its bytes go on as they are: nothing reads them as text, and without a
    // charset nothing is guessed either.
    const char *charset = g_mime_object_get_content_type_parameter(object, "charset");
    if (!charset || !*charset || IsKnownCharset(charset))
        return;
    walk->reasons.append(QStringLiteral("The text part in the charset \"%1\", which is not known, is kept as the "
                                        "attachment \"%2\" in its own bytes.")
                             .arg(QString::fromLatin1(charset), PartFileName(object)));
}

} // namespace

QStringList UnknownCharsetReasons(GMimeObject *entity, BodyTexts body)
{
    if (!entity)
        return {};
    if (body == BodyTexts::Every) {
        QStringList reasons;
        for (GMimeTextPart *part : RichTextBodyParts(entity))
            AddBodyTextGuess(part, &reasons);
        return reasons;
    }
    ImportWalk walk;
    CollectImportGuesses(entity, &walk);
    return walk.reasons;
}

} // namespace gmime
