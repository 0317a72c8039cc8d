/*
 * Stores a rich-text Document as CBOR and reads it back. encode builds a value tree of
 * integer-keyed maps, with the root holding the version and the list of blocks, and serialises it.
 * decode first tries TextDocumentReader, a byte-level reader for documents of plain text
 * paragraphs. Only when that gives nothing does it parse the full value tree and decode it through
 * decodeBlock, decodeParagraph and decodeRun. decodeAsFarAsItGoes calls decode and, when that
 * fails, streams through the root map to keep each block that still decodes, while the decoding
 * loops give up once stopRequested() reports true.
 */
#include "platform/richtext/codec.h"

#include "platform/richtext/stop_question.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <QStringDecoder>

#include <limits>

namespace richtext {
namespace {

// Keys of the stored form; kept short, since every run carries them.
enum Key : int { kKind, kText, kBold, kItalic, kUnderline, kFont, kSize, kColour, kFormat,
                 kBytes, kWidth, kHeight, kName, kRuns, kAlign, kRows, kBlocks, kVersion };
// Stored as the kKind value of each map: a run's map holds kTextRun, kImageRun or kAttachmentRun,
// and a block's map holds kParagraph or kTable.
enum Kind : int { kTextRun, kImageRun, kAttachmentRun, kParagraph, kTable };

// Every element of a list, encoded by encodeOne.
template <typename List, typename Encode>
QCborArray encodeList(const List &list, Encode encodeOne)
{
    QCborArray array;
    for (const auto &element : list)
        array.append(encodeOne(element));
    return array;
}

// Every element of a CBOR array, decoded by decodeOne; nothing when the value is no
// array or one element cannot be decoded.
template <typename T, typename Decode>
std::optional<QList<T>> decodeList(const QCborValue &value, Decode decodeOne)
{
    // A stop request also discards every element decoded so far.
    if (!value.isArray())
        return std::nullopt;
    QList<T> list;
    for (const QCborValue &element : value.toArray()) {
        if (stopRequested())
            return std::nullopt;
        auto decoded = decodeOne(element);
        if (!decoded)
            return std::nullopt;
        list.append(*decoded);
    }
    return list;
}

QCborValue encodeRun(const Run &run)
{
    // Style fields at their defaults are left out of the map, and decodeRun reads a missing one
    // back as that default, so a plain run stores only its kind and text.
    QCborMap m;
    if (const auto *t = std::get_if<TextRun>(&run)) {
        m[kKind] = kTextRun;
        m[kText] = t->text;
        if (t->style.bold) m[kBold] = true;
        if (t->style.italic) m[kItalic] = true;
        if (t->style.underline) m[kUnderline] = true;
        if (!t->style.fontFace.isEmpty()) m[kFont] = t->style.fontFace;
        // A negative size is written as a negative integer, which the fast reader rejects, leaving
        // such a run to the value-tree decoder.
        if (t->style.pointSize) m[kSize] = t->style.pointSize;
        // Written as a signed integer; both decoders keep only the low 24 bits.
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
    QCborMap m;
    m[kKind] = kParagraph;
    m[kRuns] = encodeList(p.runs, encodeRun);
    // Left alignment is left out; decodeParagraph and readParagraph both treat a missing kAlign as
    // Left.
    if (p.alignment != Alignment::Left)
        m[kAlign] = int(p.alignment);
    return m;
}

QCborValue encodeBlock(const Block &block)
{
    if (const auto *p = std::get_if<Paragraph>(&block))
        return encodeParagraph(*p);
    // A table is stored as rows of cells, each cell a bare array of its paragraphs with no map
    // around it, the shape decodeBlock's decodeCell expects.
    const auto encodeRow = [](const QList<TableCell> &row) {
        return encodeList(row, [](const TableCell &cell) { return encodeList(cell.paragraphs, encodeParagraph); });
    };
    QCborMap m;
    m[kKind] = kTable;
    m[kRows] = encodeList(std::get<Table>(block).rows, encodeRow);
    return m;
}

bool isString(const QCborMap &m, int key) { return m.value(key).isString(); }

std::optional<Run> decodeRun(const QCborValue &v)
{
    if (!v.isMap())
        return std::nullopt;
    const QCborMap m = v.toMap();
    // A missing or non-integer kind reads as -1 and falls to the default case.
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
        // Masked to 0xRRGGBB, so a stored 0x1FF0000 comes back as 0xFF0000.
        t.style.colour = quint32(m.value(kColour).toInteger()) & 0xFFFFFFu;
        return t;
    }
    case kImageRun: {
        // Bytes and format are required; width and height read as 0 when missing.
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
    if (m.value(kKind).toInteger(-1) != kParagraph)
        return std::nullopt;
    // A missing kAlign counts as 0, Left; values outside 0 to 2 make the paragraph undecodable.
    const qint64 align = m.value(kAlign).toInteger(0);
    if (align < 0 || align > int(Alignment::Right))
        return std::nullopt;
    auto runs = decodeList<Run>(m.value(kRuns), decodeRun);
    if (!runs)
        return std::nullopt;
    Paragraph p;
    p.alignment = Alignment(align);
    p.runs = std::move(*runs);
    return p;
}

std::optional<Block> decodeBlock(const QCborValue &v)
{
    if (!v.isMap())
        return std::nullopt;
    const QCborMap m = v.toMap();
    // Any map whose kind is not kTable is tried as a paragraph, which in turn rejects any kind but
    // kParagraph.
    if (m.value(kKind).toInteger(-1) != kTable)
        return decodeParagraph(v);
    const auto decodeCell = [](const QCborValue &cell) -> std::optional<TableCell> {
        auto paragraphs = decodeList<Paragraph>(cell, decodeParagraph);
        if (!paragraphs)
            return std::nullopt;
        TableCell c;
        c.paragraphs = std::move(*paragraphs);
        return c;
    };
    // Three nested all-or-nothing lists: one bad paragraph in one cell discards the whole table.
    auto rows = decodeList<QList<TableCell>>(
        m.value(kRows), [&decodeCell](const QCborValue &row) { return decodeList<TableCell>(row, decodeCell); });
    if (!rows)
        return std::nullopt;
    Table table;
    table.rows = std::move(*rows);
    return table;
}

// Written by encode and required by decode; a stored value with another version does not decode.
constexpr int kCurrentVersion = 1;

// The stored form of a document of paragraphs of text runs, as encode() writes it,
// read straight from its bytes: most documents are of this kind, and reading them
// without a CBOR reader object or a value tree is many times faster. The bytes hold
// definite-length maps and arrays, unsigned integers, UTF-8 text strings and
// booleans; every map key is known and appears once, every value has the type the
// encoder gives it. On anything else (tables, images, attachment icons, keys of
// other versions, other encodings of a value, damage) this gives nothing, and the
// value-tree reader below decides.
class TextDocumentReader
{
public:
    // Only pointers into the array are kept, so the bytes must outlive the reader.
    explicit TextDocumentReader(const QByteArray &bytes)
        : m_next(reinterpret_cast<const uchar *>(bytes.constData())), m_end(m_next + bytes.size())
    {
    }

    std::optional<Document> read()
    {
        Document document;
        bool version = false, blocks = false;
        // The flags make a repeated kVersion or kBlocks key fail the read; any other key fails it
        // too, as does a version other than kCurrentVersion.
        const bool read = readMap([&](quint64 key) {
            if (key == kVersion && !version)
                return version = readUnsigned() == quint64(kCurrentVersion);
            if (key == kBlocks && !blocks)
                return blocks = readList([&] { return readParagraph(document); });
            return false;
        });
        if (!read || !version || !blocks)
            return std::nullopt;
        return document;
    }

private:
    enum MajorType : int { kUnsigned = 0, kTextString = 3, kArray = 4, kMap = 5, kSimple = 7 };
    static constexpr quint64 kNone = ~quint64(0);

    // The head of the next data item, when it is of that major type: its argument
    // (a count, a length or the value itself). Indefinite lengths and the reserved
    // encodings are none.
    std::optional<quint64> head(MajorType major)
    {
        // Example: 0x19 0x01 0x00 is major type 0 with info 25, that is, a two-byte argument, 256,
        // and the cursor moves three bytes.
        if (m_next == m_end || *m_next >> 5 != major)
            return std::nullopt;
        const int info = *m_next & 0x1F;
        if (info < 24) {
            ++m_next;
            return quint64(info);
        }
        // Infos 28 to 30 are reserved and 31 marks an indefinite length.
        if (info > 27)
            return std::nullopt;
        const int size = 1 << (info - 24);  // 1, 2, 4 or 8 bytes, big-endian
        // The head takes 1 + size bytes, so having no more than size bytes left fails without
        // reading past the end.
        if (m_end - m_next <= size)
            return std::nullopt;
        quint64 value = 0;
        for (int i = 1; i <= size; ++i)
            value = value << 8 | m_next[i];
        m_next += 1 + size;
        return value;
    }

    // Reads a map, handing each key to readValue, which reads the value.
    template <typename ReadValue>
    bool readMap(ReadValue readValue)
    {
        const auto count = head(kMap);
        if (!count)
            return false;
        for (quint64 i = 0; i < *count; ++i) {
            // Keys must be unsigned integers; the first key refused or value failed ends the whole
            // read, since a partly read map is never accepted.
            const auto key = head(kUnsigned);
            if (!key || !readValue(*key))
                return false;
        }
        return true;
    }

    template <typename ReadElement>
    bool readList(ReadElement readElement)
    {
        const auto count = head(kArray);
        if (!count)
            return false;
        for (quint64 i = 0; i < *count; ++i)
            if (!readElement())
                return false;
        return true;
    }

    // An unsigned integer; a value no key takes when there is none.
    quint64 readUnsigned() { return head(kUnsigned).value_or(kNone); }

    bool readBool(bool *value)
    {
        // CBOR encodes false as 0xF4 and true as 0xF5; any other byte fails.
        if (m_next == m_end || (*m_next != 0xF4 && *m_next != 0xF5))
            return false;
        *value = *m_next++ == 0xF5;
        return true;
    }

    // A text string, which must be valid UTF-8.
    bool readString(QString *value)
    {
        const auto length = head(kTextString);
        // The length is checked against the bytes left before they are viewed, so a damaged length
        // cannot read past the end.
        if (!length || *length > quint64(m_end - m_next))
            return false;
        // A stateless decoder carries nothing over between calls, so hasError reports on this
        // string alone.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        *value = utf8.decode(QByteArrayView(m_next, qsizetype(*length)));
        m_next += *length;
        return !utf8.hasError();
    }

    bool readParagraph(Document &document)
    {
        if (stopRequested())
            return false;
        Paragraph paragraph;
        // kind and runs are required and align is optional; each flag also rejects a second copy
        // of its key.
        bool kind = false, runs = false, align = false;
        const bool read = readMap([&](quint64 key) {
            // A table's kind, 4, fails here, which hands documents with tables to the value-tree
            // reader.
            if (key == kKind && !kind)
                return kind = readUnsigned() == quint64(kParagraph);
            if (key == kRuns && !runs)
                return runs = readList([&] { return readTextRun(paragraph); });
            if (key == kAlign && !align) {
                const quint64 value = readUnsigned();
                // Example: 3 is beyond Right (2) and fails, as in decodeParagraph's range check.
                if (value > quint64(Alignment::Right))
                    return false;
                paragraph.alignment = Alignment(value);
                return align = true;
            }
            return false;
        });
        if (!read || !kind || !runs)
            return false;
        document.blocks.append(std::move(paragraph));
        return true;
    }

    bool readTextRun(Paragraph &paragraph)
    {
        TextRun run;
        TextStyle &style = run.style;
        // One bit per key already seen, so any repeated key fails; kBold (2), for example, sets
        // bit 2.
        quint64 seen = 0;
        const bool read = readMap([&](quint64 key) {
            // Keys of 64 or more are refused before the shift, since shifting a quint64 by 64 or
            // more is undefined.
            if (key >= 64 || (seen & (quint64(1) << key)))
                return false;
            seen |= quint64(1) << key;
            switch (key) {
            // The kind of an image or attachment run fails here, so such documents go to the
            // value-tree reader.
            case kKind:
                return readUnsigned() == quint64(kTextRun);
            case kText:
                return readString(&run.text);
            case kBold:
                return readBool(&style.bold);
            case kItalic:
                return readBool(&style.italic);
            case kUnderline:
                return readBool(&style.underline);
            case kFont:
                return readString(&style.fontFace);
            case kSize: {
                // Values above INT_MAX fail the read, so the int conversion never truncates a size
                // that is kept.
                const quint64 size = readUnsigned();
                style.pointSize = int(size);
                return size <= quint64(std::numeric_limits<int>::max());
            }
            case kColour: {
                // The encoder writes colour as qint64, so values up to its maximum are accepted
                // and, as in decodeRun, only the low 24 bits are kept.
                const quint64 colour = readUnsigned();
                style.colour = quint32(colour) & 0xFFFFFFu;
                return colour <= quint64(std::numeric_limits<qint64>::max());
            }
            default:
                return false;
            }
        });
        // kind and text are required, as in decodeRun; style keys may be absent.
        if (!read || !(seen & (quint64(1) << kKind)) || !(seen & (quint64(1) << kText)))
            return false;
        paragraph.runs.append(std::move(run));
        return true;
    }

    const uchar *m_next;
    const uchar *const m_end;
};

} // namespace

QByteArray encode(const Document &document)
{
    QCborMap root;
    // Every key lies below 24 and is written as an unsigned integer in one initial byte, the form
    // TextDocumentReader reads; the enum values are the stored form, so renumbering them changes
    // what stored data means.
    root[kVersion] = kCurrentVersion;
    root[kBlocks] = encodeList(document.blocks, encodeBlock);
    return QCborValue(root).toCbor();
}

std::optional<Document> decode(const QByteArray &bytes)
{
    // Plain-text documents end here; bytes the fast reader rejects are parsed again from the start
    // below.
    if (std::optional<Document> text = TextDocumentReader(bytes).read())
        return text;
    if (stopRequested())
        return std::nullopt;
    QCborParserError error;
    const QCborValue root = QCborValue::fromCbor(bytes, &error);
    // A parse error, or a root that is not a map, means the bytes are not a stored document.
    if (error.error != QCborError::NoError || !root.isMap())
        return std::nullopt;
    const QCborMap m = root.toMap();
    // A missing version reads as 0 and fails this check.
    if (m.value(kVersion).toInteger() != kCurrentVersion)
        return std::nullopt;
    auto blocks = decodeList<Block>(m.value(kBlocks), decodeBlock);
    if (!blocks)
        return std::nullopt;
    Document document;
    document.blocks = std::move(*blocks);
    return document;
}

PartialDocument decodeAsFarAsItGoes(const QByteArray &bytes)
{
    // A value that decodes whole comes back complete, so the streaming walk below runs only when
    // decode gives nothing.
    if (auto whole = decode(bytes))
        return PartialDocument{std::move(*whole), true};
    PartialDocument partial;
    if (stopRequested())
        return partial;
    // Walks the stored form value by value, so that everything before the damage
    // is kept: the root map, its key, and the blocks one by one.
    QCborStreamReader reader(bytes);
    // Bytes that do not start with a map give an empty, incomplete document.
    if (!reader.isMap() || !reader.enterContainer())
        return partial;
    while (reader.lastError() == QCborError::NoError && reader.hasNext()) {
        // Reading the key as a whole value moves the reader on to that key's value.
        const QCborValue key = QCborValue::fromCbor(reader);
        if (reader.lastError() != QCborError::NoError)
            break;
        if (key.toInteger(-1) != kBlocks || !reader.isArray()) {
            // Keys other than kBlocks, kVersion among them, are skipped without being checked.
            QCborValue::fromCbor(reader);  // a value of no interest: skipped
            continue;
        }
        if (!reader.enterContainer())
            break;
        while (reader.lastError() == QCborError::NoError && reader.hasNext() && !stopRequested()) {
            const QCborValue element = QCborValue::fromCbor(reader);
            if (reader.lastError() != QCborError::NoError)
                break;
            // A block that fails to decode is dropped, and since its element was read whole the
            // walk goes on to the next.
            if (auto block = decodeBlock(element))
                partial.document.blocks.append(std::move(*block));
        }
        // Only the first blocks array is read; the walk ends after it, whatever follows.
        break;
    }
    return partial;
}

} // namespace richtext
