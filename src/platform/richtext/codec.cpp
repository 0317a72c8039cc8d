#include "platform/richtext/codec.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

namespace richtext {
namespace {

// Keys of the stored form; kept short, since every run carries them.
enum Key : int { kKind, kText, kBold, kItalic, kUnderline, kFont, kSize, kColour, kFormat,
                 kBytes, kWidth, kHeight, kName, kRuns, kAlign, kRows, kBlocks, kVersion };
enum Kind : int { kTextRun, kImageRun, kAttachmentRun, kParagraph, kTable };

QCborValue encodeRun(const Run &run)
{
    QCborMap m;
    if (const auto *t = std::get_if<TextRun>(&run)) {
        m[kKind] = kTextRun;
        m[kText] = t->text;
        if (t->style.bold) m[kBold] = true;
        if (t->style.italic) m[kItalic] = true;
        if (t->style.underline) m[kUnderline] = true;
        if (!t->style.fontFace.isEmpty()) m[kFont] = t->style.fontFace;
        if (t->style.pointSize) m[kSize] = t->style.pointSize;
        if (t->style.colour) m[kColour] = qint64(t->style.colour);
    } else if (const auto *i = std::get_if<ImageRun>(&run)) {
        m[kKind] = kImageRun;
        m[kFormat] = i->format;
        m[kBytes] = i->bytes;
        m[kWidth] = i->width;
        m[kHeight] = i->height;
    } else {
        m[kKind] = kAttachmentRun;
        m[kName] = std::get<AttachmentRun>(run).attachmentName;
    }
    return m;
}

QCborValue encodeParagraph(const Paragraph &p)
{
    QCborArray runs;
    for (const Run &r : p.runs)
        runs.append(encodeRun(r));
    QCborMap m;
    m[kKind] = kParagraph;
    m[kRuns] = runs;
    if (p.alignment != Alignment::Left)
        m[kAlign] = int(p.alignment);
    return m;
}

QCborValue encodeBlock(const Block &block)
{
    if (const auto *p = std::get_if<Paragraph>(&block))
        return encodeParagraph(*p);
    QCborArray rows;
    for (const auto &row : std::get<Table>(block).rows) {
        QCborArray cells;
        for (const TableCell &cell : row) {
            QCborArray paragraphs;
            for (const Paragraph &p : cell.paragraphs)
                paragraphs.append(encodeParagraph(p));
            cells.append(paragraphs);
        }
        rows.append(cells);
    }
    QCborMap m;
    m[kKind] = kTable;
    m[kRows] = rows;
    return m;
}

bool isString(const QCborMap &m, int key) { return m.value(key).isString(); }

std::optional<Run> decodeRun(const QCborValue &v)
{
    if (!v.isMap())
        return std::nullopt;
    const QCborMap m = v.toMap();
    switch (m.value(kKind).toInteger(-1)) {
    case kTextRun: {
        if (!isString(m, kText))
            return std::nullopt;
        TextRun t;
        t.text = m.value(kText).toString();
        t.style.bold = m.value(kBold).toBool();
        t.style.italic = m.value(kItalic).toBool();
        t.style.underline = m.value(kUnderline).toBool();
        t.style.fontFace = m.value(kFont).toString();
        t.style.pointSize = int(m.value(kSize).toInteger());
        t.style.colour = quint32(m.value(kColour).toInteger()) & 0xFFFFFFu;
        return t;
    }
    case kImageRun: {
        if (!m.value(kBytes).isByteArray() || !isString(m, kFormat))
            return std::nullopt;
        ImageRun i;
        i.format = m.value(kFormat).toString();
        i.bytes = m.value(kBytes).toByteArray();
        i.width = int(m.value(kWidth).toInteger());
        i.height = int(m.value(kHeight).toInteger());
        return i;
    }
    case kAttachmentRun:
        if (!isString(m, kName))
            return std::nullopt;
        return AttachmentRun{m.value(kName).toString()};
    default:
        return std::nullopt;
    }
}

std::optional<Paragraph> decodeParagraph(const QCborValue &v)
{
    if (!v.isMap())
        return std::nullopt;
    const QCborMap m = v.toMap();
    if (m.value(kKind).toInteger(-1) != kParagraph || !m.value(kRuns).isArray())
        return std::nullopt;
    Paragraph p;
    const qint64 align = m.value(kAlign).toInteger(0);
    if (align < 0 || align > int(Alignment::Right))
        return std::nullopt;
    p.alignment = Alignment(align);
    for (const QCborValue &r : m.value(kRuns).toArray()) {
        auto run = decodeRun(r);
        if (!run)
            return std::nullopt;
        p.runs.append(*run);
    }
    return p;
}

std::optional<Block> decodeBlock(const QCborValue &v)
{
    if (!v.isMap())
        return std::nullopt;
    const QCborMap m = v.toMap();
    if (m.value(kKind).toInteger(-1) != kTable)
        return decodeParagraph(v);
    if (!m.value(kRows).isArray())
        return std::nullopt;
    Table table;
    for (const QCborValue &row : m.value(kRows).toArray()) {
        if (!row.isArray())
            return std::nullopt;
        QList<TableCell> cells;
        for (const QCborValue &cell : row.toArray()) {
            if (!cell.isArray())
                return std::nullopt;
            TableCell c;
            for (const QCborValue &p : cell.toArray()) {
                auto paragraph = decodeParagraph(p);
                if (!paragraph)
                    return std::nullopt;
                c.paragraphs.append(*paragraph);
            }
            cells.append(c);
        }
        table.rows.append(cells);
    }
    return table;
}

constexpr int kCurrentVersion = 1;

} // namespace

QByteArray encode(const Document &document)
{
    QCborArray blocks;
    for (const Block &b : document.blocks)
        blocks.append(encodeBlock(b));
    QCborMap root;
    root[kVersion] = kCurrentVersion;
    root[kBlocks] = blocks;
    return QCborValue(root).toCbor();
}

std::optional<Document> decode(const QByteArray &bytes)
{
    QCborParserError error;
    const QCborValue root = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError || !root.isMap())
        return std::nullopt;
    const QCborMap m = root.toMap();
    if (m.value(kVersion).toInteger() != kCurrentVersion || !m.value(kBlocks).isArray())
        return std::nullopt;
    Document document;
    for (const QCborValue &b : m.value(kBlocks).toArray()) {
        auto block = decodeBlock(b);
        if (!block)
            return std::nullopt;
        document.blocks.append(*block);
    }
    return document;
}

} // namespace richtext
