// The profile's INI layout against QSettings itself: each file text reads as
// QSettings reads it, and still does after the profile was written back with
// another value set.
#include "platform/settings/profile_ini.h"

#include "test_env.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// The value QSettings gives for the key of a file holding these bytes; each
// call uses a file of its own, so that no cached reading of Qt's is reused.
QVariant qsettingsValue(const QByteArray &bytes, const QString &key)
{
    static int files = 0;
    const QString path = ferrytest::sandboxFolder() + QStringLiteral("/ini-%1.ini").arg(++files);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    return QSettings(path, QSettings::IniFormat).value(key);
}

} // namespace

TEST(ProfileIni, ReadsEveryLineAsQSettingsDoesAlsoAfterAWrite)
{
    struct Case {
        const char *name;
        QByteArray file;
        QString key;
    };
    const Case cases[] = {
        {"blanks around a plain value", "[S]\nk =  spaced value  \t\n", "S/k"},
        {"a quoted value with the separators", "[S]\nk=\" keep, this; = \"\n", "S/k"},
        {"a list", "[S]\nk=a, b ,\"c,d\"\n", "S/k"},
        {"a comment line and a comment after the value", "[S]\n; k=not this\nk=v ; a comment\n", "S/k"},
        {"a value continued after a backslash", "[S]\nk=first \\\n second\n", "S/k"},
        {"a quoted value over two lines", "[S]\nk=\"one\ntwo\"\n", "S/k"},
        {"escapes", "[S]\nk=\\x41\\102\\t\\q\\\\\\\"\\x\n", "S/k"},
        {"a byte-order mark and CR LF line ends", "\xef\xbb\xbf[S]\r\nk=bom\r\nj=2\r\n", "S/k"},
        {"a key outside any section", "k=general\n[S]\nk=section\n", "k"},
        {"the section General", "[General]\nk=1\n", "k"},
        {"a section named general", "[%General]\nk=2\n", "General/k"},
        {"escaped names", "[a%20b]\nc%U00E9=x\n", QString::fromUtf8("a b/c\u00e9")},
        {"a key of a subsection", "[S]\nsub\\k=v\n", "S/sub/k"},
        {"bytes", "[S]\nk=@ByteArray(\\0\\x1\\xff\\x80a)\n", "S/k"},
        {"text beginning with @", "[S]\nk=@@at\n", "S/k"},
        {"text with a NUL", "[S]\nk=@String(a\\0b)\n", "S/k"},
        {"a later line of the same key", "[S]\nk=1\nk=2\n", "S/k"},
        {"a section given twice", "[S]\nk=1\n[T]\nj=3\n[S]\nm=4\n", "S/m"},
        {"quotes inside a value", "[S]\nk=a\"b, c\"d\n", "S/k"},
        {"UTF-8 text", "[S]\nk=Gr\xc3\xbc\xc3\x9f\x65 \xf0\x9f\x98\x80\n", "S/k"},
        {"a quote left open at the end", "[S]\nk=\"open value", "S/k"},
        {"a backslash at the end", "[S]\nk=value\\", "S/k"},
        {"a line without =", "[S]\njunk\nk=after\n", "S/k"},
        {"an equals sign in quotes in the key", "[S]\n\"a=b\"=v\n", "S/\"a=b\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant expected = qsettingsValue(c.file, c.key);
        ferry::ProfileIni ini = ferry::ProfileIni::parse(c.file);
        const std::optional<QVariant> read = ini.value(c.key);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, expected) << expected.toString().toStdString();
        EXPECT_EQ(ferry::ProfileIni::valueIn(c.file, c.key), read);

        ini.setValue(QStringLiteral("Other/x"), 1);
        const QByteArray written = ini.toBytes();
        EXPECT_EQ(qsettingsValue(written, c.key), expected) << written.toStdString();
        EXPECT_EQ(qsettingsValue(written, QStringLiteral("Other/x")), QVariant(QStringLiteral("1")));
    }
}

TEST(ProfileIni, KeysKeepTheirPlaceAndNewOnesFollowTheirSection)
{
    ferry::ProfileIni ini = ferry::ProfileIni::parse("[A]\none=1\n\n[B]\ntwo=2\n");
    ini.setValue(QStringLiteral("A/one"), QStringLiteral("uno"));
    ini.setValue(QStringLiteral("A/three"), 3);
    ini.setValue(QStringLiteral("C/four"), QByteArray("\x04", 1));
    EXPECT_EQ(ini.toBytes(), "[A]\none=uno\nthree=3\n\n[B]\ntwo=2\n\n[C]\nfour=@ByteArray(\\x4)\n");
}

// A key or a section given again later in the file (the same names spelled
// alike or escaped otherwise) is one entry: the last value read, in the place
// of the first, and setting it changes that entry alone. A key looked up in the
// file's bytes has the value the whole file read gives it.
TEST(ProfileIni, KeysAndSectionsGivenAgainAreOneEntryInTheirFirstPlace)
{
    struct Case {
        const char *name;
        QByteArray file;
        QByteArray written; // after setting "T/x" to 9
    };
    const Case cases[] = {
        {"a section and a key given again", "[S]\nk=1\n[T]\nj=3\n[S]\nm=4\nk=5\n",
         "[S]\nk=5\nm=4\n\n[T]\nj=3\nx=9\n"},
        {"a key given three times", "[T]\nx=1\ny=2\nx=2\n[U]\nz=0\n[T]\nx=3\n", "[T]\nx=9\ny=2\n\n[U]\nz=0\n"},
        {"a section spelled escaped and plain", "[a%20b]\nk=1\n[T]\nx=1\n[a b]\nk=2\nj=3\n",
         "[a%20b]\nk=2\nj=3\n\n[T]\nx=9\n"},
        {"a key of General given as a key of its section", "[General]\nT\\x=1\nk=2\n[T]\nx=3\n",
         "[T]\nx=9\n\n[General]\nk=2\n"},
        {"General and a section named general", "k=1\n[%General]\nk=2\n[General]\nk=3\n[T]\nx=0\n",
         "[General]\nk=3\n\n[%General]\nk=2\n\n[T]\nx=9\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ferry::ProfileIni ini = ferry::ProfileIni::parse(c.file);
        for (const char *key : {"S/k", "T/x", "a b/k", "k", "General/k"})
            EXPECT_EQ(ferry::ProfileIni::valueIn(c.file, QString::fromLatin1(key)), ini.value(QString::fromLatin1(key))) << key;
        ini.setValue(QStringLiteral("T/x"), 9);
        EXPECT_EQ(ini.toBytes(), c.written);
        EXPECT_EQ(ferry::ProfileIni::parse(ini.toBytes()).toBytes(), c.written);
    }
}
