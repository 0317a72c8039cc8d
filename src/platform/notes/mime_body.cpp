#include "platform/notes/mime_body.h"

#include <QRegularExpression>
#include <QStringList>

#include <gmime/gmime.h>

#include <mutex>

namespace notesrt {
namespace {

void initGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

struct TextParts {
    GMimeTextPart *plain = nullptr;
    GMimeTextPart *html = nullptr;
};

void findTextParts(GMimeObject *object, TextParts *found)
{
    if (GMIME_IS_MESSAGE_PART(object))
        return;  // an attached message keeps its own text
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            findTextParts(g_mime_multipart_get_part(multipart, i), found);
        return;
    }
    if (!GMIME_IS_TEXT_PART(object))
        return;
    GMimePart *part = GMIME_PART(object);
    if (g_mime_part_is_attachment(part))
        return;
    GMimeContentType *type = g_mime_object_get_content_type(object);
    if (!found->plain && g_mime_content_type_is_type(type, "text", "plain"))
        found->plain = GMIME_TEXT_PART(object);
    else if (!found->html && g_mime_content_type_is_type(type, "text", "html"))
        found->html = GMIME_TEXT_PART(object);
}

QString partText(GMimeTextPart *part)
{
    char *text = g_mime_text_part_get_text(part);
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

} // namespace

QString htmlToPlainText(const QString &html)
{
    static const QRegularExpression hidden(QStringLiteral("<(script|style|head)\\b[^>]*>.*?</\\1\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression blockEnd(QStringLiteral("<\\s*(br|/p|/div|/tr|/li|/h[1-6])\\b[^>]*>"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cellEnd(QStringLiteral("<\\s*/t[dh]\\s*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression space(QStringLiteral("[ \\t\\r\\n]+"));
    static const QRegularExpression numeric(QStringLiteral("&#(x[0-9a-fA-F]+|[0-9]+);"));

    QString text = html;
    text.remove(hidden);
    text.replace(space, QStringLiteral(" "));
    text.replace(blockEnd, QStringLiteral("\n"));
    text.replace(cellEnd, QStringLiteral("\t"));
    text.remove(tag);
    QString decoded;
    qsizetype last = 0;
    for (auto it = numeric.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        decoded += text.mid(last, m.capturedStart() - last);
        const QString digits = m.captured(1);
        bool ok = false;
        const uint code = digits.startsWith(QLatin1Char('x')) ? digits.mid(1).toUInt(&ok, 16) : digits.toUInt(&ok);
        if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
            const char32_t c = code;
            decoded += QString::fromUcs4(&c, 1);
        }
        last = m.capturedEnd();
    }
    decoded += text.mid(last);
    decoded.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    decoded.replace(QLatin1String("&lt;"), QLatin1String("<"));
    decoded.replace(QLatin1String("&gt;"), QLatin1String(">"));
    decoded.replace(QLatin1String("&quot;"), QLatin1String("\""));
    decoded.replace(QLatin1String("&#39;"), QLatin1String("'"));
    decoded.replace(QLatin1String("&amp;"), QLatin1String("&"));
    QStringList lines = decoded.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();
    return lines.join(QLatin1Char('\n')).trimmed();
}

std::optional<MimeTextParts> mimeTextParts(const QByteArray &stream)
{
    initGMime();
    GMimeStream *memory = g_mime_stream_mem_new_with_buffer(stream.constData(), size_t(stream.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(memory);
    g_object_unref(memory);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    if (!message)
        return std::nullopt;
    // A stream without any header is not a message, whatever the parser made of it.
    const bool hasHeaders = g_mime_header_list_get_count(g_mime_object_get_header_list(GMIME_OBJECT(message))) > 0;
    GMimeObject *body = g_mime_message_get_mime_part(message);
    if (!hasHeaders || !body) {
        g_object_unref(message);
        return std::nullopt;
    }
    TextParts parts;
    findTextParts(body, &parts);
    MimeTextParts texts;
    if (parts.plain)
        texts.plain = partText(parts.plain);
    if (parts.html)
        texts.html = partText(parts.html);
    g_object_unref(message);
    return texts;
}

richtext::Document textToRichText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    richtext::Document document;
    if (text.isEmpty())
        return document;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        richtext::Paragraph paragraph;
        if (!line.isEmpty())
            paragraph.runs.append(richtext::TextRun{line, {}});
        document.blocks.append(paragraph);
    }
    return document;
}

std::optional<richtext::Document> mimeToRichText(const QByteArray &stream)
{
    const auto parts = mimeTextParts(stream);
    if (!parts)
        return std::nullopt;
    if (parts->plain)
        return textToRichText(*parts->plain);
    if (parts->html)
        return textToRichText(htmlToPlainText(*parts->html));
    return richtext::Document{};
}

} // namespace notesrt
