/*
 * Tests LineReader, which hands out the lines of a text one at a time and then an empty optional,
 * splitting only at line feeds. One mode keeps the carriage return before each line feed and the
 * other drops it.
 */
#include "platform/text/line_reader.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Reads until the first empty optional, then checks that one more call still gives none.
QStringList allLines(const QString &text, ferry::LineReader::CarriageReturn mode)
{
    ferry::LineReader reader(text, mode);
    QStringList lines;
    while (const std::optional<QString> line = reader.readLine())
        lines.append(*line);
    EXPECT_FALSE(reader.readLine().has_value()) << "the end stays the end";
    return lines;
}

} // namespace

TEST(LineReader, SplitsAtEveryLineFeed)
{
    struct Case {
        QString text;
        QStringList keep; // wide files read in binary mode
        QStringList drop; // 8-bit files read in text mode
    };
    // A line feed at the very end adds no empty line, and a lone carriage return splits nothing.
    // Dropping removes only the one carriage return right before a line feed, so a final "\r" with
    // no line feed after it stays.
    const Case cases[] = {
        {QString(), {}, {}},
        {QStringLiteral("a\r\nb\r\nc\r\n"), {QStringLiteral("a\r"), QStringLiteral("b\r"), QStringLiteral("c\r")},
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {QStringLiteral("last line\r\nno end"), {QStringLiteral("last line\r"), QStringLiteral("no end")},
         {QStringLiteral("last line"), QStringLiteral("no end")}},
        {QStringLiteral("\r\n"), {QStringLiteral("\r")}, {QString()}},
        {QStringLiteral("\n\n"), {QString(), QString()}, {QString(), QString()}},
        {QStringLiteral("Last\nFirst\nM\r\n"), {QStringLiteral("Last"), QStringLiteral("First"), QStringLiteral("M\r")},
         {QStringLiteral("Last"), QStringLiteral("First"), QStringLiteral("M")}},
        {QStringLiteral("a\rb\r\r\n\r"), {QStringLiteral("a\rb\r\r"), QStringLiteral("\r")},
         {QStringLiteral("a\rb\r"), QStringLiteral("\r")}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(allLines(c.text, ferry::LineReader::KeepCarriageReturn), c.keep) << c.text.toStdString();
        EXPECT_EQ(allLines(c.text, ferry::LineReader::DropCarriageReturn), c.drop) << c.text.toStdString();
    }
}

TEST(LineReader, EmptyLineIsReadButEndIsNot)
{
    ferry::LineReader reader(QStringLiteral("x\n\n"));
    EXPECT_EQ(reader.readLine(), QStringLiteral("x"));
    const std::optional<QString> empty = reader.readLine();
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_FALSE(reader.readLine().has_value());
}
