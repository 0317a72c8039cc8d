#include "platform/richtext/codec.h"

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
