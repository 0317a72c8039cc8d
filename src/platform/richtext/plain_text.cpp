#include "platform/richtext/plain_text.h"

namespace richtext {
namespace {

// The text of one paragraph, line breaks as `lineBreak`.
QString paragraphText(const Paragraph &paragraph, const QString &lineBreak)
{
    QString text;
    for (const Run &run : paragraph.runs) {
        if (const auto *t = std::get_if<TextRun>(&run)) {
            QString piece = t->text;
            piece.replace(QLatin1Char('\n'), lineBreak);
            text += piece;
        }
    }
    return text;
}

QString cellText(const TableCell &cell)
{
    QStringList parts;
    for (const Paragraph &paragraph : cell.paragraphs)
        parts << paragraphText(paragraph, QStringLiteral(" "));
    return parts.join(QLatin1Char(' '));
}

} // namespace

QString toPlainText(const Document &document)
{
    static const QString crlf = QStringLiteral("\r\n");
    QString text;
    for (const Block &block : document.blocks) {
        if (const auto *paragraph = std::get_if<Paragraph>(&block)) {
            text += paragraphText(*paragraph, crlf);
            text += crlf;
        } else if (const auto *table = std::get_if<Table>(&block)) {
            for (const QList<TableCell> &row : table->rows) {
                QStringList cells;
                for (const TableCell &cell : row)
                    cells << cellText(cell);
                text += cells.join(QLatin1Char('\t'));
                text += crlf;
            }
        }
    }
    return text;
}

} // namespace richtext
