#include "notes/notes_strings.h"
#include "test_env.h"

#include <gtest/gtest.h>

TEST(NotesStrings, RoundTripAndEmptyTexts)
{
    const QString text = QStringLiteral("Zoë Ångström \U0001F600 €");
    EXPECT_EQ(ToCString(ToLNString(text)), text);
    EXPECT_EQ(ToCString(LNString()), QString());
    EXPECT_TRUE(ToLNString(QString()).IsNull());
}

TEST(NotesStrings, UntranslatableTextsFallBack)
{
    // Not UTF-8: the raw bytes through Windows-1252.
    EXPECT_EQ(ToCString(LNString(QByteArray("caf\xe9 \x80"))), QStringLiteral("café €"));
    // A zero inside a text is dropped, never taken for its end, translated or not.
    EXPECT_EQ(ToCString(LNString(QByteArray("ab\0cd\0", 6))), QStringLiteral("abcd"));
    EXPECT_EQ(ToCString(LNString(QByteArray("\xe9t\xe9\0x", 5))), QStringLiteral("étéx"));
    // An unpaired surrogate cannot become a Notes string.
    const QString broken = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    EXPECT_TRUE(ToLNString(broken).IsNull());
}

// A UTF-8 text whose only fault is a last character its end does not complete
// keeps the letters before it and says it was cut; so does one cut after a
// character of each length. Without a letter beyond ASCII before the cut, or
// with any other fault, the text is 8-bit text.
TEST(NotesStrings, ATextCutInsideItsLastCharacterKeepsTheLettersBeforeIt)
{
    const struct {
        QByteArray bytes;
        const char *expected;
        bool cut;
    } cases[] = {
        {"Gr\xc3\xbc\xc3\x9f" "e Caf\xc3", "Grüße Caf", true},
        {"\xe6\x97\xa5\xe6\x9c", "日", true},
        {"\xe6\x97\xa5\xe6", "日", true},
        {"\xc3\xa9\xf0\x9f\x98", "é", true},
        {"\xf0\x9f\x98\x80\xe2\x82", "\U0001F600", true},
        {QByteArray("\xc3\xa9\0a\xc3", 5), "éa", true},
        {"Gr\xc3\xbc\xc3\x9f" "e", "Grüße", false},
        {"Caf\xc3", "CafÃ", false},           // nothing beyond ASCII before it
        {"\xc3", "Ã", false},
        {"Caf\xe9", "Café", false},           // 8 bits
        {"\xc3\xa9\xe9", "é", true},
        {"\xc3\xa9\xff", "Ã©ÿ", false},     // a byte that begins no character
        {"\xc3\xa9\xc3 x", "Ã©Ã x", false}, // cut before the end
        {"\xc3\xa9\xc0", "Ã©À", false},
        {"\xc3\xa9\xe6\x97\xa5\x97", "Ã©æ—¥—", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        bool cut = !c.cut;
        EXPECT_EQ(ToCString(LNString(c.bytes), &cut), QString::fromUtf8(c.expected));
        EXPECT_EQ(cut, c.cut);
    }
}

// The values of a list are converted one by one: an 8-bit value is no reason to
// read the others as 8-bit text.
TEST(NotesStrings, ListValuesAreConvertedEachOnItsOwn)
{
    LNText list;
    list.Append(LNString(QByteArray("Gr\xc3\xbc\xc3\x9f" "e")));
    list.Append(LNString(QByteArray("Caf\xe9")));
    list.Append(LNString(QByteArray("\xe6\x97\xa5\xe6\x9c\xac")));
    bool cut = true;
    EXPECT_EQ(ToCStringJoined(list, QStringLiteral(";"), &cut), QStringLiteral("Grüße;Café;日本"));
    EXPECT_FALSE(cut);
    list.Append(LNString(QByteArray("\xe6\x97\xa5\xe6\x9c")));
    EXPECT_EQ(ToCStringJoined(list, QStringLiteral("; "), &cut), QStringLiteral("Grüße; Café; 日本; 日"));
    EXPECT_TRUE(cut);
    EXPECT_EQ(ToCStringJoined(LNText(), QStringLiteral(";"), &cut), QString());
    EXPECT_FALSE(cut);
}

TEST(NotesStrings, LongTextsConvertWhole)
{
    // Longer than 65,536 characters, with characters of every UTF-8 length.
    QString text;
    while (text.size() < 200000)
        text += QStringLiteral("aé€\U0001F600");
    EXPECT_EQ(ToCString(ToLNString(text)), text);
}

TEST(NotesStrings, ErrorTextsAndWorkFolder)
{
    EXPECT_FALSE(NotesErrorText(LNERR_FILE_NOT_FOUND).isEmpty());
    const QString work = GetWorkFolder();
    EXPECT_TRUE(work.startsWith(ferrytest::sandboxFolder())) << work.toStdString();
    EXPECT_TRUE(work.endsWith(QStringLiteral("/Temp/")));
}
