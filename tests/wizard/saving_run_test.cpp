// The saving run over small databases into the test engine: the statuses of the
// files, how the run ends, and the engine commands it sends.

#include "engine_recording.h"
#include "platform/folders/user_folders.h"
#include "platform/msgbox/scripted_message_box.h"
#include "platform/notes/database_builder.h"
#include "platform/pst/messaging/store.h"
#include "platform/text/utf16_file.h"
#include "wizard/main_frame.h"
#include "wizard/saving_run.h"
#include "wizard_test_util.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace ferrytest::engine;

namespace {

const QString kComplete = QStringLiteral(
    "Saving Complete , Click Next button to convert another file or click Exit button to close the software");
const QString kAborted = QStringLiteral(
    "Process aborted by user, Click Next button to convert another file or click Exit button to close the software");
const QString kSomeFailed = QStringLiteral("Some Processes are Failed to save.");
const QString kExceptions = QStringLiteral(
    "Saving Complete with exceptions , Click Next button to convert another file or click Exit button to close the "
    "software");
const QString kConnectionFailed = QStringLiteral(
    "Connection Failed. It can be due to any of the following reasons.\r\n1. Exchange Server is not accessible.\r\n"
    "2. Login Credentials are not correct.\r\nTry using Manual configuration while migrating to Exchange Server 2013 "
    "or later.");

class NotedBar : public IProgressBar
{
public:
    void SetPos(int) override {}
    void SetText(const QString &text) override { texts << text; }
    QStringList texts;
};

// Keeps what the run shows; a caption can trigger the test's own reaction.
class RecordingView : public ISavingRunView
{
public:
    void BeginRun() override {}
    void ShowFileRows(const QStringList &paths, const QStringList &) override
    {
        statuses = QStringList(paths.size(), QStringLiteral("Pending"));
    }
    void HideFileRows() override {}
    void ShowStopButton() override {}
    void SetRowStatus(int row, const QString &status) override
    {
        if (row < statuses.size())
            statuses[row] = status;
        lastStatuses << status;
    }
    void SetCaption(const QString &text) override
    {
        captions << text;
        if (onCaption)
            onCaption(text);
    }
    void ShowLogLink() override {}
    IProgressBar &FolderProgress() override { return bar; }
    void ResetProgress() override {}

    QStringList statuses;     // the rows, when the run shows them
    QStringList lastStatuses; // every status written, in order
    QStringList captions;
    NotedBar bar;
    std::function<void(const QString &)> onCaption;
};

class SavingRunTest : public ::testing::Test
{
protected:
    SavingRunTest()
    {
        ferry::MessageBoxService::setInstance(boxes);
        frame.SetProgramFolder(testEngineFolder());
        frame.SetEngineSleeper(&sleeper);
        frame.SetFolderFilters(0, 0, 0, 0);
        frame.SetSaveMails(1);
        frame.SetSaveContacts(1);
        frame.SetSaveCalendars(1);
        frame.SetSaveTasks(1);
        frame.SetSavingMode(1);
    }
    ~SavingRunTest() override { ferry::MessageBoxService::setInstance(nullptr); }
    void SetUp() override { ASSERT_TRUE(frame.OnCreate()); }

    SavingRunOutcome Run()
    {
        std::atomic<bool> stopFlag{false};
        stop = &stopFlag;
        view = RecordingView();
        SavingRunOutcome outcome = CSavingRun(frame, view, stopFlag).Run();
        stop = nullptr;
        return outcome;
    }

    // A PST list run of the Standard Mode over the files, each to the PST of its name.
    void PrepareMappedPstRun(const QStringList &sources, const QStringList &targets)
    {
        frame.SetSourceMode(2);
        frame.SetAdvancedMode(0);
        frame.SetTargetKind(1);
        frame.SetMappedSourceFiles(sources);
        frame.SetMappedFileServers(QStringList(sources.size()));
        frame.SetMappedTargets(targets);
        frame.SetSaveLocation(pstFolder);
    }

    std::vector<QJsonObject> Commands(int command) const
    {
        std::vector<QJsonObject> result;
        for (const QJsonObject &event : commands(readRecording(recordPath)))
            if (event.value("command").toInt() == command)
                result.push_back(event);
        return result;
    }
    QStringList Fields(int command, const char *field) const
    {
        QStringList values;
        for (const QJsonObject &event : Commands(command))
            values << event.value("fields").toObject().value(field).toString();
        return values;
    }

    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/saving-run.jsonl");
    const QString nsfFolder = wizardtest::FreshFolder(QStringLiteral("run-nsf"));
    const QString pstFolder = wizardtest::FreshFolder(QStringLiteral("run-pst"));
    std::shared_ptr<ferry::ScriptedMessageBoxService> boxes = std::make_shared<ferry::ScriptedMessageBoxService>();
    NotingSleeper sleeper;
    CMainFrame frame;
    RecordingView view;
    std::atomic<bool> *stop = nullptr;
};

} // namespace

TEST_F(SavingRunTest, PstListRunGivesEachFileItsStatusAndTheRunItsEnd)
{
    wizardtest::WriteMailDatabase(nsfFolder + "a.nsf", {{"($Inbox)", 2}});
    wizardtest::WriteMailDatabase(nsfFolder + "b.nsf", {{"($Inbox)", 1}});
    const QString a = nsfFolder + "a.nsf", b = nsfFolder + "b.nsf", gone = nsfFolder + "gone.nsf";
    const struct {
        const char *name;
        QStringList sources;
        QStringList targets;
        QString refused;  // engine answers of 0
        QString lost;     // engine answers of 2
        QStringList statuses;
        QString caption;
        QString savedCaption;
        size_t engines;   // engines started
    } cases[] = {
        {"all saved", {a, b}, {pstFolder + "A.pst", pstFolder + "B.pst"}, {}, {},
         {"Process Completed: 2 item(s) saved", "Process Completed: 1 item(s) saved"},
         kComplete + "\r\n3 item(s) saved.", "Saving Complete", 2},
        {"one unreadable", {a, gone}, {pstFolder + "A.pst", pstFolder + "G.pst"}, {}, {},
         {"Process Completed: 2 item(s) saved", "<notes error>"}, kSomeFailed + "\r\n2 item(s) saved.", kSomeFailed, 1},
        {"none readable", {gone, gone + "2"}, {pstFolder + "G.pst", pstFolder + "H.pst"}, {}, {},
         {"<notes error>", "<notes error>"}, "Process Fail to save.", "", 0},
        {"a refused item counts for its own file", {a, b}, {pstFolder + "A.pst", pstFolder + "B.pst"}, "1126:2", {},
         {"Partly Failed: 1 item(s) saved, 1 not saved", "Process Completed: 1 item(s) saved"},
         kSomeFailed + "\r\n2 item(s) saved, 1 not saved.", kSomeFailed, 2},
        {"a file without any item saved has failed", {a, b}, {pstFolder + "A.pst", pstFolder + "B.pst"}, "1126", {},
         {"Failed: 2 item(s) not saved", "Failed: 1 item(s) not saved"}, "Process Fail to save.\r\n3 item(s) not saved.",
         "", 2},
        {"one file has no list: its status ends the end text", {a}, {pstFolder + "A.pst"}, "1126:2", {}, {},
         kSomeFailed + "\r\nPartly Failed: 1 item(s) saved, 1 not saved", kSomeFailed, 1},
        {"a row without target is skipped", {a, b}, {"", pstFolder + "B.pst"}, {}, {},
         {"Skipped by user...", "Process Completed: 1 item(s) saved"}, kComplete + "\r\n1 item(s) saved.",
         "Saving Complete", 1},
        {"an item the engine saved with a loss is no clean completion", {a, b}, {pstFolder + "A.pst", pstFolder + "B.pst"},
         {}, "1126:2", {"Completed with exceptions: 1 item(s) saved, 1 saved with a loss", "Process Completed: 1 item(s) saved"},
         kExceptions + "\r\n2 item(s) saved, 1 saved with a loss.", "Saving Complete with exceptions", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestEngineControl control(recordPath, c.refused, false, c.lost);
        PrepareMappedPstRun(c.sources, c.targets);
        const SavingRunOutcome outcome = Run();
        ASSERT_EQ(view.statuses.size(), c.statuses.size());
        for (int i = 0; i < c.statuses.size(); ++i) {
            if (c.statuses[i] == QLatin1String("<notes error>")) {
                EXPECT_FALSE(view.statuses[i].isEmpty());
                EXPECT_FALSE(view.statuses[i].startsWith(QStringLiteral("Process Completed")));
                EXPECT_NE(view.statuses[i], QStringLiteral("Processing..."));
            } else {
                EXPECT_EQ(view.statuses[i], c.statuses[i]) << i;
            }
        }
        EXPECT_EQ(outcome.caption, c.caption);
        EXPECT_EQ(outcome.savedDialogCaption, c.savedCaption);
        EXPECT_TRUE(outcome.boxText.isEmpty());
        // Skipped and unreadable files start no engine.
        EXPECT_EQ(Commands(1124).size(), c.engines);
    }
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_F(SavingRunTest, StopInsideTheFolderLoopCancelsTheFileAndSavesNoFurtherFolder)
{
    TestEngineControl control(recordPath);
    wizardtest::WriteMailDatabase(nsfFolder + "a.nsf", {{"($Inbox)", 1}, {"Projects", 1}, {"Zeta", 1}});
    PrepareMappedPstRun({nsfFolder + "a.nsf"}, {pstFolder + "A.pst"});
    view.onCaption = nullptr;
    std::atomic<bool> stopFlag{false};
    RecordingView recording;
    recording.onCaption = [&](const QString &caption) {
        // The user's stop arrives while the second folder is being saved.
        if (caption == QLatin1String("Saving Folder PROJECTS\\\\...")) {
            stopFlag = true;
            frame.RequestStop();
        }
    };
    const SavingRunOutcome outcome = CSavingRun(frame, recording, stopFlag).Run();
    EXPECT_EQ(recording.lastStatuses, (QStringList{"Processing...", "Saving cancelled by user... (1 item(s) saved)"}));
    EXPECT_EQ(outcome.caption, kAborted + "\r\nSaving cancelled by user... (1 item(s) saved)");
    EXPECT_EQ(outcome.savedDialogCaption, "Process aborted by user");
    EXPECT_EQ(outcome.pstFolder, pstFolder);
    EXPECT_EQ(Fields(1125, "folderPath"), (QStringList{"Inbox\\", "Projects\\"}));
    EXPECT_EQ(recording.bar.texts, (QStringList{"Saving Folder 1 of 3 ...", "Saving Folder 2 of 3 ..."}));
}

TEST_F(SavingRunTest, JobRowsWithOneFileNameGetPstFilesOfTheirOwn)
{
    TestEngineControl control(recordPath);
    wizardtest::WriteMailDatabase(nsfFolder + "x/names.nsf", {{"($Inbox)", 1}});
    wizardtest::WriteMailDatabase(nsfFolder + "y/names.nsf", {{"($Inbox)", 1}});
    wizardtest::WriteMailDatabase(nsfFolder + "z/other.nsf", {{"($Inbox)", 1}});
    frame.SetSourceMode(2);
    frame.SetAdvancedMode(1);
    frame.SetJobServersGiven(0);
    const QStringList paths{nsfFolder + "x/names.nsf", nsfFolder + "y/names.nsf", nsfFolder + "z/other.nsf"};
    frame.SetJobPaths(paths);
    frame.SetJobList(paths, {"PST", "pst", "Es"}, {pstFolder, pstFolder, "dc\\u\\p"});
    const SavingRunOutcome outcome = Run();
    EXPECT_EQ(view.statuses, (QStringList{"Process Completed: 1 item(s) saved", "Process Completed: 1 item(s) saved",
                                          "Failed: the target could not be opened"}));
    EXPECT_EQ(Fields(1124, "pstFileName"), (QStringList{"NAMES.pst", "NAMES(1).pst"}));
    EXPECT_EQ(outcome.caption, kSomeFailed + "\r\n2 item(s) saved.");
}

TEST_F(SavingRunTest, MailboxRunsReAddressOneEngineAndTellAFailedLogon)
{
    wizardtest::WriteMailDatabase(nsfFolder + "a.nsf", {{"($Inbox)", 1}});
    wizardtest::WriteMailDatabase(nsfFolder + "b.nsf", {{"($Inbox)", 1}});
    const QString dnA = "/o=Acme/ou=Exchange/cn=Recipients/cn=ann", dnB = "/o=Acme/ou=Exchange/cn=Recipients/cn=bob";
    frame.SetSourceMode(2);
    frame.SetAdvancedMode(0);
    frame.SetTargetKind(2);
    frame.SetMappedSourceFiles({nsfFolder + "a.nsf", nsfFolder + "b.nsf"});
    frame.SetMappedFileServers({"", ""});
    frame.SetMappedTargets({dnA, dnB});
    frame.SetSaveLocation(QString());
    frame.SetExchangeServer("dc01");
    frame.SetExchangeUser("admin@acme");
    frame.SetExchangePassword("secret");
    {
        TestEngineControl control(recordPath);
        const SavingRunOutcome outcome = Run();
        EXPECT_EQ(view.statuses, (QStringList{"Process Completed: 1 item(s) saved", "Process Completed: 1 item(s) saved"}));
        EXPECT_EQ(outcome.caption, kComplete + "\r\n2 item(s) saved.");
        EXPECT_EQ(outcome.boxText, "Saving Complete , \r\nClick Next button to convert another file or click Exit to "
                                   "close the software\r\n2 item(s) saved.");
        EXPECT_TRUE(outcome.savedDialogCaption.isEmpty());
        // One engine: the second file re-addresses it; a LegacyDN is a mailbox, never a PST path.
        EXPECT_EQ(Commands(1124).size(), 1u);
        EXPECT_EQ(Fields(1124, "targetMailbox"), QStringList{dnA});
        EXPECT_EQ(Fields(1128, "targetMailbox"), QStringList{dnB});
        EXPECT_EQ(Fields(1124, "pstFileName"), QStringList{""});
    }
    {
        // A later run whose logon fails ends as failed, whatever the run before it did.
        frame.DeleteTargetSession();
        TestEngineControl control(recordPath, "1124");
        const SavingRunOutcome outcome = Run();
        const QString status = kConnectionFailed.split("\r\n").join("\n");
        EXPECT_EQ(view.statuses, (QStringList{status, status}));
        EXPECT_EQ(outcome.caption, kConnectionFailed);
        EXPECT_EQ(outcome.boxText, kConnectionFailed);
    }
    {
        // A target mailbox the account may not open fails its file with the
        // engine's reason: the logon went through, the connection is no question.
        frame.DeleteTargetSession();
        TestEngineControl control(recordPath, "1124", false, QString(), true);
        const SavingRunOutcome outcome = Run();
        const QString status = "Failed: The test engine refused the target mailbox";
        EXPECT_EQ(view.statuses, (QStringList{status, status}));
        EXPECT_EQ(outcome.caption, "Process Fail to save.");
        EXPECT_EQ(outcome.boxText, outcome.caption);
    }
    {
        // A running engine that cannot open the next mailbox fails that file alone.
        frame.DeleteTargetSession();
        TestEngineControl control(recordPath, "1128");
        const SavingRunOutcome outcome = Run();
        EXPECT_EQ(view.statuses, (QStringList{"Process Completed: 1 item(s) saved",
                                              "Failed: The test engine refused command 1128"}));
        EXPECT_EQ(outcome.caption, kSomeFailed + "\r\n1 item(s) saved.");
    }
}

// The session log lies in the log folder that the engine shares, where another
// process of the user may put a hard link of a file elsewhere under the name
// the engine gave. The wizard's lines are refused, that file is left as it was,
// and the end of the run says which log lacks them.
TEST_F(SavingRunTest, ASessionLogThatRefusesTheWizardsLinesIsNamedAtTheEnd)
{
    const QString log = ferry::logFolder().path + QStringLiteral("linked_01_02_2024_10_00_00.txt");
    const QString outside = ferrytest::sandboxFolder() + QStringLiteral("/outside-session-log.txt");
    ASSERT_TRUE(ferry::writeUtf16File(outside, QStringLiteral("keep\r\n")));
    QFile::remove(log);
    ASSERT_EQ(::link(QFile::encodeName(outside).constData(), QFile::encodeName(log).constData()), 0);
    // The log an earlier engine named; these files start none.
    frame.MigrationLog().SetSessionLog(log);
    TestEngineControl control(recordPath, {}, false, {});
    PrepareMappedPstRun({nsfFolder + "gone.nsf", nsfFolder + "gone2.nsf"}, {pstFolder + "G.pst", pstFolder + "H.pst"});
    const SavingRunOutcome outcome = Run();
    EXPECT_EQ(outcome.caption,
              QStringLiteral("Process Fail to save.\r\nThe migration log could not be written: \"%1\" has 2 links; a "
                             "work file has only one")
                  .arg(log));
    EXPECT_EQ(ferry::readUtf16File(outside), QStringLiteral("keep\r\n"));
    QFile::remove(log);
}

TEST(SavingRunStatus, EveryCountThatIsNotZeroIsNamedAndOnlyACleanFileIsCompleted)
{
    const auto counts = [](int saved, int withLoss, int skipped, int notSaved, int failed) {
        SaveCounts c;
        c.saved = saved;
        c.savedWithLoss = withLoss;
        c.skipped = skipped;
        c.notSaved = notSaved;
        c.failed = failed;
        return c;
    };
    const struct {
        FileResult result;
        SaveCounts counts;
        QString detail;
        QString status;
    } cases[] = {
        {FileResult::PstDone, counts(0, 0, 0, 0, 0), {}, "Process Completed"},
        {FileResult::MailboxDone, counts(4, 0, 0, 0, 0), {}, "Process Completed: 4 item(s) saved"},
        {FileResult::PstDone, counts(4, 0, 2, 0, 0), {}, "Completed with exceptions: 4 item(s) saved, 2 skipped"},
        {FileResult::PstDone, counts(0, 0, 3, 0, 0), {}, "Completed with exceptions: 3 item(s) skipped"},
        {FileResult::JobMailboxDone, counts(3, 3, 0, 0, 0), {}, "Completed with exceptions: 3 item(s) saved with a loss"},
        {FileResult::PstDone, counts(5, 1, 2, 1, 3), {},
         "Partly Failed: 4 item(s) saved, 1 saved with a loss, 2 skipped, 1 not saved, 3 failed"},
        {FileResult::PstDone, counts(0, 0, 1, 0, 2), {}, "Failed: 1 item(s) skipped, 2 failed"},
        {FileResult::Cancelled, counts(2, 1, 0, 0, 0), {}, "Saving cancelled by user... (1 item(s) saved, 1 saved with a loss)"},
        {FileResult::Cancelled, counts(0, 0, 0, 0, 0), {}, "Saving cancelled by user..."},
        {FileResult::NotOpened, counts(0, 0, 0, 0, 0), "The PST folder \"/x/\" does not exist",
         "Failed: the target could not be opened: The PST folder \"/x/\" does not exist"},
        {FileResult::TargetRefused, counts(0, 0, 0, 0, 0), "no rights", "Failed: no rights"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        EXPECT_EQ(CSavingRun::StatusText(c.result, c.counts, c.detail), c.status);
    }
}

TEST_F(SavingRunTest, SingleRunSavesTheTickedFoldersButNeverTheRoot)
{
    TestEngineControl control(recordPath);
    wizardtest::WriteMailDatabase(nsfFolder + "a.nsf", {{"($Inbox)", 1}, {"Projects", 2}});
    frame.SetSourceMode(1);
    frame.SetAdvancedMode(0);
    frame.SetTargetKind(1);
    frame.SetSourcePath(nsfFolder + "a.nsf");
    frame.SetMappedTargets({pstFolder + "Mine.pst"});
    frame.SetSaveFolders({"", "Projects\\"});
    const SavingRunOutcome outcome = Run();
    EXPECT_EQ(Fields(1125, "folderPath"), QStringList{"Projects\\"});
    EXPECT_EQ(Commands(1126).size(), 2u);
    EXPECT_EQ(Fields(1124, "pstFileName"), QStringList{"Mine.pst"});
    EXPECT_EQ(Fields(1124, "pstFolder"), QStringList{pstFolder});
    EXPECT_EQ(outcome.caption, kComplete + "\r\nProcess Completed: 2 item(s) saved");
    EXPECT_EQ(outcome.savedDialogCaption, "Saving Complete");
}

// The real engine, the bundled site's Exchange directory: jdoe may write into
// his own mailbox but not into Ann Smith's. His file holds a mail whose MIME
// message is no message (the engine saves it from its other formats), a row
// whose document is gone and a calendar entry without a start.
TEST_F(SavingRunTest, ARefusedTargetADamagedDatabaseAndEngineLossesAreEachCountedAndNamedInTheLogTheWindowOpens)
{
    const QString bin = QStringLiteral(FERRY_BIN_FOLDER);
    if (!QFileInfo(bin + "Ferrypost").isExecutable())
        GTEST_SKIP() << "the engine Ferrypost is not built";
    const QString site = wizardtest::FreshFolder(QStringLiteral("losses-site"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FERRY_BUNDLED_SITE_FOLDER "/site.json"), site + "site.json"));
    qputenv("FERRYMAIL_SITE", QFile::encodeName(site));
    const auto unsetSite = qScopeGuard([] { qunsetenv("FERRYMAIL_SITE"); });

    const QString a = nsfFolder + "jdoe.nsf", b = nsfFolder + "asmith.nsf";
    NOTEID broken = 0, startless = 0;
    const NOTEID gone = 9996;
    {
        notesrt::DatabaseBuilder builder(a);
        const NOTEID good = builder.addDocument(ferrytest::Doc({ferrytest::TextItem("Subject", QStringLiteral("Good"))}));
        notesrt::DocumentSpec mime =
            ferrytest::Doc({ferrytest::TextItem("Subject", QStringLiteral("Broken"))}, {{"kept.txt", "intact"}});
        mime.mimeStream = "this is no message at all";
        broken = builder.addDocument(mime);
        // A calendar entry without a start is skipped.
        startless = builder.addDocument(ferrytest::Doc(
            {ferrytest::TextItem("Subject", QStringLiteral("No start")), ferrytest::TextItem("Location", QStringLiteral("Room 1"))}));
        builder.addViewFolder(QStringLiteral("($Inbox)"), true,
                              {notesrt::EntrySpec::document(good), notesrt::EntrySpec::document(broken),
                               notesrt::EntrySpec::document(gone), notesrt::EntrySpec::document(startless)});
        builder.finish();
    }
    wizardtest::WriteMailDatabase(b, {{"($Inbox)", 1}});

    const QString dn = "/o=Ferry/ou=Exchange Administrative Group (FYDIBOHF23SPDLT)/cn=Recipients/cn=";
    frame.SetProgramFolder(bin);
    frame.SetSavingMode(3);
    frame.SetSourceMode(2);
    frame.SetAdvancedMode(0);
    frame.SetTargetKind(2);
    frame.SetMappedSourceFiles({a, b});
    frame.SetMappedFileServers({"", ""});
    frame.SetMappedTargets({dn + "jdoe", dn + "asmith"});
    frame.SetSaveLocation(QString());
    frame.SetExchangeServer("EX01");
    frame.SetExchangeUser("jdoe@ferry.example");
    frame.SetExchangePassword("jdoe-Demo-1");
    const SavingRunOutcome outcome = Run();
    frame.DeleteTargetSession();

    ASSERT_EQ(view.statuses.size(), 2);
    EXPECT_EQ(view.statuses[0], "Partly Failed: 1 item(s) saved, 1 saved with a loss, 1 skipped, 1 failed");
    // The reason is the real one: jdoe lacks the right.
    const QString refused = "Failed: The target mailbox " + dn
        + "asmith cannot be opened: jdoe@ferry.example has no right to open the mailbox of Ann Smith";
    EXPECT_EQ(view.statuses[1], refused);
    EXPECT_EQ(outcome.caption, kSomeFailed + "\r\n1 item(s) saved, 1 saved with a loss, 1 skipped, 1 failed.");

    // The log the window opens: the engine's lines and, for each file, every
    // item that did not arrive whole with its folder, note id and reason.
    const QString log = ferry::readUtf16File(frame.GetEngineLogPath()).value_or(QString());
    const auto noteId = [](NOTEID id) { return QStringLiteral("(note id 0x%1)").arg(QString::number(id, 16).toUpper()); };
    // The file is named before the engine's lines of its folders and items.
    EXPECT_LT(log.indexOf("Login Outlook Successful"), log.indexOf("Source file : " + a + "\r\nCreating Folder : Inbox\\"))
        << log.toStdString();
    // The engine's refusal of the second file's target follows the line naming that file.
    const qsizetype secondFile = log.indexOf("Source file : " + b);
    EXPECT_GE(secondFile, 0);
    EXPECT_LT(secondFile, log.indexOf("Failed : OpenTargetMailboxStore " + dn + "asmith")) << log.toStdString();
    for (const QString &line : {
             QStringLiteral("Saving item 2 of folder \"($Inbox)\" %1: saved with a loss: Failed : the MIME message cannot be "
                            "imported as RFC 822 with error : ")
                 .arg(noteId(broken)),
             QStringLiteral("Saving item 3 of folder \"($Inbox)\" %1: the document cannot be read: Note not found in the database")
                 .arg(noteId(gone)),
             QStringLiteral("Saving item 4 of folder \"($Inbox)\" %1: skipped: the calendar entry has no start date.")
                 .arg(noteId(startless)),
             "Status of " + a + " : Partly Failed: 1 item(s) saved, 1 saved with a loss, 1 skipped, 1 failed",
             "Source file : " + b,
             "Status of " + b + " : " + refused,
         })
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.toStdString();
}

// An engine that ends in the middle of a file: the item it had is not saved,
// nothing more goes to it, the rest of the file is counted as not saved in one
// line that names the end, the PST files it named are completed (or, where
// that fails, their items no longer count as saved), and the run goes on with
// the next file and a new engine.
TEST_F(SavingRunTest, AnEngineThatEndsInAFileLeavesTheRestNotSavedInOneLineAndTheRunGoesOn)
{
    const QString a = nsfFolder + "a.nsf", b = nsfFolder + "b.nsf";
    wizardtest::WriteMailDatabase(a, {{"($Inbox)", 4}, {"Work", 3}});
    wizardtest::WriteMailDatabase(b, {{"($Inbox)", 1}});
    const QString made = pstFolder + "MADE.pst", missing = pstFolder + "MISSING.pst";
    enum class File { None, Made, Missing };
    const struct {
        const char *name;
        const char *by;
        File pst;
        QString status;
        QStringList lines;
    } cases[] = {
        {"killed", "9", File::None, "Partly Failed: 1 item(s) saved, 6 not saved",
         {"The remaining 5 item(s) of the file are not saved: The engine has ended: it was killed by signal 9 (SIGKILL)"}},
        {"crashed", "11", File::None, "Partly Failed: 1 item(s) saved, 6 not saved",
         {"The remaining 5 item(s) of the file are not saved: The engine has ended: it was killed by signal 11 "
          "(SIGSEGV)"}},
        {"exited", "exit:3", File::None, "Partly Failed: 1 item(s) saved, 6 not saved",
         {"The remaining 5 item(s) of the file are not saved: The engine has ended: it exited with status 3"}},
        {"its PST file completed", "9", File::Made, "Partly Failed: 1 item(s) saved, 6 not saved",
         {"The PST file \"" + made + "\" was completed after the engine ended."}},
        {"its PST file gone", "9", File::Missing, "Failed: 7 item(s) not saved",
         {"The PST file \"" + missing + "\" could not be completed after the engine ended: the file is not there any "
          "more. The 1 item(s) saved into it are counted as not saved: other programs may not find those of the "
          "last second before the end."}},
    };
    const QDir logs(ferry::logFolder().path);
    for (const QString &name : logs.entryList({QStringLiteral("A_*.txt"), QStringLiteral("B_*.txt")}, QDir::Files))
        QFile::remove(logs.filePath(name));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(made);
        if (c.pst == File::Made)
            pst::Store::create(QFile::encodeName(made).toStdString()).close();
        TestEngineControl control(recordPath);
        qputenv("FERRY_TEST_ENGINE_END", "1126:2");
        qputenv("FERRY_TEST_ENGINE_END_BY", c.by);
        qputenv("FERRY_TEST_ENGINE_PST_FILES",
                QFile::encodeName(c.pst == File::Made ? made : c.pst == File::Missing ? missing : QString()));
        const auto unset = qScopeGuard([] {
            qunsetenv("FERRY_TEST_ENGINE_END");
            qunsetenv("FERRY_TEST_ENGINE_END_BY");
            qunsetenv("FERRY_TEST_ENGINE_PST_FILES");
        });
        PrepareMappedPstRun({a, b}, {pstFolder + "A.pst", pstFolder + "B.pst"});
        Run();
        frame.DeleteTargetSession();
        // The session log of the first file's engine, which the wizard's lines
        // of that file went to; the next case's engine may name one of the
        // same second, so it goes.
        const QStringList named = logs.entryList({QStringLiteral("A_*.txt")}, QDir::Files);
        ASSERT_EQ(named.size(), 1) << named.join(u' ').toStdString();
        const QString log = ferry::readUtf16File(logs.filePath(named[0])).value_or(QString());
        for (const QString &name : logs.entryList({QStringLiteral("A_*.txt"), QStringLiteral("B_*.txt")}, QDir::Files))
            QFile::remove(logs.filePath(name));

        ASSERT_EQ(view.statuses.size(), 2);
        EXPECT_EQ(view.statuses[0], c.status);
        EXPECT_EQ(view.statuses[1], "Process Completed: 1 item(s) saved");
        // The first engine had the job, the first folder and two items; nothing
        // went to it after its end, the Work folder neither.
        const std::vector<QJsonObject> sent = commands(readRecording(recordPath));
        ASSERT_GE(sent.size(), 4u);
        const QString first = sent[0].value("title").toString();
        QList<int> toFirst;
        for (const QJsonObject &command : sent)
            if (command.value("title").toString() == first)
                toFirst << command.value("command").toInt();
        EXPECT_EQ(toFirst, (QList<int>{1124, 1125, 1126, 1126}));
        // The item the end cut off has its own line; the rest of the file one line.
        const QString end = QString::fromLatin1(c.by) == QLatin1String("exit:3")
            ? QStringLiteral("The engine has ended: it exited with status 3")
            : QStringLiteral("The engine has ended: it was killed by signal %1").arg(QString::fromLatin1(c.by));
        EXPECT_EQ(log.count(end), 2) << log.toStdString();
        EXPECT_TRUE(log.contains("Saving item 2 of folder \"($Inbox)\"")) << log.toStdString();
        // Each line once: closing the ended engine at the next file adds none.
        for (const QString &line : c.lines)
            EXPECT_EQ(log.count(line), 1) << line.toStdString() << "\n" << log.toStdString();
        if (c.pst == File::None)
            EXPECT_FALSE(log.contains("PST file")) << log.toStdString();
    }
}

// An engine killed after its file's status, before the next file closes it:
// the PST files it named are completed then, each once, with a line in its
// session log after the file's status, which stays as it was given; a file
// that cannot be completed gets a line that says what other programs may miss.
// An engine that is only closed closed its files itself.
TEST_F(SavingRunTest, AnEngineKilledAfterItsFilesStatusHasItsPstFilesCompletedWhenTheNextFileClosesIt)
{
    const QString a = nsfFolder + "a.nsf", b = nsfFolder + "b.nsf";
    wizardtest::WriteMailDatabase(a, {{"($Inbox)", 4}, {"Work", 3}});
    wizardtest::WriteMailDatabase(b, {{"($Inbox)", 1}});
    const QString made = pstFolder + "MADE.pst", missing = pstFolder + "MISSING.pst";
    const struct {
        const char *name;
        bool killed;
        QStringList files;
        QStringList lines;
    } cases[] = {
        {"killed", true, {made, missing},
         {"The PST file \"" + made + "\" was completed after the engine ended.",
          "The PST file \"" + missing + "\" could not be completed after the engine ended: the file is not there any "
          "more. Of the 7 item(s) saved into it, other programs may not find those of the last second before the "
          "end."}},
        {"closed", false, {made}, {}},
    };
    const QDir logs(ferry::logFolder().path);
    const auto removeLogs = [&] {
        for (const QString &name : logs.entryList({QStringLiteral("A_*.txt"), QStringLiteral("B_*.txt")}, QDir::Files))
            QFile::remove(logs.filePath(name));
    };
    removeLogs();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(made);
        pst::Store::create(QFile::encodeName(made).toStdString()).close();
        TestEngineControl control(recordPath);
        qputenv("FERRY_TEST_ENGINE_PST_FILES", QFile::encodeName(c.files.join(u',')));
        const auto unset = qScopeGuard([] { qunsetenv("FERRY_TEST_ENGINE_PST_FILES"); });
        PrepareMappedPstRun({a, b}, {pstFolder + "A.pst", pstFolder + "B.pst"});
        std::atomic<bool> stopFlag{false};
        RecordingView recording;
        recording.onCaption = [&](const QString &caption) {
            // The first file has its status; the next one begins.
            if (!c.killed || caption != "Getting Folders from File : " + b)
                return;
            const qint64 pid = frame.GetTargetSession()->GetEngineClient().GetEngineProcessId();
            ASSERT_GT(pid, 0);
            ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
        };
        CSavingRun(frame, recording, stopFlag).Run();
        frame.DeleteTargetSession();
        const QStringList named = logs.entryList({QStringLiteral("A_*.txt")}, QDir::Files);
        ASSERT_EQ(named.size(), 1) << named.join(u' ').toStdString();
        const QString log = ferry::readUtf16File(logs.filePath(named[0])).value_or(QString());
        removeLogs();

        EXPECT_EQ(recording.statuses, (QStringList{"Process Completed: 7 item(s) saved",
                                                   "Process Completed: 1 item(s) saved"}));
        const qsizetype status = log.indexOf("Status of " + a + " : Process Completed: 7 item(s) saved");
        ASSERT_GE(status, 0) << log.toStdString();
        for (const QString &line : c.lines) {
            EXPECT_EQ(log.count(line), 1) << line.toStdString() << "\n" << log.toStdString();
            EXPECT_GT(log.indexOf(line), status) << line.toStdString() << "\n" << log.toStdString();
        }
        if (c.lines.isEmpty())
            EXPECT_FALSE(log.contains("PST file")) << log.toStdString();
    }
}
