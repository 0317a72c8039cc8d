/*
 * Renders a rich-text Document as HTML and finds the image at a given run offset. HtmlWriter walks
 * the blocks in reading order, numbering every run, and writes markup into a list of byte pieces,
 * cutting the list at each image's src value and recording an ImageReference for it.
 * HtmlRendering::text joins the pieces with each reference's escaped text between them, so
 * setReferenceText can change an image's URL after rendering. forEachRun numbers runs the same way
 * as HtmlWriter, which lets imageAt map an offset from that URL back to its image.
 */
#include "platform/richtext/html.h"

#include "platform/richtext/stop_question.h"

#include <QUrl>

#include <algorithm>
#include <cctype>
#include <functional>

namespace richtext {
namespace {

// Visits the runs of a document in the order their offsets count them.
void forEachRun(const Document &document, const std::function<void(quint32, const Run &)> &visit)
{
    // Numbering runs on across paragraphs and table cells; two paragraphs of three runs each are
    // numbered 0 to 5.
    quint32 position = 0;
    auto visitParagraph = [&](const Paragraph &paragraph) {
        for (const Run &run : paragraph.runs)
            visit(position++, run);
    };
    forEachParagraph(document, visitParagraph);
}

QString offsetHex(quint32 position)
{
    // Example: 26 gives "1A".
    return QString::number(position, 16).toUpper();
}

// Text for an element's content or a double-quoted attribute value.
void appendEscaped(QByteArray &out, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        // A lone surrogate becomes U+FFFD, which is then written as &#65533;.
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(code))
            code = QChar::ReplacementCharacter;
        switch (code) {
        case U'&': out.append("&amp;"); break;
        case U'<': out.append("&lt;"); break;
        case U'>': out.append("&gt;"); break;
        case U'"': out.append("&quot;"); break;
        case U'\'': out.append("&#39;"); break;
        default:
            // Line feeds and carriage returns are among the dropped control characters, which is
            // why writeTextRun turns them into <br> before escaping; é, for example, is written as
            // &#233;.
            if (code >= 0x20 && code < 0x7F)
                out.append(char(code));
            else if (code == U'\t')
                out.append('\t');
            else if (code >= 0xA0)
                out.append("&#").append(QByteArray::number(quint32(code))).append(';');
            // Control characters (C0 and C1) are not text in HTML and are left out.
        }
    }
}

// The HTML font sizes 1 to 7 nearest to a size in points.
int htmlFontSize(int pointSize)
{
    // Example: 11 points is above 10 and at most 12, so it gives size 3; anything above 24 gives
    // 7.
    constexpr int kUpperBounds[] = {8, 10, 12, 14, 18, 24};
    for (int i = 0; i < 6; ++i)
        if (pointSize <= kUpperBounds[i])
            return i + 1;
    return 7;
}

class HtmlWriter {
public:
    HtmlWriter(QList<QByteArray> &pieces, QList<ImageReference> &references, const QString &fieldName,
               int itemNumber)
        : m_pieces(pieces), m_references(references), m_fieldName(fieldName), m_itemNumber(itemNumber)
    {
        // One empty piece to start; each image adds one reference and one piece, so with the fresh
        // rendering toHtml passes, pieces stays one longer than references, as HtmlRendering::text
        // requires.
        m_pieces = {QByteArray()};
    }

    void write(const Document &document)
    {
        for (const Block &block : document.blocks) {
            // A stop ends the output after the last whole block.
            if (stopRequested())
                break;
            if (&block != &document.blocks.first())
                out().append('\n');
            if (const auto *paragraph = std::get_if<Paragraph>(&block))
                writeParagraph(*paragraph);
            else
                writeTable(std::get<Table>(block));
        }
    }

private:
    // Markup always goes to the last piece, the one after the most recent image.
    QByteArray &out() { return m_pieces.last(); }

    void writeParagraph(const Paragraph &paragraph)
    {
        switch (paragraph.alignment) {
        case Alignment::Left: out().append("<p>"); break;
        case Alignment::Centre: out().append("<p align=\"center\">"); break;
        case Alignment::Right: out().append("<p align=\"right\">"); break;
        }
        if (paragraph.runs.isEmpty())
            out().append("<br>"); // keeps an empty paragraph as a blank line
        for (const Run &run : paragraph.runs) {
            // Every run takes a position, text and attachments too, so image offsets agree with
            // forEachRun.
            const quint32 position = m_position++;
            if (const auto *text = std::get_if<TextRun>(&run))
                writeTextRun(*text);
            else if (const auto *image = std::get_if<ImageRun>(&run))
                writeImage(*image, position);
            else
                appendEscaped(out(), QString(u'[' + std::get<AttachmentRun>(run).attachmentName + u']'));
        }
        out().append("</p>");
    }

    void writeTextRun(const TextRun &run)
    {
        const TextStyle &style = run.style;
        // One <font> element carries face, size and colour, and is written only when one of them
        // differs from its default; the tags close in the reverse of the order they opened.
        const bool font = !style.fontFace.isEmpty() || style.pointSize > 0 || style.colour != 0;
        if (font) {
            out().append("<font");
            if (!style.fontFace.isEmpty()) {
                out().append(" face=\"");
                appendEscaped(out(), style.fontFace);
                out().append('"');
            }
            if (style.pointSize > 0)
                out().append(" size=\"").append(QByteArray::number(htmlFontSize(style.pointSize))).append('"');
            // Example: 0x00FF00 is padded to 00FF00.
            if (style.colour != 0)
                out().append(" color=\"#")
                    .append(QByteArray::number(style.colour & 0xFFFFFF, 16).rightJustified(6, '0').toUpper())
                    .append('"');
            out().append('>');
        }
        if (style.bold)
            out().append("<b>");
        if (style.italic)
            out().append("<i>");
        if (style.underline)
            out().append("<u>");
        const QStringView text = run.text;
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != u'\n' && text[i] != u'\r')
                continue;
            appendEscaped(out(), text.mid(start, i - start));
            out().append("<br>");
            // A \r\n pair counts as one break, so "a\r\nb" gives a<br>b.
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
        appendEscaped(out(), text.mid(start));
        if (style.underline)
            out().append("</u>");
        if (style.italic)
            out().append("</i>");
        if (style.bold)
            out().append("</b>");
        if (font)
            out().append("</font>");
    }

    void writeImage(const ImageRun &image, quint32 position)
    {
        ImageReference reference;
        reference.fieldName = m_fieldName;
        // Example: item 2, position 26 gives the offset "2.1A".
        reference.offset = QString::number(m_itemNumber) + u'.' + offsetHex(position);
        reference.image = image;
        // The default URL; text() escapes it into the attribute, and setReferenceText can replace
        // it.
        reference.text = QString::fromLatin1(QUrl::toPercentEncoding(m_fieldName)) + u'/' + reference.offset
            + QStringLiteral("?OpenElement&FieldElemFormat=") + image.format;
        m_references.append(reference);

        out().append("<img src=\"");
        // The attribute is left open at the end of this piece, and the new piece starts by closing
        // it; text() puts the reference between them.
        m_pieces.append(QByteArray("\""));
        if (image.width > 0)
            out().append(" width=\"").append(QByteArray::number(image.width)).append('"');
        if (image.height > 0)
            out().append(" height=\"").append(QByteArray::number(image.height)).append('"');
        out().append(" alt=\"\">");
    }

    void writeTable(const Table &table)
    {
        // A table without cells writes nothing; empty rows are skipped.
        if (std::all_of(table.rows.begin(), table.rows.end(), [](const auto &row) { return row.isEmpty(); }))
            return;
        out().append("<table border=\"1\">");
        for (const auto &row : table.rows) {
            if (row.isEmpty())
                continue;
            out().append("\n<tr>");
            for (const TableCell &cell : row) {
                out().append("<td>");
                for (const Paragraph &paragraph : cell.paragraphs)
                    writeParagraph(paragraph);
                out().append("</td>");
            }
            out().append("</tr>");
        }
        out().append("\n</table>");
    }

    QList<QByteArray> &m_pieces;
    QList<ImageReference> &m_references;
    const QString &m_fieldName;
    const int m_itemNumber;
    quint32 m_position = 0;
};

} // namespace

QByteArray HtmlRendering::text() const
{
    // value(0) gives an empty array for a rendering with no pieces at all.
    QByteArray text = m_pieces.value(0);
    for (qsizetype i = 0; i < m_references.size(); ++i) {
        appendEscaped(text, m_references[i].text);
        // Reference i sits between pieces i and i + 1.
        text.append(m_pieces[i + 1]);
    }
    return text;
}

bool HtmlRendering::setReferenceText(qsizetype index, const QString &text)
{
    if (index < 0 || index >= m_references.size())
        return false;
    m_references[index].text = text;
    return true;
}

HtmlRendering toHtml(const Document &document, const QString &fieldName, int itemNumber)
{
    HtmlRendering rendering;
    HtmlWriter(rendering.m_pieces, rendering.m_references, fieldName, itemNumber).write(document);
    return rendering;
}

std::optional<ImageRun> imageAt(const Document &document, quint32 offset)
{
    std::optional<ImageRun> found;
    forEachRun(document, [&](quint32 position, const Run &run) {
        // Only an image run at exactly that offset is found; any other kind of run there gives
        // nothing.
        if (position == offset)
            if (const auto *image = std::get_if<ImageRun>(&run))
                found = *image;
    });
    return found;
}

std::optional<ImageRun> imageAt(const Document &document, const QString &offsetHex)
{
    // At most 8 hex digits, so the value fits in a quint32.
    if (offsetHex.isEmpty() || offsetHex.size() > 8)
        return std::nullopt;
    const bool hexDigits = std::all_of(offsetHex.begin(), offsetHex.end(), [](QChar c) {
        // The ASCII check comes first, because std::isxdigit takes only values of unsigned char or
        // EOF.
        return c.unicode() < 0x80 && std::isxdigit(c.unicode());
    });
    if (!hexDigits)
        return std::nullopt;
    // Example: "1A" gives offset 26.
    return imageAt(document, offsetHex.toUInt(nullptr, 16));
}

} // namespace richtext
