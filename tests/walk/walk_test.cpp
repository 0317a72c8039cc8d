// The walks through the wizard's windows that scripts/demo shows, with the real
// engine and directory helpers, on a copy of the bundled site: into PST files,
// into the users' Exchange mailboxes as the domain's administrator, and into the
// tenant's Office 365 mailboxes as its administrator. What landed is read back
// from the PST files.

#include "platform/pst/messaging/store.h"
#include "qt_printers.h"
#include "test_env.h"
#include "walk/wizard_walk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Copies every file below from into the same relative place below to; mkpath makes the target's
// folders first, because QFile::copy does not create them and fails when the target already
// exists. A failed copy ends the copying at that file and fails the test.
void CopyFolder(const QString &from, const QString &to)
{
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // The part after the source folder is kept: from "/s/site" and file "/s/site/local/x.nsf",
        // mid gives "/local/x.nsf" and the target is to + "/local/x.nsf".
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(file, target)) << target.toStdString();
    }
}

// What a PST file holds: each folder's path below the top of the visible
// tree with its number of items, and the subjects of its inbox.
struct PstContents {
    // Keys are folder names joined by '/', such as "Inbox" or "Projects/2019/Q1". Every folder
    // gets an entry, including an empty one with 0.
    QMap<QString, int> counts;
    // Only filled from the top-level folder named exactly "Inbox".
    QStringList inboxSubjects;
};

// Reads the store's visible folder tree recursively into counts and subjects. A file that does not
// exist gives empty contents, whose count lookups all give 0.
PstContents ReadPst(const QString &path)
{
    PstContents contents;
    if (!QFileInfo::exists(path))
        return contents;
    // QFile::encodeName turns the path into the local 8-bit file name encoding before it is handed
    // to the store.
    const pst::Store store = pst::Store::open(QFile::encodeName(path).toStdString(), false);
    // The lambda is held in a std::function so that it can call itself through the captured
    // reference for each sub-folder.
    const std::function<void(const pst::Folder &, const QString &)> walk = [&](const pst::Folder &folder,
                                                                               const QString &prefix) {
        for (const pst::Folder &child : folder.children()) {
            const QString name = prefix + QString::fromStdU16String(child.displayName());
            const std::vector<uint32_t> ids = child.messageIds();
            // The entry is written even for 0 items, which lets ExpectUntouchedMailbox tell an
            // absent Calendar from an empty one.
            contents.counts[name] = int(ids.size());
            // The prefix is empty only on the top level, so a nested folder named Inbox does not
            // match.
            if (name == QLatin1String("Inbox"))
                for (const uint32_t id : ids)
                    contents.inboxSubjects << QString::fromStdU16String(child.message(id).subject());
            // Children of "Projects" get the prefix "Projects/", so Q1 below 2019 ends up as
            // "Projects/2019/Q1".
            walk(child, name + u'/');
        }
    };
    // Starting from the IPM subtree with an empty prefix keys the top-level folders by their bare
    // names.
    walk(store.ipmSubtree(), QString());
    return contents;
}

// Reduces screenshot paths to file names without their last suffix, in the same order, so the
// tests compare the sequence of windows captured.
QStringList Names(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names << QFileInfo(path).completeBaseName();
    return names;
}

// The message boxes' texts are compared exactly, with their "\r\n" line breaks and spacing.
const QString kSearchQuestion = QStringLiteral(
    "The enumeration of server information can take several minutes\r\n\r\nDo you want to enumerate the server now?");
const QString kFilesAdded = QStringLiteral(
    "Selected file(s) are added, If you want to select file(s) from other Domino Server then click on that Domino "
    "Server Name in the list or click on Finish button to proceed with the Migration process.");
// A mailbox run's final box is this text followed by ItemsSaved(report).
const QString kMailboxRunComplete = QStringLiteral(
    "Saving Complete , \r\nClick Next button to convert another file or click Exit to close the software");

// The counts line the end of a clean run adds: "N item(s) saved." after the
// numbers of the files' statuses.
QString ItemsSaved(const walk::WalkReport &report)
{
    // Sums the numbers of every status ending in ": N item(s) saved". For statuses ending in 12
    // and 30 this gives "\r\n42 item(s) saved.". A status that does not match captures nothing and
    // adds 0.
    int saved = 0;
    // Static, so the pattern is compiled once; the '$' anchors it to the end of the status.
    static const QRegularExpression count(QStringLiteral(": (\\d+) item\\(s\\) saved$"));
    for (const QString &status : report.fileStatuses)
        saved += count.match(status).captured(1).toInt();
    return QStringLiteral("\r\n%1 item(s) saved.").arg(saved);
}

class WizardWalk : public ::testing::Test
{
protected:
    // Removes what an earlier run left behind, copies the bundled site afresh and fills the
    // settings that every test starts from.
    void SetUp() override
    {
        for (const QString &folder : {site, pstFolder, pictures})
            QDir(folder).removeRecursively();
        // The copy goes into an emptied folder, so QFile::copy never meets an existing target.
        CopyFolder(QStringLiteral(FERRY_BUNDLED_SITE_FOLDER), site);
        // The environment variable names the copy; the mailbox checks read their stores back from
        // this same folder.
        qputenv("FERRYMAIL_SITE", QFile::encodeName(site));
        settings.programFolder = QStringLiteral(FERRY_BIN_FOLDER);
        // One local file plus the two Domino paths make the three files that ExpectComplete
        // expects for the PST and Exchange walks.
        settings.localFiles = {site + QStringLiteral("/local/sample-mailbox.nsf")};
        settings.dominoFiles = {QStringLiteral("mail\\jdoe.nsf"), QStringLiteral("mail\\asmith.nsf")};
        settings.pstFolder = pstFolder;
        settings.screenshotFolder = pictures;
        QDir().mkpath(pstFolder);
        QDir().mkpath(pictures);
    }
    // Removing the variable keeps it from reaching tests that run later in this process.
    void TearDown() override { qunsetenv("FERRYMAIL_SITE"); }

    // Opens the wizard; the walk is left in `wizard`.
    void Open()
    {
        // The settings are taken as they stand at this call, so a test changes them before Open.
        wizard = std::make_unique<walk::WizardWalk>(settings);
        QString error;
        // On failure the wizard's error text is printed with the failure.
        ASSERT_TRUE(wizard->Open(&error)) << error.toStdString();
    }
    // A completed run has no failure text, one status per file and an engine log file on disk.
    static void ExpectComplete(const walk::WalkReport &report, int files)
    {
        EXPECT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
        EXPECT_TRUE(report.Completed()) << report.caption.toStdString() << "\n"
                                        << report.fileStatuses.join(u'\n').toStdString();
        EXPECT_EQ(report.fileStatuses.size(), files);
        EXPECT_TRUE(QFileInfo(report.engineLog).isFile()) << report.engineLog.toStdString();
    }
    // A mailbox the walk wrote into: its inbox and calendar hold the source's items.
    void ExpectMigratedMailbox(const QString &store) const
    {
        // Adds the store path to the messages of any check below that fails.
        SCOPED_TRACE(store.toStdString());
        const PstContents contents = ReadPst(site + u'/' + store);
        // value() gives 0 for a missing folder, so each check needs the folder to exist and hold
        // at least one item.
        EXPECT_GT(contents.counts.value(QStringLiteral("Inbox")), 0);
        EXPECT_GT(contents.counts.value(QStringLiteral("Calendar")), 0);
    }
    // A mailbox nothing was written into (an administrator's own).
    void ExpectUntouchedMailbox(const QString &store) const
    {
        SCOPED_TRACE(store.toStdString());
        const PstContents contents = ReadPst(site + u'/' + store);
        // The Calendar must be absent altogether, while an Inbox that is missing or empty both
        // count as 0.
        EXPECT_FALSE(contents.counts.contains(QStringLiteral("Calendar")));
        EXPECT_EQ(contents.counts.value(QStringLiteral("Inbox")), 0);
    }

    // These are set when the fixture is constructed, before SetUp uses them.
    const QString site = ferrytest::sandboxFolder() + QStringLiteral("/site");
    const QString pstFolder = ferrytest::sandboxFolder() + QStringLiteral("/pst");
    const QString pictures = ferrytest::sandboxFolder() + QStringLiteral("/pictures");
    // Filled in SetUp; a test may change it before calling Open.
    walk::WalkSettings settings;
    // Null until Open has run.
    std::unique_ptr<walk::WizardWalk> wizard;
};

} // namespace

TEST_F(WizardWalk, TheLocalMailboxAndTheDominoDatabasesGoIntoPstFilesOfTheirOwn)
{
    Open();
    const walk::WalkReport report = wizard->ToPst();
    ExpectComplete(report, 3);
    // The boxes come in the order they appeared, ending with the advice about Outlook.
    EXPECT_EQ(report.boxes, (QStringList{kSearchQuestion, kFilesAdded,
                                         "It is recommended to close all instances of Microsoft Outlook while saving file(s)"}));
    // The order of the pictures is the order of the windows the walk passed through.
    EXPECT_EQ(Names(report.screenshots),
              (QStringList{"dialog-domino-file-selection", "wizard-folder-page", "wizard-source-page",
                           "dialog-save-options", "dialog-mapping-pst", "dialog-saving-location", "dialog-saving-mode",
                           "wizard-saving-page", "dialog-saved-location"}));
    for (const QString &picture : report.screenshots)
        EXPECT_GT(QFileInfo(picture).size(), 0) << picture.toStdString();

    // One PST per source, named after its base name: "mail\\jdoe.nsf" gives jdoe.pst. QDir::Name
    // sorts the list.
    EXPECT_EQ(QDir(settings.pstFolder).entryList({"*.pst"}, QDir::Files, QDir::Name),
              (QStringList{"asmith.pst", "jdoe.pst", "sample-mailbox.pst"}));
    for (const char *name : {"asmith", "jdoe", "sample-mailbox"}) {
        SCOPED_TRACE(name);
        const PstContents contents = ReadPst(settings.pstFolder + u'/' + QLatin1String(name) + QStringLiteral(".pst"));
        // The nested folder is found through its joined path, which also checks that the hierarchy
        // was kept.
        for (const char *folder : {"Inbox", "Sent", "Calendar", "People", "Journal", "Projects/2019/Q1"})
            EXPECT_GT(contents.counts.value(QLatin1String(folder)), 0) << folder;
        EXPECT_TRUE(contents.inboxSubjects.contains(QStringLiteral("Quarterly figures")))
            << contents.inboxSubjects.join(u',').toStdString();
    }
}

TEST_F(WizardWalk, TheAdministratorMapsEachFileToItsUsersExchangeMailbox)
{
    Open();
    const walk::WalkReport report = wizard->ToExchange(walk::DemoExchangeTarget());
    ExpectComplete(report, 3);
    // Because the number in the final box is rebuilt from the statuses, it must equal the sum of
    // the items the files saved.
    EXPECT_EQ(report.boxes, (QStringList{kSearchQuestion, kFilesAdded, kMailboxRunComplete + ItemsSaved(report)}));
    // The target mailbox dialog appears three times, once for each of the three files.
    EXPECT_EQ(Names(report.screenshots),
              (QStringList{"dialog-domino-file-selection", "dialog-save-options-exchange", "dialog-exchange-login",
                           "dialog-target-mailbox", "dialog-target-mailbox", "dialog-target-mailbox",
                           "dialog-mapping-exchange", "dialog-date-range", "dialog-saving-mode",
                           "wizard-saving-page-exchange"}));
    for (const char *user : {"ssample", "jdoe", "asmith"})
        ExpectMigratedMailbox(QStringLiteral("exchange/mailboxes/%1.pst").arg(QLatin1String(user)));
    // The administrator account used for the login receives nothing.
    ExpectUntouchedMailbox(QStringLiteral("exchange/mailboxes/administrator.pst"));
}

TEST_F(WizardWalk, TheTenantAdministratorsRunReachesTheMappedOffice365Mailboxes)
{
    // This walk runs without a screenshot folder, and no pictures are checked.
    settings.screenshotFolder.clear();
    Open();
    const walk::WalkReport report = wizard->ToOffice365(walk::DemoOffice365Target());
    // The local sample mailbox has no tenant mailbox: it is left out after a question.
    ExpectComplete(report, 2);
    // The third box is the question about unmapped mailboxes that comes before the run.
    EXPECT_EQ(report.boxes,
              (QStringList{kSearchQuestion, kFilesAdded,
                           "Some of the selected mailbox (es) are not mapped.\r\n-> Click \"Yes\" to leave unmapped "
                           "mailboxes or click \"No\" to map now.",
                           kMailboxRunComplete + ItemsSaved(report)}));
    for (const char *user : {"jdoe", "asmith"})
        ExpectMigratedMailbox(QStringLiteral("office365/mailboxes/%1.pst").arg(QLatin1String(user)));
    ExpectUntouchedMailbox(QStringLiteral("office365/mailboxes/admin.pst"));
}
