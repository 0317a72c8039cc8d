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

// A text whose last character its end does not complete keeps the letters
// before it and says it was cut: a lead byte with the continuation bytes it had
// room for after ASCII and after UTF-8 letters, a lone lead byte only after a
// UTF-8 letter beyond ASCII. After 8-bit text alone, and for every other fault,
// the bytes are read as the rest of the text.
TEST(NotesStrings, ATextCutInsideItsLastCharacterKeepsTheLettersBeforeIt)
{
    const struct {
        QByteArray bytes;
        const char *expected;
        bool cut, mixed;
    } cases[] = {
        {"Gr\xc3\xbc\xc3\x9f" "e Caf\xc3", "Grüße Caf", true, false},
        {"\xe6\x97\xa5\xe6\x9c", "日", true, false},
        {"\xe6\x97\xa5\xe6", "日", true, false},
        {"\xc3\xa9\xf0\x9f\x98", "é", true, false},
        {"\xf0\x9f\x98\x80\xe2\x82", "\U0001F600", true, false},
        {QByteArray("\xc3\xa9\0a\xc3", 5), "éa", true, false},
        {"smile \xf0\x9f\x98", "smile ", true, false}, // after ASCII
        {"smile \xf0\x9f", "smile ", true, false},
        {"\xe6\x97", "", true, false},
        {"Gr\xc3\xbc\xdf" "e \xf0\x9f\x98", "Grüße ", true, true}, // after letters of both kinds
        {"Gr\xc3\xbc\xc3\x9f" "e", "Grüße", false, false},
        {"Caf\xc3", "CafÃ", false, false},           // a lone lead byte after ASCII
        {"\xc3", "Ã", false, false},
        {"Caf\xe9", "Café", false, false},           // 8 bits
        {"Caf\xe9 \xf0\x9f\x98", "Café ðŸ˜", false, false}, // 8 bits throughout
        {"\xc3\xa9\xe9", "é", true, false},
        {"\xc3\xa9\xff", "éÿ", false, true},     // a byte that begins no character
        {"\xc3\xa9\xc3 x", "éÃ x", false, true}, // cut before the end
        {"\xc3\xa9\xc0", "éÀ", false, true},
        {"\xc3\xa9\xe6\x97\xa5\x97", "é日—", false, true},
        {"a\xe0\x80", "aà€", false, false},        // never a well-formed character
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        TextFaults faults{!c.cut, !c.mixed};
        EXPECT_EQ(ToCString(LNString(c.bytes), &faults), QString::fromUtf8(c.expected));
        EXPECT_EQ(faults.cut, c.cut);
        EXPECT_EQ(faults.mixed, c.mixed);
    }
}

// A text mixing UTF-8 letters and 8-bit bytes keeps the letters of both and
// says so; a text of one kind does not.
TEST(NotesStrings, ATextOfBothKindsIsReadRunByRun)
{
    const struct {
        QByteArray bytes;
        const char *expected;
        bool mixed;
    } cases[] = {
        {"J\xc3\xbcrgen M\xfcller", "Jürgen Müller", true},
        {"Gr\xc3\xbc\xc3\x9f" "e Caf\xe9.txt", "Grüße Café.txt", true},
        {"Gr\xc3\xbc\xdf" "e Caf\xc3\xa9", "Grüße Café", true},
        {"J\xfcrgen \x93Jay\x94", "Jürgen “Jay”", false},
        {"J\xc3\xbcrgen", "Jürgen", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        TextFaults faults;
        EXPECT_EQ(ToCString(LNString(c.bytes), &faults), QString::fromUtf8(c.expected));
        EXPECT_EQ(faults.mixed, c.mixed);
        EXPECT_FALSE(faults.cut);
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
    TextFaults faults{true, true};
    EXPECT_EQ(ToCStringJoined(list, QStringLiteral(";"), &faults), QStringLiteral("Grüße;Café;日本"));
    EXPECT_FALSE(faults.cut);
    EXPECT_FALSE(faults.mixed);
    list.Append(LNString(QByteArray("\xe6\x97\xa5\xe6\x9c")));
    EXPECT_EQ(ToCStringJoined(list, QStringLiteral("; "), &faults), QStringLiteral("Grüße; Café; 日本; 日"));
    EXPECT_TRUE(faults.cut);
    EXPECT_FALSE(faults.mixed);
    list.Append(LNString(QByteArray("M\xc3\xbc\xdf" "e")));
    EXPECT_EQ(ToCStringJoined(list, QStringLiteral(";"), &faults), QStringLiteral("Grüße;Café;日本;日;Müße"));
    EXPECT_TRUE(faults.cut);
    EXPECT_TRUE(faults.mixed);
    EXPECT_EQ(ToCStringJoined(LNText(), QStringLiteral(";"), &faults), QString());
    EXPECT_FALSE(faults.cut);
    EXPECT_FALSE(faults.mixed);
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
