#pragma once

// The structured form in which our Notes databases keep rich-text items: paragraphs
// of formatted runs, tables, inline images and references to the note's attachments.
// The Notes layer stores it encoded (see codec.h) and renders it as plain text, RTF
// and HTML, as a Notes back end renders its own rich text.

#include <QByteArray>
#include <QList>
#include <QString>

#include <variant>

namespace richtext {

struct TextStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString fontFace;        // "" = the default face
    int pointSize = 0;       // 0 = the default size
    quint32 colour = 0;      // 0xRRGGBB; black by default

    bool operator==(const TextStyle &) const = default;
};

struct TextRun {
    QString text;            // no paragraph breaks inside; "\n" is a line break
    TextStyle style;

    bool operator==(const TextRun &) const = default;
};

struct ImageRun {
    QString format;          // "png", "jpeg" or "gif"
    QByteArray bytes;        // the image file as stored
    int width = 0;           // pixels
    int height = 0;

    bool operator==(const ImageRun &) const = default;
};

// An attachment icon in the text; names the attachment as stored in the note.
struct AttachmentRun {
    QString attachmentName;

    bool operator==(const AttachmentRun &) const = default;
};

using Run = std::variant<TextRun, ImageRun, AttachmentRun>;

enum class Alignment { Left, Centre, Right };

struct Paragraph {
    QList<Run> runs;
    Alignment alignment = Alignment::Left;

    bool operator==(const Paragraph &) const = default;
};

struct TableCell {
    QList<Paragraph> paragraphs;

    bool operator==(const TableCell &) const = default;
};

struct Table {
    QList<QList<TableCell>> rows;

    bool operator==(const Table &) const = default;
};

using Block = std::variant<Paragraph, Table>;

struct Document {
    QList<Block> blocks;

    bool operator==(const Document &) const = default;
};

} // namespace richtext

namespace richtext {

// Visits every paragraph of the document in reading order, those inside table
// cells row by row and cell by cell.
template <typename Visit>
void forEachParagraph(const Document &document, Visit &&visit)
{
    for (const Block &block : document.blocks) {
        if (const auto *paragraph = std::get_if<Paragraph>(&block)) {
            visit(*paragraph);
            continue;
        }
        for (const auto &row : std::get<Table>(block).rows)
            for (const TableCell &cell : row)
                for (const Paragraph &paragraph : cell.paragraphs)
                    visit(paragraph);
    }
}

} // namespace richtext
