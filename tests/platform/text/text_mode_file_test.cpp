/*
 * Checks the text-mode writers. toTextModeLineEnds turns each LF into CR LF.
 * writeOneBytePerCharFile stores each character as one byte, stops at the first character it
 * cannot store and reports that cut. writeTextModeFile writes bytes already in the system code
 * page, with the same line-end change.
 */
#include "platform/text/code_page.h"
#include "platform/text/text_mode_file.h"

#include "scratch_file.h"

#include <gtest/gtest.h>

// An LF after a CR still gets its own CR, so CR LF becomes CR CR LF, while a CR alone is left as
// it is.
TEST(TextMode, WritesEveryLineFeedAsCarriageReturnLineFeed)
{
    const struct {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {QByteArray(), QByteArray()},
        {"a\nb", "a\r\nb"},
        {"\n\n", "\r\n\r\n"},
        {"a\r\nb\r\n", "a\r\r\nb\r\r\n"},
        {"lone\rcr", "lone\rcr"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ferry::toTextModeLineEnds(c.in), c.out) << c.in.toStdString();
}

TEST(TextMode, OneBytePerCharFileEndsAtTheCutAndReportsIt)
{
    const QString path = scratchFile(QStringLiteral("header.eml"));
    ferry::TextWriteResult result = ferry::writeOneBytePerCharFile(path, u"From: Andr\u00E9\nTo: \u0141ukasz\nSubject: x\n");
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    // U+0141 has no one-byte form, so the file ends just before it, after "To: ", and the result
    // is still ok but with cut set.
    EXPECT_TRUE(result.cut);
    EXPECT_EQ(fileBytes(path), QByteArray("From: Andr\xE9\r\nTo: "));

    result = ferry::writeOneBytePerCharFile(path, u"line\r\n", ferry::WriteMode::Append);
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.cut);
    EXPECT_EQ(fileBytes(path), QByteArray("From: Andr\xE9\r\nTo: line\r\r\n"));

    // Without a mode the file is replaced, so empty text leaves an empty file.
    result = ferry::writeOneBytePerCharFile(path, u"");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(fileBytes(path), QByteArray());

    result = ferry::writeOneBytePerCharFile(scratchFile(QStringLiteral("no/such/folder.txt")), u"x");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
}

TEST(TextMode, SystemCodePageTextThroughTextMode)
{
    const QString path = scratchFile(QStringLiteral("ch111.html"));
    ASSERT_TRUE(ferry::writeTextModeFile(path, ferry::toSystemCodePage(u"\u20AC 5\n\u0100")));
    // The test expects the euro sign to come out as byte 0x80 and U+0100 as '?', and the LF still
    // gains a CR.
    EXPECT_EQ(fileBytes(path), QByteArray("\x80 5\r\n?"));
}
