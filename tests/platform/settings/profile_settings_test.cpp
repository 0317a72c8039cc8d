#include "platform/settings/profile_settings.h"

#include "test_env.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

QString profileFile()
{
    // The test main points XDG_CONFIG_HOME at <sandbox>/config.
    return ferrytest::sandboxFolder()
        + QStringLiteral("/config/Local AppWizard-Generated Applications/Ferrymail.ini");
}

} // namespace

TEST(ProfileSettings, MissingValuesGiveTheDefault)
{
    EXPECT_EQ(ferry::GetProfileInt(QStringLiteral("Nowhere"), QStringLiteral("Check"), 7), 7);
    EXPECT_EQ(ferry::GetProfileString(QStringLiteral("Nowhere"), QStringLiteral("Text"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    EXPECT_TRUE(ferry::GetProfileString(QStringLiteral("Nowhere"), QStringLiteral("Text")).isEmpty());

    ASSERT_TRUE(ferry::WriteProfileString(QStringLiteral("Mixed"), QStringLiteral("Word"), QStringLiteral("12abc")));
    EXPECT_EQ(ferry::GetProfileInt(QStringLiteral("Mixed"), QStringLiteral("Word"), -3), -3);
}

TEST(ProfileSettings, WritesReachTheFileAtOnce)
{
    const QString section = QStringLiteral("My Section");
    ASSERT_TRUE(ferry::WriteProfileString(section, QStringLiteral("My String Item"), QStringLiteral("Inbox,Posteingang,")));
    ASSERT_TRUE(ferry::WriteProfileInt(section, QStringLiteral("My Int Item"), 0));
    ASSERT_TRUE(ferry::WriteProfileInt(QStringLiteral("CDlgAdvancesETTINGS"), QStringLiteral("Check"), 1));

    QFile file(profileFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << profileFile().toStdString();
    const QByteArray contents = file.readAll();
    EXPECT_TRUE(contents.contains("CDlgAdvancesETTINGS")) << contents.toStdString();
    EXPECT_TRUE(contents.contains("Posteingang")) << contents.toStdString();

    EXPECT_EQ(ferry::GetProfileString(section, QStringLiteral("My String Item")), QStringLiteral("Inbox,Posteingang,"));
    EXPECT_EQ(ferry::GetProfileInt(section, QStringLiteral("My Int Item"), 5), 0);
    EXPECT_EQ(ferry::GetProfileInt(QStringLiteral("CDlgAdvancesETTINGS"), QStringLiteral("Check"), 0), 1);
}

TEST(ProfileSettings, NamesAndValuesRoundTripExactly)
{
    const struct {
        const char *section;
        const char *entry;
        QString value;
    } cases[] = {
        {"My Section", "My String Item", QStringLiteral("a,b,c,")},
        {"My Section", "my string item", QStringLiteral("lower case is another entry")},
        {"CDlgAdvancesETTINGS", "Check2", QString()},
        {"General", "Key", QStringLiteral("  padded  ")},
        {"splt\\init_v", "cx", QStringLiteral("120")},
        {"Odd=[Section];#", "Key=With;Odd#Chars", QStringLiteral("@Variant(not one) \"quoted\" ;x")},
        {"Unicode \u00E9\u4E2D", "Entr\u00E9e", QStringLiteral("line\r\nbreak\ttab \U0001F600 \\ back")},
    };
    for (const auto &c : cases) {
        const QString section = QString::fromUtf8(c.section);
        const QString entry = QString::fromUtf8(c.entry);
        ASSERT_TRUE(ferry::WriteProfileString(section, entry, c.value)) << c.section << "/" << c.entry;
    }
    // A copy of the file is parsed afresh (the original may be answered from
    // Qt's in-process cache), which shows what another program reads back.
    const QString copy = ferrytest::sandboxFolder() + QStringLiteral("/profile-copy.ini");
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(profileFile(), copy));
    const QSettings fromDisk(copy, QSettings::IniFormat);
    for (const auto &c : cases) {
        const QString section = QString::fromUtf8(c.section);
        const QString entry = QString::fromUtf8(c.entry);
        EXPECT_EQ(ferry::GetProfileString(section, entry, QStringLiteral("<missing>")), c.value)
            << c.section << "/" << c.entry;
        const QString key = QString(section).replace(QLatin1Char('\\'), QLatin1Char('/')) + QLatin1Char('/') + entry;
        EXPECT_EQ(fromDisk.value(key).toString(), c.value) << c.section << "/" << c.entry << " from disk";
        EXPECT_EQ(fromDisk.value(key).typeId(), QMetaType::QString) << c.section << "/" << c.entry << " from disk";
    }

    ASSERT_TRUE(ferry::WriteProfileInt(QStringLiteral("Numbers"), QStringLiteral("Negative"), -1));
    ASSERT_TRUE(ferry::WriteProfileInt(QStringLiteral("Numbers"), QStringLiteral("Large"), 2147483647));
    EXPECT_EQ(ferry::GetProfileInt(QStringLiteral("Numbers"), QStringLiteral("Negative"), 0), -1);
    EXPECT_EQ(ferry::GetProfileInt(QStringLiteral("Numbers"), QStringLiteral("Large"), 0), 2147483647);
}

TEST(ProfileSettings, BinaryValuesRoundTripEveryByte)
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    bytes.append("\r\n=;#[]\\", 8);
    ASSERT_TRUE(ferry::WriteProfileBinary(QStringLiteral("CommandBars"), QStringLiteral("State"), bytes));
    EXPECT_EQ(ferry::GetProfileBinary(QStringLiteral("CommandBars"), QStringLiteral("State")), bytes);
    EXPECT_TRUE(ferry::GetProfileBinary(QStringLiteral("CommandBars"), QStringLiteral("Missing")).isEmpty());
}

TEST(ProfileSettings, RefusesNamesThatWouldAddressAnotherPlace)
{
    const struct {
        const char *section;
        const char *entry;
    } refused[] = {{"", "Entry"}, {"Section", ""}, {"a/b", "Entry"}, {"Section", "a/b"}, {"Section", "a\\b"}};
    for (const auto &r : refused) {
        EXPECT_FALSE(ferry::WriteProfileString(QString::fromUtf8(r.section), QString::fromUtf8(r.entry), QStringLiteral("x")))
            << r.section << "/" << r.entry;
        EXPECT_EQ(ferry::GetProfileInt(QString::fromUtf8(r.section), QString::fromUtf8(r.entry), 9), 9);
    }
}
