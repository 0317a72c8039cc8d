#include "platform/notes/mime_body.h"

#include "platform/mime/body_parts.h"
#include "platform/mime/gmime_objects.h"
#include "platform/mime/text_part.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace notesrt {
namespace {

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
    const std::optional<gmime::PartText> text = gmime::ReadTextPart(part);
    return text ? QString::fromUtf8(text->utf8) : QString();
}

} // namespace

namespace {

// The HTML stripper below reads its input once, left to right; every search it
// makes either consumes what it searched or is remembered as failed, so no part
// of the text is searched twice whatever the markup (a text of unclosed
// "<head>" tags takes as long as any other of its size).

bool isAsciiWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'\f' || u == u'\v';
}

qsizetype skipBlanks(QStringView text, qsizetype pos)
{
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    return pos;
}

// Whether `name` (ASCII, lower case) stands at pos of the text, in any case, as a
// whole word.
bool nameAt(QStringView text, qsizetype pos, QLatin1StringView name)
{
    if (text.size() - pos < name.size() || text.mid(pos, name.size()).compare(name, Qt::CaseInsensitive) != 0)
        return false;
    const qsizetype after = pos + name.size();
    return after == text.size() || !isAsciiWordChar(text[after]);
}

// Elements whose content is no text: dropped with their content when closed.
constexpr QLatin1StringView kHiddenElements[] = {QLatin1StringView("script"), QLatin1StringView("style"),
                                                 QLatin1StringView("head")};
constexpr QLatin1StringView kBlockEnds[] = {QLatin1StringView("br"),  QLatin1StringView("/p"),  QLatin1StringView("/div"),
                                            QLatin1StringView("/tr"), QLatin1StringView("/li"), QLatin1StringView("/h1"),
                                            QLatin1StringView("/h2"), QLatin1StringView("/h3"), QLatin1StringView("/h4"),
                                            QLatin1StringView("/h5"), QLatin1StringView("/h6")};

// What a tag (its text between "<" and ">") stands for in the plain text.
QStringView tagText(QStringView tag)
{
    const qsizetype start = skipBlanks(tag, 0);
    for (QLatin1StringView name : kBlockEnds)
        if (nameAt(tag, start, name))
            return u"\n";
    for (QLatin1StringView name : {QLatin1StringView("/td"), QLatin1StringView("/th")})
        if (nameAt(tag, start, name) && skipBlanks(tag, start + name.size()) == tag.size())
            return u"\t";
    return {};
}

// The end (after its ">") of the first "</name" + blanks + ">" from pos, or -1.
qsizetype closingTagEnd(QStringView text, qsizetype pos, QLatin1StringView name)
{
    for (;;) {
        const qsizetype open = text.indexOf(u"</", pos);
        if (open < 0)
            return -1;
        pos = open + 2;
        if (!nameAt(text, pos, name))
            continue;
        const qsizetype end = skipBlanks(text, pos + name.size());
        if (end < text.size() && text[end] == u'>')
            return end + 1;
    }
}

bool isReferenceDigit(QChar c, bool hex)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (hex && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')));
}

// Decodes the character reference at pos (a "&"); returns its length, 0 when
// none stands there. A numeric reference to no character gives no text.
qsizetype decodeReference(QStringView text, qsizetype pos, QString *out)
{
    static const struct {
        QLatin1StringView name;
        char16_t character;
    } kNamed[] = {{QLatin1StringView("&nbsp;"), u' '}, {QLatin1StringView("&lt;"), u'<'},
                  {QLatin1StringView("&gt;"), u'>'},   {QLatin1StringView("&quot;"), u'"'},
                  {QLatin1StringView("&amp;"), u'&'}};
    if (pos + 1 < text.size() && text[pos + 1] == u'#') {
        const bool hex = pos + 2 < text.size() && text[pos + 2] == u'x';
        const qsizetype digitsStart = pos + (hex ? 3 : 2);
        qsizetype end = digitsStart;
        while (end < text.size() && isReferenceDigit(text[end], hex))
            ++end;
        if (end == digitsStart || end >= text.size() || text[end] != u';')
            return 0;
        bool ok = false;
        const uint code = text.mid(digitsStart, end - digitsStart).toUInt(&ok, hex ? 16 : 10);
        if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
            const char32_t c = code;
            out->append(QString::fromUcs4(&c, 1));
        }
        return end + 1 - pos;
    }
    for (const auto &named : kNamed) {
        if (text.mid(pos).startsWith(named.name)) {
            out->append(QChar(named.character));
            return named.name.size();
        }
    }
    return 0;
}

} // namespace

QString htmlToPlainText(const QString &html)
{
    const QStringView text(html);
    const qsizetype n = text.size();
    QString plain;
    plain.reserve(n);
    qsizetype nextTagEnd = -1;  // the first ">" at or after the current "<"; n when none is left
    // Per hidden element: from where on no closing tag of it is left.
    qsizetype unclosedFrom[std::size(kHiddenElements)];
    std::fill(std::begin(unclosedFrom), std::end(unclosedFrom), n);
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'<') {
            if (nextTagEnd < i) {
                nextTagEnd = text.indexOf(u'>', i);
                if (nextTagEnd < 0)
                    nextTagEnd = n;
            }
            if (nextTagEnd == n) {
                // No tag is closed any more: the "<" is text.
                plain.append(c);
                ++i;
                continue;
            }
            const QStringView tag = text.mid(i + 1, nextTagEnd - i - 1);
            qsizetype next = nextTagEnd + 1;
            for (std::size_t h = 0; h < std::size(kHiddenElements); ++h) {
                if (!nameAt(tag, 0, kHiddenElements[h]) || next >= unclosedFrom[h])
                    continue;
                const qsizetype end = closingTagEnd(text, next, kHiddenElements[h]);
                if (end < 0)
                    unclosedFrom[h] = next;
                else
                    next = end;
                break;
            }
            if (next == nextTagEnd + 1)
                plain.append(tagText(tag));
            i = next;
        } else if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            plain.append(u' ');
            while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n'))
                ++i;
        } else if (c == u'&') {
            const qsizetype length = decodeReference(text, i, &plain);
            if (length == 0)
                plain.append(c);
            i += std::max<qsizetype>(length, 1);
        } else {
            plain.append(c);
            ++i;
        }
    }
    QStringList lines = plain.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();
    return lines.join(QLatin1Char('\n')).trimmed();
}

namespace {

// The body of a message: nothing when the bytes are not a MIME message.
gmime::Object<GMimeMessage> parseMessage(const QByteArray &stream)
{
    gmime::Initialise();
    const gmime::Object<GMimeStream> memory(g_mime_stream_mem_new_with_buffer(stream.constData(), size_t(stream.size())));
    const gmime::Object<GMimeParser> parser(g_mime_parser_new_with_stream(memory.get()));
    gmime::Object<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!message)
        return message;
    // A stream without any header is not a message, whatever the parser made of it.
    const bool hasHeaders =
        g_mime_header_list_get_count(g_mime_object_get_header_list(GMIME_OBJECT(message.get()))) > 0;
    if (!hasHeaders || !g_mime_message_get_mime_part(message.get()))
        return gmime::Object<GMimeMessage>();
    return message;
}

} // namespace

std::optional<MimeTextParts> mimeTextParts(const QByteArray &stream)
{
    const gmime::Object<GMimeMessage> message = parseMessage(stream);
    if (!message)
        return std::nullopt;
    TextParts parts;
    findTextParts(g_mime_message_get_mime_part(message.get()), &parts);
    MimeTextParts texts;
    if (parts.plain)
        texts.plain = partText(parts.plain);
    if (parts.html)
        texts.html = partText(parts.html);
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
    const gmime::Object<GMimeMessage> message = parseMessage(stream);
    if (!message)
        return std::nullopt;
    richtext::Document document;
    for (GMimeTextPart *part : gmime::RichTextBodyParts(g_mime_message_get_mime_part(message.get()))) {
        // An HTML text with its markup taken out.
        const bool html = g_mime_content_type_is_type(g_mime_object_get_content_type(GMIME_OBJECT(part)), "text", "html");
        const QString text = partText(part);
        document.blocks.append(textToRichText(html ? htmlToPlainText(text) : text).blocks);
    }
    return document;
}

} // namespace notesrt
