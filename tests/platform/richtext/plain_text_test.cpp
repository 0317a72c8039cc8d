/*
 * Checks toPlainText against expected text, and checks that toRtf gives seven-bit output carrying
 * escapes and Unicode.
 */
#include "platform/richtext/plain_text.h"
#include "platform/richtext/rtf.h"

#include <gtest/gtest.h>

using namespace richtext;

namespace {

Paragraph para(const QString &text)
{
    return Paragraph{{TextRun{text, {}}}, Alignment::Left};
}

} // namespace

// Each paragraph ends in CRLF, and a newline inside it becomes CRLF; styling is dropped, and
// images and attachments give no text. In a table, a cell's paragraphs join with a space and its
// newlines become spaces, cells are separated by a tab, and each row ends in CRLF, so row one
// gives "a1 a1b\t\r\n".
TEST(RichTextPlainText, RendersAsNotesDoes)
{
    TextStyle bold;
    bold.bold = true;
    Table table;
    table.rows = {{TableCell{{para(QStringLiteral("a1")), para(QStringLiteral("a1b"))}}, TableCell{}},
                  {TableCell{{para(QStringLiteral("x\ny"))}}, TableCell{{para(QStringLiteral("z"))}}}};
    struct Case {
        Document document;
        QString text;
    } cases[] = {
        {Document{}, QString()},
        {Document{{Paragraph{}}}, QStringLiteral("\r\n")},
        {Document{{Paragraph{{TextRun{QStringLiteral("Hello "), {}}, TextRun{QStringLiteral("World"), bold}}, {}}}},
         QStringLiteral("Hello World\r\n")},
        {Document{{para(QStringLiteral("one\ntwo")), para(QStringLiteral("three"))}},
         QStringLiteral("one\r\ntwo\r\nthree\r\n")},
        {Document{{Paragraph{{TextRun{QStringLiteral("see "), {}}, ImageRun{QStringLiteral("png"), "x", 1, 1},
                              AttachmentRun{QStringLiteral("a.pdf")}, TextRun{QStringLiteral("end"), {}}},
                             {}}}},
         QStringLiteral("see end\r\n")},
        {Document{{para(QStringLiteral("before")), table, para(QStringLiteral("after"))}},
         QStringLiteral("before\r\na1 a1b\t\r\nx y\tz\r\nafter\r\n")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toPlainText(c.document), c.text);
}

TEST(RichTextRtf, SevenBitWithUnicodeEscapes)
{
    const QByteArray rtf = toRtf(Document{{para(QStringLiteral("{Zoë}\\ 😀\tend"))}});
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("\\{Zo\\u235?\\}"));
    EXPECT_TRUE(rtf.contains("\\u-10179?\\u-8704?"));  // the two units of U+1F600
    EXPECT_TRUE(rtf.contains("\\tab"));
    // No byte may be zero or have its high bit set.
    for (char c : rtf)
        EXPECT_TRUE(c != 0 && (c & 0x80) == 0);
}
