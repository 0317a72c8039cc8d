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
