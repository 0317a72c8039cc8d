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
