#include "platform/text/utf8_text.h"

#include <gtest/gtest.h>

using ferry::TextReading;

// Text that names no charset is read run by run: each well-formed UTF-8
// sequence as UTF-8, every other byte as Windows-1252. Text that is UTF-8
// throughout and text in 8 bits read as they always did; text of both kinds
// keeps the letters of each, and says so.
TEST(Utf8Text, ReadsEachRunOfBytesAsWhatItIs)
{
    const struct {
        const char *what;
        QByteArray bytes;
        const char *expected;
        TextReading reading;
    } cases[] = {
        {"ASCII", "Caf", "Caf", TextReading::Utf8},
        {"empty", "", "", TextReading::Utf8},
        {"UTF-8", "Gr\xc3\xbc\xc3\x9f" "e \xe6\x97\xa5 \xf0\x9f\x98\x80", "Grüße 日 \U0001F600", TextReading::Utf8},
        {"Windows-1252", "\x93Gr\xfc\xdf" "e\x94 \x80", "“Grüße” €", TextReading::SystemCodePage},
        {"a sender of both", "J\xc3\xbcrgen M\xfcller", "Jürgen Müller", TextReading::Mixed},
        {"a file name of both", "Gr\xc3\xbc\xc3\x9f" "e Caf\xe9.txt", "Grüße Café.txt", TextReading::Mixed},
        {"a Latin-1 letter among UTF-8 ones", "Gr\xc3\xbc\xdf" "e Caf\xc3\xa9", "Grüße Café", TextReading::Mixed},
        {"a quote and a character of four bytes", "\x93" "a\x94 \xf0\x9f\x98\x80", "“a” \U0001F600", TextReading::Mixed},
        // A sequence that is not well-formed is 8-bit text, byte by byte.
        {"an overlong form", "\xc0\xaf\xe0\x80\xaf", "À¯à€¯", TextReading::SystemCodePage},
        {"a surrogate", "\xed\xa0\x80 \xc3\xa9", "í\u00a0€ é", TextReading::Mixed},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "ô\u0090€€", TextReading::SystemCodePage},
        {"a lead byte without its continuation", "\xc3 \xc3\xa9", "Ã é", TextReading::Mixed},
        {"a continuation byte alone", "\xa9\xc3\xa9", "©é", TextReading::Mixed},
        {"a cut last character", "\xc3\xa9\xe6\x97", "éæ—", TextReading::Mixed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TextReading reading = TextReading::Mixed;
        EXPECT_EQ(ferry::fromUtf8OrSystemCodePage(c.bytes, &reading), QString::fromUtf8(c.expected));
        EXPECT_EQ(reading, c.reading);
    }
    // A zero byte is a character as any other.
    EXPECT_EQ(ferry::fromUtf8OrSystemCodePage(QByteArray("a\0\xe9", 3)), QString::fromUtf8("a\0é", 4));
}

TEST(Utf8Text, TellsHowTextThatIsNotUtf8WasRead)
{
    EXPECT_EQ(ferry::readingWords(TextReading::Utf8), QString());
    EXPECT_EQ(ferry::readingWords(TextReading::SystemCodePage), QStringLiteral("it is read as Windows-1252"));
    EXPECT_EQ(ferry::readingWords(TextReading::Mixed),
              QStringLiteral("its UTF-8 letters are read as UTF-8, its other bytes as Windows-1252"));
}

// The bytes at the end that begin a character and do not complete it: a lead
// byte and the continuation bytes it had room for, of a sequence that could
// still be well-formed.
TEST(Utf8Text, FindsALastCharacterItsEndDoesNotComplete)
{
    const struct {
        QByteArray bytes;
        qsizetype length;
    } cases[] = {
        {"smile \xf0\x9f\x98", 3},
        {"smile \xf0\x9f", 2},
        {"Caf\xc3", 1},
        {"\xe6\x97", 2},
        {"\xe6", 1},
        {"\xf0\x9f\x98\x80", 0}, // complete
        {"Caf\xc3\xa9", 0},
        {"Caf", 0},
        {"", 0},
        {"\xa9\xa9\xa9", 0},     // continuation bytes alone
        {"a\xe0\x80", 0},        // overlong already
        {"a\xed\xa0", 0},        // a surrogate already
        {"a\xf4\x90", 0},        // beyond U+10FFFF already
        {"a\xf0\x9f\x98\x80\x80", 0},
        {"a\xc3 ", 0},
        {"\xff", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(ferry::incompleteLastCharacter(c.bytes), c.length);
    }
}
