/*
 * Table tests for two functions. StripCrLf drops every \r and \n wherever they occur but keeps
 * tabs. MakeLabelledLine appends CRLF after the label and value, and returns an empty string
 * whenever the value is empty, even with a label.
 */
#include "notes/text_lines.h"
#include "text_cases.h"

TEST(StripCrLf, RemovesEveryCarriageReturnAndLineFeed)
{
    expectEachCase(
        {
            {"", ""},
            {"one\r\ntwo\rthree\nfour", "onetwothreefour"},
            {"\r\n\r\n", ""},
            {"tab\tstays", "tab\tstays"},
        },
        StripCrLf);
}

TEST(MakeLabelledLine, JoinsLabelAndValueWithALineEnd)
{
    EXPECT_EQ(MakeLabelledLine(QStringLiteral("Subject: "), QStringLiteral("Hello")),
              QStringLiteral("Subject: Hello\r\n"));
    EXPECT_EQ(MakeLabelledLine(QString(), QStringLiteral("x")), QStringLiteral("x\r\n"));
    EXPECT_EQ(MakeLabelledLine(QStringLiteral("Subject: "), QString()), QString());
}
