#include "platform/richtext/codec.h"

#include <QCborStreamWriter>

#include <gtest/gtest.h>

using namespace richtext;

namespace {

Document sampleDocument()
{
    TextStyle bold;
    bold.bold = true;
    bold.fontFace = QStringLiteral("Arial");
    bold.pointSize = 12;
    bold.colour = 0xFF0000;
    Paragraph first{{TextRun{QStringLiteral("Grüße "), bold}, TextRun{QStringLiteral("line\nbreak"), {}},
                     ImageRun{QStringLiteral("png"), QByteArray("\x89PNG\0\1", 6), 10, 20},
                     AttachmentRun{QStringLiteral("report.pdf")}},
                    Alignment::Centre};
    Table table;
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
    EXPECT_EQ(decode(encode(Document{})), Document{});
}

TEST(RichTextCodec, RefusesDamagedValues)
{
    const QByteArray good = encode(sampleDocument());
    EXPECT_FALSE(decode(QByteArray()).has_value());
    EXPECT_FALSE(decode(QByteArray("not cbor at all")).has_value());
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
    for (qsizetype cut = 0; cut < good.size(); ++cut) {
        const PartialDocument partial = decodeAsFarAsItGoes(good.left(cut));
        ASSERT_FALSE(partial.complete) << cut;
        ASSERT_LE(partial.document.blocks.size(), doc.blocks.size()) << cut;
        EXPECT_EQ(partial.document.blocks, doc.blocks.mid(0, partial.document.blocks.size())) << cut;
        EXPECT_GE(partial.document.blocks.size(), lastCount) << cut;
        lastCount = partial.document.blocks.size();
    }
    EXPECT_EQ(lastCount, doc.blocks.size() - 1);
    EXPECT_TRUE(decodeAsFarAsItGoes(QByteArray("not cbor at all")).document.blocks.isEmpty());
}

namespace {

// A stored form written by hand: the root map with the version and one paragraph
// whose one run has the entries given (key, then value, as writeEntries writes them).
template <typename WriteRunEntries>
QByteArray storedParagraph(int version, quint64 alignment, int runEntries, WriteRunEntries writeRunEntries)
{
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
    writeRunEntries(w);
    w.endMap();
    w.endArray();
    w.append(quint64(0)); // kind: paragraph
    w.append(quint64(3));
    w.append(quint64(14)); // alignment
    w.append(alignment);
    w.endMap();
    w.endArray();
    w.endMap();
    return bytes;
}

Document oneRun(const TextRun &run, Alignment alignment)
{
    return Document{{Paragraph{{run}, alignment}}};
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
    for (int i = 0; i < 40; ++i)
        text.blocks.append(Paragraph{{TextRun{QStringLiteral("line %1 – ünïcode").arg(i), i % 3 ? TextStyle{} : styled},
                                      TextRun{QString(), {}}},
                                     Alignment(i % 3)});
    ASSERT_EQ(decode(encode(text)), text);
    ASSERT_EQ(decode(encode(Document{{Paragraph{}}})), (Document{{Paragraph{}}}));

    const auto text0 = [](QCborStreamWriter &w, const QString &value) {
        w.append(quint64(1));
        w.append(value);
    };
    const auto kind0 = [](QCborStreamWriter &w) {
        w.append(quint64(0));
        w.append(quint64(0));
    };
    TextStyle bold;
    bold.bold = true;
    // The run's entries in another order; an entry the reader does not know; a key
    // twice, whose first value counts; a value of another type, which reads as unset.
    EXPECT_EQ(decode(storedParagraph(1, 2, 3, [&](QCborStreamWriter &w) {
                  text0(w, QStringLiteral("late kind"));
                  w.append(quint64(2));
                  w.append(true);
                  kind0(w);
              })),
              oneRun(TextRun{QStringLiteral("late kind"), bold}, Alignment::Right));
    EXPECT_EQ(decode(storedParagraph(1, 0, 3, [&](QCborStreamWriter &w) {
                  kind0(w);
                  text0(w, QStringLiteral("unknown entry"));
                  w.append(quint64(12));
                  w.append(QStringLiteral("a name"));
              })),
              oneRun(TextRun{QStringLiteral("unknown entry"), {}}, Alignment::Left));
    EXPECT_EQ(decode(storedParagraph(1, 1, 3, [&](QCborStreamWriter &w) {
                  kind0(w);
                  text0(w, QStringLiteral("first"));
                  text0(w, QStringLiteral("second"));
              })),
              oneRun(TextRun{QStringLiteral("first"), {}}, Alignment::Centre));
    EXPECT_EQ(decode(storedParagraph(1, 0, 3, [&](QCborStreamWriter &w) {
                  kind0(w);
                  text0(w, QStringLiteral("bold as text"));
                  w.append(quint64(2));
                  w.append(QStringLiteral("yes"));
              })),
              oneRun(TextRun{QStringLiteral("bold as text"), {}}, Alignment::Left));
    // Another version, an alignment no paragraph has, a run without text: no document.
    const auto plainRun = [&](QCborStreamWriter &w) {
        kind0(w);
        text0(w, QStringLiteral("x"));
    };
    EXPECT_FALSE(decode(storedParagraph(2, 0, 2, plainRun)).has_value());
    EXPECT_FALSE(decode(storedParagraph(1, 3, 2, plainRun)).has_value());
    EXPECT_FALSE(decode(storedParagraph(1, 0, 1, kind0)).has_value());
}
