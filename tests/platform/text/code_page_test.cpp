/*
 * Tests the two byte-to-text mappings. The system code page decodes bytes as Windows-1252, and
 * characters it has no byte for encode as '?'. One byte per character maps each byte to the code
 * point of the same value. Encoding is checked for what it keeps and for how it marks text it
 * cannot hold: by cutting it off or by question marks.
 */
#include "platform/text/code_page.h"
#include "platform/text/one_byte_text.h"

#include <gtest/gtest.h>

TEST(SystemCodePage, DecodesWindows1252)
{
    // Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D are expected to decode to the code point of the same
    // value; the other bytes from 0x80 to 0x9F here take other characters.
    const struct {
        unsigned char byte;
        char16_t character;
    } cases[] = {
        {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A},
        {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019}, {0x99, 0x2122},
        {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const auto &c : cases) {
        const QString text = ferry::fromSystemCodePage(QByteArray(1, char(c.byte)));
        ASSERT_EQ(text.size(), 1);
        EXPECT_EQ(text.at(0).unicode(), c.character) << "byte " << int(c.byte);
    }
}

TEST(SystemCodePage, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = ferry::fromSystemCodePage(all);
    EXPECT_EQ(text.size(), 256);
    // All 256 bytes must come back unchanged, so no two bytes may decode to the same character.
    EXPECT_EQ(ferry::toSystemCodePage(text), all);
}

TEST(SystemCodePage, EncodesUnmappableCharactersAsQuestionMark)
{
    const QString text = QStringLiteral("\u20AC\u0080\u0100\u2019") + QStringLiteral("\U0001F600") + QChar(0xD800)
        + QStringLiteral("\u00FFz");
    // Traced: U+20AC and U+2019 give 0x80 and 0x92. U+0080 has no byte because 0x80 already stands
    // for U+20AC, and U+0100 has none either. The surrogate pair of U+1F600 gives a single '?',
    // and the lone U+D800 gives another.
    EXPECT_EQ(ferry::toSystemCodePage(text), QByteArray("\x80??\x92??\xFFz"));
    EXPECT_EQ(ferry::toSystemCodePage(QString()), QByteArray());
}

TEST(OneBytePerChar, StopsBeforeTheFirstCharacterAboveFF)
{
    const struct {
        QString text;
        QByteArray bytes;
        bool cut;
    } cases[] = {
        {QString(), QByteArray(), false},
        {QStringLiteral("a\u0080\u00FF\n"), QByteArray("a\x80\xFF\n"), false},
        {QStringLiteral("ab\u0100cd\u00E9"), QByteArray("ab"), true},
        {QStringLiteral("\u20ACx"), QByteArray(), true},
        {QStringLiteral("ok \U0001F600 rest"), QByteArray("ok "), true},
        {QString(QChar(0)) + QStringLiteral("z"), QByteArray("\0z", 2), false},
    };
    for (const auto &c : cases) {
        const ferry::OneByteText out = ferry::toOneBytePerChar(c.text);
        EXPECT_EQ(out.bytes, c.bytes) << c.text.toStdString();
        EXPECT_EQ(out.cut, c.cut) << c.text.toStdString();
    }
    // Unlike the system code page, 0x80 here is U+0080 itself.
    EXPECT_EQ(ferry::fromOneBytePerChar("\x80\x9F\xFF"), QStringLiteral("\u0080\u009F\u00FF"));
}

TEST(OneBytePerChar, WithQuestionMarksKeepsWhatFollowsACharacterAboveFF)
{
    const struct {
        QString text;
        QByteArray bytes;
        bool replaced;
    } cases[] = {
        {QString(), QByteArray(), false},
        {QStringLiteral("a\u0080\u00FF\r\n"), QByteArray("a\x80\xFF\r\n"), false},
        {QStringLiteral("ab\u0100cd\u00E9\r\n"), QByteArray("ab?cd\xE9\r\n"), true},
        {QStringLiteral("ok \U0001F600 rest"), QByteArray("ok ? rest"), true},
        {QStringLiteral("lone ") + QChar(0xDE00) + QChar(0xD83D), QByteArray("lone ??"), true},
        {QString(QChar(0)) + QStringLiteral("z"), QByteArray("\0z", 2), false},
    };
    for (const auto &c : cases) {
        // Starting from the opposite of the expected flag shows the call sets it either way rather
        // than leaving it as it was.
        bool replaced = !c.replaced;
        EXPECT_EQ(ferry::toOneBytePerCharWithQuestionMarks(c.text, &replaced), c.bytes) << c.text.toStdString();
        EXPECT_EQ(replaced, c.replaced) << c.text.toStdString();
    }
}
