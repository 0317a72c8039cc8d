/*
 * Flattens a Document into plain text. toPlainText walks the blocks: each paragraph goes through
 * appendParagraphText, and each table cell goes through appendCellText. stopRequested() is checked
 * before every block, so a stop leaves the text ending at a block boundary.
 */
#include "platform/richtext/plain_text.h"

#include "platform/richtext/stop_question.h"

namespace richtext {
namespace {

// Appends the text of one paragraph to `text`, line breaks as `lineBreak`.
void appendParagraphText(QString &text, const Paragraph &paragraph, QStringView lineBreak)
{
    for (const Run &run : paragraph.runs) {
        const auto *t = std::get_if<TextRun>(&run);
        if (!t)
            continue;
        QStringView rest(t->text);
        // Each "\n" inside a run becomes lineBreak, and the slice after it carries on. For
        // example, "a\nb" with CR LF gives "a\r\nb".
        for (qsizetype end; (end = rest.indexOf(QLatin1Char('\n'))) >= 0; rest = rest.sliced(end + 1)) {
            text += rest.first(end);
            text += lineBreak;
        }
        text += rest;
    }
}

void appendCellText(QString &text, const TableCell &cell)
{
    for (qsizetype i = 0; i < cell.paragraphs.size(); ++i) {
        if (i)
            text += QLatin1Char(' ');
        // Breaks inside a cell become blanks as well, so the cell's text stays on its row's line.
        appendParagraphText(text, cell.paragraphs.at(i), u" ");
    }
}

} // namespace

QString toPlainText(const Document &document)
{
    constexpr QStringView crlf = u"\r\n";
    QString text;
    for (const Block &block : document.blocks) {
        if (stopRequested())
            break;
        if (const auto *paragraph = std::get_if<Paragraph>(&block)) {
            appendParagraphText(text, *paragraph, crlf);
            text += crlf;
        } else if (const auto *table = std::get_if<Table>(&block)) {
            for (const QList<TableCell> &row : table->rows) {
                for (qsizetype i = 0; i < row.size(); ++i) {
                    if (i)
                        text += QLatin1Char('\t');
                    appendCellText(text, row.at(i));
                }
                text += crlf;
            }
        }
    }
    return text;
}

} // namespace richtext
