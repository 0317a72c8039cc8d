/*
 * Tests the profile's Get and Write calls for ints, strings and bytes by section and entry over
 * the one INI file that profileFile names. Several tests write to that file without removing it
 * first, so values from one test may still be there in the next. Results are checked through the
 * calls themselves and against QSettings reading the same bytes, in both directions. Tests of what
 * the user is told install a ScriptedMessageBoxService and read what it recorded, then set the
 * service back to nullptr.
 */
#include "platform/settings/profile_settings.h"

#include "planted_fifo_watch.h"
#include "planted_files.h"
#include "platform/msgbox/scripted_message_box.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every test that leaves XDG_CONFIG_HOME alone reads and writes this one file.
QString profileFile()
{
    // The test main points XDG_CONFIG_HOME at <sandbox>/config.
    return ferrytest::sandboxFolder()
        + QStringLiteral("/config/Local AppWizard-Generated Applications/Ferrymail.ini");
}

} // namespace

// The profile's folder and the missing folders above it are made private
// whatever the umask, also one that takes the owner's own bits. (The file
// itself keeps the bits the umask leaves of 0600, as every file the programs
// make: a umask that takes the owner's reading would leave it unreadable.)
TEST(ProfileSettings, TheProfilesFoldersAreMadePrivateWhateverTheUmask)
{
    // Set back when the test ends, even after a failed ASSERT, so later tests reach the shared
    // profile again.
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    const auto restoreConfigHome = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", configHome); });
    // Under umask 0277 the owner loses the write bit, so a folder made with 0700 would be 0700 &
    // ~0277 = 0500, and nothing could be made inside it.
    for (const mode_t mask : {mode_t(0), mode_t(0277)}) {
        SCOPED_TRACE("umask " + QByteArray::number(mask, 8).toStdString());
        // A root of its own per mask, named in octal (profile-umask-0, profile-umask-277), so none
        // of the three folders exists yet and each is made under that umask.
        const QString root = ferrytest::sandboxFolder() + QStringLiteral("/profile-umask-%1").arg(mask, 0, 8);
        const QString config = root + QStringLiteral("/config");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        bool written = false;
        {
            // The old umask comes back as the block closes, before any assertion, so a failure
            // cannot leave the process with 0277.
            const mode_t previous = ::umask(mask);
            const auto restore = qScopeGuard([previous] { ::umask(previous); });
            written = ferry::WriteProfileInt(QStringLiteral("Numbers"), QStringLiteral("Kept"), 5);
        }
        ASSERT_TRUE(written);
        EXPECT_EQ(ferry::GetProfileInt(QStringLiteral("Numbers"), QStringLiteral("Kept"), 0), 5);
        const QString folder = config + QStringLiteral("/Local AppWizard-Generated Applications");
        // lstat looks at the path and not a link's target. Masking with 07777 keeps the setuid,
        // setgid and sticky bits, so those must be clear too.
        for (const QString &path : {root, config, folder}) {
            struct stat info {};
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
            EXPECT_EQ(info.st_mode & 07777, 0700u) << path.toStdString();
        }
    }
}

TEST(ProfileSettings, MissingValuesGiveTheDefault)
{
    EXPECT_EQ(ferry::GetProfileInt(QStringLiteral("Nowhere"), QStringLiteral("Check"), 7), 7);
    EXPECT_EQ(ferry::GetProfileString(QStringLiteral("Nowhere"), QStringLiteral("Text"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    EXPECT_TRUE(ferry::GetProfileString(QStringLiteral("Nowhere"), QStringLiteral("Text")).isEmpty());

    // "12abc" is not a whole number, so the read gives its default -3 rather than the 12 at its
    // start.
    ASSERT_TRUE(ferry::WriteProfileString(QStringLiteral("Mixed"), QStringLiteral("Word"), QStringLiteral("12abc")));
    EXPECT_EQ(ferry::GetProfileInt(QStringLiteral("Mixed"), QStringLiteral("Word"), -3), -3);
}

TEST(ProfileSettings, WritesReachTheFileAtOnce)
{
    // The raw file is read right after the writes, with no sync between them, so each write must
    // already be on disk. The section name keeps its mixed case there.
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

// Entry names differing only in case stay two entries, and empty or space-padded values are kept.
// A backslash in the section is a key level. = [ ] ; # and @Variant( are not syntax. CR LF, tab, a
// non-BMP character and a backslash in the value survive.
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
    // QFile::copy does not overwrite, so a copy left by an earlier run is removed first.
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(profileFile(), copy));
    const QSettings fromDisk(copy, QSettings::IniFormat);
    for (const auto &c : cases) {
        const QString section = QString::fromUtf8(c.section);
        const QString entry = QString::fromUtf8(c.entry);
        EXPECT_EQ(ferry::GetProfileString(section, entry, QStringLiteral("<missing>")), c.value)
            << c.section << "/" << c.entry;
        // The backslash is turned into a slash, so splt\init_v with entry cx is looked up as
        // splt/init_v/cx.
        const QString key = QString(section).replace(QLatin1Char('\\'), QLatin1Char('/')) + QLatin1Char('/') + entry;
        EXPECT_EQ(fromDisk.value(key).toString(), c.value) << c.section << "/" << c.entry << " from disk";
        // The type must be QString too, so "a,b,c," read back as a list, or @Variant(...) read as
        // a variant, fails here.
        EXPECT_EQ(fromDisk.value(key).typeId(), QMetaType::QString) << c.section << "/" << c.entry << " from disk";
    }

    ASSERT_TRUE(ferry::WriteProfileInt(QStringLiteral("Numbers"), QStringLiteral("Negative"), -1));
    ASSERT_TRUE(ferry::WriteProfileInt(QStringLiteral("Numbers"), QStringLiteral("Large"), 2147483647));
    EXPECT_EQ(ferry::GetProfileInt(QStringLiteral("Numbers"), QStringLiteral("Negative"), 0), -1);
    EXPECT_EQ(ferry::GetProfileInt(QStringLiteral("Numbers"), QStringLiteral("Large"), 0), 2147483647);
}

TEST(ProfileSettings, BinaryValuesRoundTripEveryByte)
{
    // All 256 byte values, then CR LF and the INI characters once more, must come back byte for
    // byte; an entry never written gives an empty array.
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

// QSettings writes the file here and the profile calls read it: ints as written by QSettings, a
// string with a NUL and a byte array in QSettings' own encodings.
TEST(ProfileSettings, ReadsWhatQSettingsWrote)
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    const struct {
        const char *section;
        const char *entry;
        QVariant value;
    } cases[] = {
        {"My Section", "My String Item", QStringLiteral("Inbox,Posteingang,")},
        {"My Section", "my string item", QStringLiteral("lower case is another entry")},
        {"splt\\init_v", "cx", 120},
        {"Numbers", "Negative", -1},
        {"Odd=[Section];#", "Key=With;Odd#Chars", QStringLiteral("@Variant(not one) \"quoted\" ;x")},
        {"Unicode \u00E9\u4E2D", "Entr\u00E9e", QStringLiteral("line\r\nbreak\ttab \U0001F600 \\ back")},
        {"General", "Key", QStringLiteral("  padded  ")},
        {"Texts", "Empty", QString()},
        {"Texts", "With NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
        {"CommandBars", "State", bytes},
    };
    QFile::remove(profileFile());
    {
        QSettings qt(profileFile(), QSettings::IniFormat);
        for (const auto &c : cases)
            qt.setValue(QString::fromUtf8(c.section).replace(u'\\', u'/') + u'/' + QString::fromUtf8(c.entry), c.value);
        qt.sync();
        // sync writes the file before anything is read, and the status shows it succeeded.
        ASSERT_EQ(qt.status(), QSettings::NoError);
    }
    for (const auto &c : cases) {
        const QString section = QString::fromUtf8(c.section);
        const QString entry = QString::fromUtf8(c.entry);
        // The variant's type picks the read call; every other value is read as a string, with a
        // default that none of the values equals.
        if (c.value.typeId() == QMetaType::QByteArray)
            EXPECT_EQ(ferry::GetProfileBinary(section, entry), c.value.toByteArray()) << c.section;
        else if (c.value.typeId() == QMetaType::Int)
            EXPECT_EQ(ferry::GetProfileInt(section, entry, 0), c.value.toInt()) << c.section;
        else
            EXPECT_EQ(ferry::GetProfileString(section, entry, QStringLiteral("<missing>")), c.value.toString())
                << c.section << "/" << c.entry;
    }
}

// Another process of the user may put anything under the profile's name. It
// is refused unopened or unread: the call gives its default at once and the
// user is told once which file is refused and why; a write puts a new file in
// place of the name and never writes through a link. A file past the bound
// may be the user's own profile grown too large: a write leaves it.
TEST(ProfileSettings, AProfileThatIsNoWorkFileGivesTheDefaultsAndAWriteReplacesItsName)
{
    // The recorded list is counted before each planted file, so each round looks only at its own
    // messages.
    const auto boxes = std::make_shared<ferry::ScriptedMessageBoxService>();
    ferry::MessageBoxService::setInstance(boxes);
    // Its contents would make Check read 1 if the profile were followed to this file.
    const QString outside = ferrytest::sandboxFolder() + QStringLiteral("/outside-profile.ini");
    const QByteArray outsideBytes = "[CDlgAdvancesETTINGS]\nCheck=1\n";
    const QString profile = profileFile();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(profile).path()));
    QSet<QString> told;
    for (const ferrytest::PlantedFile &planted : ferrytest::plantedFiles()) {
        SCOPED_TRACE(planted.name);
        {
            // Written afresh each round, so the check at the round's end shows this round left it
            // alone.
            QFile file(outside);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(outsideBytes) > 0);
        }
        QFile::remove(profile);
        ASSERT_TRUE(planted.plant(profile, outside));
        const qsizetype boxesBefore = boxes->shown().size();

        int check = 0;
        // Run under a 60-second limit, so a read that waits on the planted object fails the test
        // instead of hanging it.
        EXPECT_TRUE(ferrytest::runsWithin(std::chrono::seconds(60), {profile}, [&] {
            check = ferry::GetProfileInt(QStringLiteral("CDlgAdvancesETTINGS"), QStringLiteral("Check"), 7);
            check += ferry::GetProfileInt(QStringLiteral("CDlgAdvancesETTINGS"), QStringLiteral("Check"), 7);
        }));
        // Both reads give the default: 7 + 7 = 14. Had either read the outside file, the sum would
        // be 8 or 2.
        EXPECT_EQ(check, 14);
        // Each reason is told once: the two links share theirs.
        const QList<ferry::MessageBoxRequest> shown = boxes->shown().mid(boxesBefore);
        // told gathers reasons across rounds: a reason seen before brings no message, a new one
        // exactly one.
        const bool toldBefore = told.contains(planted.reason);
        told.insert(planted.reason);
        ASSERT_EQ(shown.size(), toldBefore ? 0 : 1);
        if (!toldBefore) {
            EXPECT_TRUE(shown[0].text.startsWith(
                QStringLiteral("The program's settings cannot be read: \"%1\" %2").arg(profile, planted.reason)))
                << shown[0].text.toStdString();
            EXPECT_TRUE(shown[0].text.endsWith(QStringLiteral("The program goes on with its default settings.")));
        }

        bool written = false;
        EXPECT_TRUE(ferrytest::runsWithin(std::chrono::seconds(60), {profile}, [&] {
            written = ferry::WriteProfileInt(QStringLiteral("Numbers"), QStringLiteral("Kept"), 5);
        }));
        // A reason starting "holds " is a file refused for its size; the write leaves it at 4 <<
        // 30 = 4294967296 bytes.
        if (planted.reason.startsWith(QStringLiteral("holds "))) {
            EXPECT_FALSE(written);
            EXPECT_EQ(QFileInfo(profile).size(), qint64(4) << 30);
            continue;
        }
        EXPECT_TRUE(written);
        // A regular file with one link shows a new file took the name. The write did not go
        // through a symbolic link or into a hard-linked file.
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(profile).constData(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_nlink, 1u);
        EXPECT_EQ(ferry::GetProfileInt(QStringLiteral("Numbers"), QStringLiteral("Kept"), 0), 5);
        // The new file holds only what was written, so Check is back to 7.
        EXPECT_EQ(ferry::GetProfileInt(QStringLiteral("CDlgAdvancesETTINGS"), QStringLiteral("Check"), 7), 7);
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), outsideBytes) << "the file elsewhere is left as it was";
    }
    QFile::remove(profile);
    ferry::MessageBoxService::setInstance(nullptr);
}

// A profile that is there but cannot be read (no permission) gives the
// defaults, is told, and is left as it is: a write fails rather than replace
// the user's settings.
TEST(ProfileSettings, AProfileThatCannotBeReadIsLeftAsItIs)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "every file is readable for root: no profile can be unreadable here";
    const auto boxes = std::make_shared<ferry::ScriptedMessageBoxService>();
    ferry::MessageBoxService::setInstance(boxes);
    const QString profile = profileFile();
    QFile::remove(profile);
    ASSERT_TRUE(ferry::WriteProfileInt(QStringLiteral("Numbers"), QStringLiteral("Kept"), 5));
    QFile file(profile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    ASSERT_TRUE(file.setPermissions(QFileDevice::WriteOwner));

    // The 5 written just before is not seen; the read gives its default 0.
    EXPECT_EQ(ferry::GetProfileInt(QStringLiteral("Numbers"), QStringLiteral("Kept"), 0), 0);
    // Writing a new file from the defaults would lose the unread settings, so the write fails.
    EXPECT_FALSE(ferry::WriteProfileInt(QStringLiteral("Numbers"), QStringLiteral("Other"), 6));
    // One message covers both the read and the failed write; after the prefix comes the reason the
    // open failed.
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_TRUE(boxes->shown()[0].text.startsWith(
        QStringLiteral("The program's settings cannot be read: \"%1\" cannot be opened: ").arg(profile)))
        << boxes->shown()[0].text.toStdString();

    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    QFile::remove(profile);
    ferry::MessageBoxService::setInstance(nullptr);
}

// A write never takes the profile past the 16 MiB that a read takes: it is
// refused with the reason and the file is left as it was, at the bound too
// (a key added to a profile of exactly 16 MiB, a blank line that the writer
// puts between two sections the file holds without one), and a second write
// finds the profile as whole as the first. A write that leaves the profile
// within the bound is made. A profile past the bound is refused by the read
// and never replaced by a write: it may hold every setting of the user.
TEST(ProfileSettings, AWriteNeverTakesTheProfilePastItsBoundNorReplacesOneRefusedForItsSize)
{
    const auto boxes = std::make_shared<ferry::ScriptedMessageBoxService>();
    ferry::MessageBoxService::setInstance(boxes);
    const auto restoreBoxes = qScopeGuard([] { ferry::MessageBoxService::setInstance(nullptr); });
    constexpr qsizetype kBound = qsizetype(16) << 20;
    const QString profile = profileFile();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(profile).path()));
    const auto remove = qScopeGuard([&] { QFile::remove(profile); });
    // "[Numbers]\nKept=5\n\n[Big]\nValue=xxx...\n" filled up to `size` bytes.
    const auto profileOf = [](qsizetype size, const char *between = "\n") {
        QByteArray bytes;
        bytes.reserve(size);
        bytes.append("[Numbers]\nKept=5\n").append(between).append("[Big]\nValue=");
        return bytes.append(size - bytes.size() - 1, 'x').append('\n');
    };
    struct Write {
        const char *section;
        const char *entry;
        int value;
    };
    struct Case {
        const char *what;
        QByteArray bytes;
        Write write;
        qsizetype grown; // the bytes the write would leave; 0: it is made
        int times;       // the write is tried
    };
    // Adding "Other=6\n" grows the file by 8 bytes and is tried twice. Setting Kept keeps the
    // file's length, but the writer adds the missing blank line, 1 byte over. The last write ends
    // at exactly kBound, which is allowed.
    const Case cases[] = {
        {"a key added to a profile of exactly 16 MiB", profileOf(kBound), {"Numbers", "Other", 6}, kBound + 8, 2},
        {"a value set in a profile of 16 MiB whose sections have no blank line between them",
         profileOf(kBound, ""), {"Numbers", "Kept", 6}, kBound + 1, 1},
        {"a key that fills a profile up to 16 MiB", profileOf(kBound - 8), {"Numbers", "Other", 6}, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile file(profile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        }
        for (int time = 1; time <= c.times; ++time) {
            SCOPED_TRACE("write " + std::to_string(time));
            QString error;
            const bool written = ferry::WriteProfileInt(QString::fromLatin1(c.write.section),
                                                        QString::fromLatin1(c.write.entry), c.write.value, &error);
            if (c.grown == 0) {
                EXPECT_TRUE(written) << error.toStdString();
                EXPECT_EQ(ferry::GetProfileInt(QString::fromLatin1(c.write.section), QString::fromLatin1(c.write.entry), 0),
                          c.write.value);
                EXPECT_EQ(QFileInfo(profile).size(), kBound);
                continue;
            }
            EXPECT_FALSE(written);
            EXPECT_EQ(error, QStringLiteral("\"%1\" would hold %2 bytes, more than the %3 bytes the profile may hold; "
                                            "it is left as it was")
                                 .arg(profile)
                                 .arg(c.grown)
                                 .arg(kBound));
            QFile file(profile);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Compared byte for byte, so any change fails the case, not only one in size.
            EXPECT_TRUE(file.readAll() == c.bytes) << "the profile was changed";
        }
        // After refused writes the profile still reads: Kept is 5.
        if (c.grown != 0)
            EXPECT_EQ(ferry::GetProfileInt(QStringLiteral("Numbers"), QStringLiteral("Kept"), 0), 5);
    }
    EXPECT_TRUE(boxes->shown().isEmpty()) << "a profile within its bound reads without a word";

    // One byte past the bound: refused by the read (told once), never
    // replaced by a write.
    const QByteArray past = profileOf(kBound + 1);
    {
        QFile file(profile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(past), past.size());
    }
    const QString tooLarge = QStringLiteral("\"%1\" holds %2 bytes, more than the %3 bytes a work file may hold")
                                 .arg(profile)
                                 .arg(kBound + 1)
                                 .arg(kBound);
    // The read refuses 16777217 bytes, so Kept gives its default 0.
    EXPECT_EQ(ferry::GetProfileInt(QStringLiteral("Numbers"), QStringLiteral("Kept"), 0), 0);
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE("write " + std::to_string(time) + " to a profile past the bound");
        QString error;
        // Each write fails with the same reason the read gives.
        EXPECT_FALSE(ferry::WriteProfileInt(QStringLiteral("Numbers"), QStringLiteral("Other"), 6, &error));
        EXPECT_EQ(error, tooLarge);
        QFile file(profile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == past) << "the profile was replaced";
    }
    // The file was refused three times, but the user is told once in all.
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("The program's settings cannot be read: %1. The program goes on "
                                                     "with its default settings.")
                                          .arg(tooLarge));
}
