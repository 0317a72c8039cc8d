/*
 * Checks the rich-text codec from both ends. Encoding then decoding must give back a document
 * holding every kind of block and run. decode must refuse empty, foreign and cut values, and
 * decodeAsFarAsItGoes must return the blocks that come before a cut. Values built by hand, either
 * through QCborStreamWriter in storedParagraph or as hex, show that decode reads other entry
 * orders, unknown and repeated keys and other CBOR encodings alike. They also show that it refuses
 * another version, an unknown alignment, a run without text and malformed CBOR.
 */
#include "platform/richtext/codec.h"

#include <QCborStreamWriter>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

using namespace richtext;

namespace {

// Builds one of each kind: a styled and an unstyled text run, an image run, an attachment run, a
// table with empty cells, and an empty paragraph.
Document sampleDocument()
{
    TextStyle bold;
    bold.bold = true;
    bold.fontFace = QStringLiteral("Arial");
    bold.pointSize = 12;
    bold.colour = 0xFF0000;
    // The image bytes hold a NUL, so their length of 6 is given explicitly; without it the
    // QByteArray would end at the NUL.
    Paragraph first{{TextRun{QStringLiteral("Grüße "), bold}, TextRun{QStringLiteral("line\nbreak"), {}},
                     ImageRun{QStringLiteral("png"), QByteArray("\x89PNG\0\1", 6), 10, 20},
                     AttachmentRun{QStringLiteral("report.pdf")}},
                    Alignment::Centre};
    Table table;
    // An empty TableCell and a cell of two empty paragraphs check that emptiness itself survives
    // the round trip.
    table.rows = {{TableCell{{Paragraph{{TextRun{QStringLiteral("a1"), {}}}, {}}}}, TableCell{}},
                  {TableCell{}, TableCell{{Paragraph{}, Paragraph{}}}}};
    return Document{{first, table, Paragraph{}}};
}

} // namespace

TEST(RichTextCodec, RoundTripsEveryKindOfContent)
{
    const Document doc = sampleDocument();
    const auto decoded = decode(encode(doc));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, doc);
    // An empty document must decode to an empty document, not to nullopt.
    EXPECT_EQ(decode(encode(Document{})), Document{});
}

TEST(RichTextCodec, RefusesDamagedValues)
{
    const QByteArray good = encode(sampleDocument());
    EXPECT_FALSE(decode(QByteArray()).has_value());
    EXPECT_FALSE(decode(QByteArray("not cbor at all")).has_value());
    // A value cut in half is refused outright by decode, unlike decodeAsFarAsItGoes below.
    EXPECT_FALSE(decode(good.left(good.size() / 2)).has_value());
}

TEST(RichTextCodec, DamagedValueIsReadAsFarAsItGoes)
{
    Document doc;
    for (int i = 0; i < 5; ++i)
        doc.blocks.append(Paragraph{{TextRun{QStringLiteral("paragraph %1").arg(i), {}}}, {}});
    doc.blocks.append(sampleDocument().blocks.at(1));  // a table last
    const QByteArray good = encode(doc);

    const PartialDocument whole = decodeAsFarAsItGoes(good);
    EXPECT_TRUE(whole.complete);
    EXPECT_EQ(whole.document, doc);
    // Cut anywhere: every block before the cut, in order, and never a made-up one.
    qsizetype lastCount = 0;
    // Every prefix length is tried, from 0 bytes up to one byte short, and none of them may count
    // as complete.
    for (qsizetype cut = 0; cut < good.size(); ++cut) {
        const PartialDocument partial = decodeAsFarAsItGoes(good.left(cut));
        ASSERT_FALSE(partial.complete) << cut;
        ASSERT_LE(partial.document.blocks.size(), doc.blocks.size()) << cut;
        // What a cut value gives must equal the leading blocks of doc, so a block that the cut
        // goes through is dropped rather than half read.
        EXPECT_EQ(partial.document.blocks, doc.blocks.mid(0, partial.document.blocks.size())) << cut;
        EXPECT_GE(partial.document.blocks.size(), lastCount) << cut;
        lastCount = partial.document.blocks.size();
    }
    // Even at one byte short the table is lost, so the count tops out at 6 - 1 = 5.
    EXPECT_EQ(lastCount, doc.blocks.size() - 1);
    // Bytes that are not CBOR give an empty document rather than a failure.
    EXPECT_TRUE(decodeAsFarAsItGoes(QByteArray("not cbor at all")).document.blocks.isEmpty());
}

namespace {

// A stored form written by hand: the root map with the version and one paragraph
// with the alignment given, whose one run has the entries writeRun writes.
QByteArray storedParagraph(int version, quint64 alignment, int runEntries,
                           const std::function<void(QCborStreamWriter &)> &writeRun)
{
    // runEntries must equal the number of pairs writeRun appends, since the run map is opened with
    // that count. The paragraph map's 3 entries are runs, kind and alignment.
    QByteArray bytes;
    QCborStreamWriter w(&bytes);
    w.startMap(2);
    w.append(quint64(17)); // version
    w.append(qint64(version));
    w.append(quint64(16)); // blocks
    w.startArray(1);
    w.startMap(3);
    w.append(quint64(13)); // runs
    w.startArray(1);
    w.startMap(runEntries);
    writeRun(w);
    w.endMap();
    w.endArray();
    // Key 0 is the kind, and 3 marks the block as a paragraph, as in the hex form of the next
    // test.
    w.append(quint64(0)); // kind: paragraph
    w.append(quint64(3));
    w.append(quint64(14)); // alignment
    w.append(alignment);
    w.endMap();
    w.endArray();
    w.endMap();
    return bytes;
}

// Entries of a run: a key and its value.
void kindEntry(QCborStreamWriter &w)
{
    // Key 0 with value 0 makes the run a text run.
    w.append(quint64(0));
    w.append(quint64(0));
}

// The key and value are captured by value, so the writer can run after this call returns; the type
// of Value picks the CBOR type that is written.
template <typename Value>
std::function<void(QCborStreamWriter &)> entry(quint64 key, Value value)
{
    return [key, value](QCborStreamWriter &w) {
        w.append(key);
        w.append(value);
    };
}

using RunWriter = std::function<void(QCborStreamWriter &)>;

RunWriter entries(std::initializer_list<RunWriter> list)
{
    // The list is copied into a vector because the list's array lasts only for the call. The
    // writers run in list order, which becomes the order of the map's entries.
    return [all = std::vector(list)](QCborStreamWriter &w) {
        for (const auto &write : all)
            write(w);
    };
}

} // namespace

TEST(RichTextCodec, TextDocumentsReadTheSameInEveryFormTheirValuesTake)
{
    Document text;
    TextStyle styled;
    styled.italic = true;
    styled.underline = true;
    styled.fontFace = QStringLiteral("Courier New");
    styled.pointSize = 9;
    styled.colour = 0x336699;
    // Forty paragraphs cycle through alignments 0, 1 and 2, style every third first run, and end
    // each paragraph with an empty run.
    for (int i = 0; i < 40; ++i)
        text.blocks.append(Paragraph{
            {TextRun{QStringLiteral("line %1 – ünïcode").arg(i), i % 3 ? TextStyle{} : styled}, TextRun{QString(), {}}},
            Alignment(i % 3)});
    ASSERT_EQ(decode(encode(text)), text);
    ASSERT_EQ(decode(encode(Document{{Paragraph{}}})), (Document{{Paragraph{}}}));

    TextStyle bold;
    bold.bold = true;
    const auto oneRun = [](const QString &runText, const TextStyle &style, Alignment alignment) {
        return std::optional(Document{{Paragraph{{TextRun{runText, style}}, alignment}}});
    };
    const auto text1 = [](const char *value) { return entry(1, QString::fromUtf8(value)); };
    // As the cases show, key 2 set to true makes the run bold, and alignments 0, 1 and 2 read as
    // Left, Centre and Right, while 3 is refused.
    const struct {
        const char *what;
        int version;
        quint64 alignment;
        int runEntries;
        std::function<void(QCborStreamWriter &)> run;
        std::optional<Document> expected;
    } cases[] = {
        {"entries in another order", 1, 2, 3, entries({text1("late kind"), entry(2, true), kindEntry}),
         oneRun(QStringLiteral("late kind"), bold, Alignment::Right)},
        {"an entry a text run does not have", 1, 0, 3,
         entries({kindEntry, text1("unknown entry"), entry(12, QStringLiteral("a name"))}),
         oneRun(QStringLiteral("unknown entry"), {}, Alignment::Left)},
        {"a key twice: the first counts", 1, 1, 3, entries({kindEntry, text1("first"), text1("second")}),
         oneRun(QStringLiteral("first"), {}, Alignment::Centre)},
        {"a value of another type reads as unset", 1, 0, 3,
         entries({kindEntry, text1("bold as text"), entry(2, QStringLiteral("yes"))}),
         oneRun(QStringLiteral("bold as text"), {}, Alignment::Left)},
        {"another version", 2, 0, 2, entries({kindEntry, text1("x")}), std::nullopt},
        {"an alignment no paragraph has", 1, 3, 2, entries({kindEntry, text1("x")}), std::nullopt},
        {"a run without text", 1, 0, 1, kindEntry, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decode(storedParagraph(c.version, c.alignment, c.runEntries, c.run)), c.expected) << c.what;
}

TEST(RichTextCodec, TextDocumentsReadTheSameInEveryCborEncoding)
{
    // {17: 1, 16: [{0: 3, 13: [{0: 0, 1: text}]}]}: one paragraph of one run.
    const auto stored = [](const char *version, const char *text, bool indefiniteRoot = false) {
        return QByteArray::fromHex(QByteArray(indefiniteRoot ? "bf" : "a2") + "11" + version + "1081a200030d81a20000"
                                   + "01" + text + (indefiniteRoot ? "ff" : ""));
    };
    const std::optional<Document> hi = Document{{Paragraph{{TextRun{QStringLiteral("hi"), {}}}, {}}}};
    const struct {
        const char *what;
        QByteArray bytes;
        std::optional<Document> expected;
    } cases[] = {
        {"the encoder's own form", stored("01", "626869"), hi},
        {"a key in a longer head", QByteArray::fromHex("a2181101") + stored("01", "626869").mid(3), hi},
        {"a value in eight bytes", stored("1b0000000000000001", "626869"), hi},
        {"a map of indefinite length", stored("01", "626869", true), hi},
        {"a text in chunks", stored("01", "7f61686169ff"), hi},
        {"a text that is no UTF-8", stored("01", "62c328"), std::nullopt},
        {"a text longer than the value", stored("01", "65686869"), std::nullopt},
        {"a head cut short", stored("19", "626869").left(4), std::nullopt},
    };
    // Each other encoding must decode to the same document as the encoder's own form, or be
    // refused. The last case keeps only 4 bytes, so it stops inside a head.
    for (const auto &c : cases)
        EXPECT_EQ(decode(c.bytes), c.expected) << c.what;
}
