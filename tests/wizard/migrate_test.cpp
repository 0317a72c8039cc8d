// "Migrate" through the target dialogs into the saving run, as a user goes: the
// list of the source page to PST files and to Office 365 mailboxes, one file of
// the folder page, the Advanced Mode's job list; cancelling on the way; and the
// Domino file selection and the Advance Settings reached from the window.

#include "engine_recording.h"
#include "platform/folders/user_folders.h"
#include "platform/settings/profile_settings.h"
#include "platform/text/utf16_file.h"
#include "targets/advance_settings_dialog.h"
#include "targets/date_range_dialog.h"
#include "targets/domino_file_dialog.h"
#include "targets/file_chooser.h"
#include "targets/mapping_dialog.h"
#include "targets/office365_login_dialog.h"
#include "targets/save_options_dialog.h"
#include "targets/saving_location_dialog.h"
#include "targets/saving_type_dialog.h"
#include "wizard/controls/folder_tree_ctrl.h"
#include "wizard/controls/hover_bitmap_button.h"
#include "wizard/folder_page.h"
#include "wizard/main_frame.h"
#include "wizard/main_view.h"
#include "wizard/saved_location_dialog.h"
#include "wizard/saving_mode_dialog.h"
#include "wizard/saving_page.h"
#include "wizard/source_page.h"
#include "wizard_test_util.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace ferrytest::engine;
using wizardtest::AnsweringBoxes;

namespace {

// Folder choices of the target dialogs, answered from a queue.
class FolderAnswers : public FileChooser
{
public:
    // Each choice any target dialog asks for takes the next queued answer, so a test queues a
    // folder just before the click that leads to the question.
    QString ChooseFolder(QWidget *, const QString &) override { return Next(); }
    QString ChooseSaveFile(QWidget *, const QString &) override { return Next(); }
    QString ChooseOpenFile(QWidget *, const QString &) override { return Next(); }
    QStringList answers;

private:
    // When the queue is empty the result is an empty string rather than a failure, so a question
    // the test did not expect gets no path.
    QString Next() { return answers.isEmpty() ? QString() : answers.takeFirst(); }
};

// A dialog's OK, clicked as a user clicks it.
template <typename T>
int ClickOk(T &dialog)
{
    // This returns whatever result the click leaves on the dialog, so a handler passes on the
    // dialog's own decision instead of assuming that it accepted.
    QTest::mouseClick(dialog.m_ok, Qt::LeftButton);
    return dialog.result();
}

// This is the start of the saving page caption after a run that saved its files; the PST tests
// append a CR LF and the item total.
const QString kComplete = QStringLiteral(
    "Saving Complete , Click Next button to convert another file or click Exit button to close the software");

// All dialogs, message boxes, shell opens and file choices of the one main frame are answered by
// the fixture's members. The shared pointers are declared before the frame, so they are destroyed
// after it.
class MigrateTest : public ::testing::Test
{
protected:
    MigrateTest()
    {
        // The services are installed in the constructor, before SetUp calls OnCreate, so the frame
        // meets the test answers from its first dialog on.
        ferry::MessageBoxService::setInstance(boxes);
        ferry::wizard::ShellOpener::setInstance(opener);
        FileChooser::setInstance(chooser);
        frame.SetProgramFolder(testEngineFolder());
        frame.SetEngineSleeper(&sleeper);
    }
    ~MigrateTest() override
    {
        // The workers are let go first, so a run a test left held can end before the services it
        // uses are cleared.
        frame.ReleaseWorkers();
        FileChooser::setInstance(nullptr);
        ferry::wizard::ShellOpener::setInstance(nullptr);
        ferry::MessageBoxService::setInstance(nullptr);
    }
    void SetUp() override
    {
        ASSERT_TRUE(frame.OnCreate());
        frame.resize(1200, 760);
        frame.show();
        ASSERT_TRUE(wizardtest::Activate(&frame));
        // These databases give a.nsf three items (two in the inbox and one in Projects) and b.nsf
        // one item. That is where the 3, 1 and total of 4 in the expected statuses come from.
        wizardtest::WriteMailDatabase(nsfFolder + "a.nsf", {{"($Inbox)", 2}, {"Projects", 1}});
        wizardtest::WriteMailDatabase(nsfFolder + "b.nsf", {{"($Inbox)", 1}});
    }

    C1FenraWelcomeView &SourcePage() const { return *frame.MainView()->SourcePage(); }
    C3FenraSaveNsfToPst &SavingPage() const { return *frame.MainView()->SavingPage(); }

    void AddSources()
    {
        // Both files come back from one file request, so the source list holds two rows, a.nsf
        // first.
        dialogs.files.push_back({nsfFolder + "a.nsf", nsfFolder + "b.nsf"});
        SourcePage().OnAddFiles();
    }
    // Runs the action and waits for the saving run it leads to.
    void MigrateAndWait(const std::function<void()> &migrate)
    {
        // The spy is attached before the action so the end of a quick run is not missed. Index 2
        // is the saving page, so an action that stops on a dialog fails at the index check instead
        // of timing out in the wait.
        QSignalSpy finished(&SavingPage(), &C3FenraSaveNsfToPst::runFinished);
        migrate();
        ASSERT_EQ(frame.MainView()->currentIndex(), 2);
        ASSERT_TRUE(finished.wait(60000));
    }
    void ExpectSavingModeAndEnd(bool pst)
    {
        dialogs.Expect<CSavingModeDlg>([](CSavingModeDlg &dialog) {
            dialog.accept();
            return int(QDialog::Accepted);
        });
        // Only the PST road ends in the saved-location dialog. Its title is kept so a test can
        // tell a completed save from an aborted one.
        if (pst)
            dialogs.Expect<CSavedLocationDlg>([this](CSavedLocationDlg &dialog) {
                savedCaption = dialog.windowTitle();
                return int(QDialog::Accepted);
            });
    }
    // The PST road at its defaults: Save Options, the PST folder chosen with the
    // mapping dialog's Browse, the saving location, the saving mode and the end.
    void ExpectPstDialogsAndEnd()
    {
        dialogs.Expect<CSaveOptionsDlg>([](CSaveOptionsDlg &dialog) { return ClickOk(dialog); });
        dialogs.Expect<CMappingDlg>([this](CMappingDlg &dialog) {
            // The folder is queued before Browse takes it from the chooser, so the mapping OK
            // carries pstFolder as the place for the PST files.
            chooser->answers << pstFolder;
            dialog.BrowseFolder();
            return ClickOk(dialog);
        });
        dialogs.Expect<CSavingLocationDlg>([](CSavingLocationDlg &dialog) { return ClickOk(dialog); });
        ExpectSavingModeAndEnd(true);
    }
    QStringList Statuses() const
    {
        QStringList statuses;
        // This reads column 1 of each row of the saving page's file list, top to bottom, which
        // holds that file's status.
        for (int i = 0; i < SavingPage().FileList()->topLevelItemCount(); ++i)
            statuses << SavingPage().FileList()->topLevelItem(i)->text(1);
        return statuses;
    }
    QStringList Fields(int command, const char *field) const
    {
        QStringList values;
        // Values come from every recorded event with the given command number, in recording order;
        // an event without the field adds an empty string.
        for (const QJsonObject &event : commands(readRecording(recordPath)))
            if (event.value("command").toInt() == command)
                values << event.value("fields").toObject().value(field).toString();
        return values;
    }

    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/migrate.jsonl");
    const QString nsfFolder = wizardtest::FreshFolder(QStringLiteral("migrate-nsf"));
    const QString pstFolder = wizardtest::FreshFolder(QStringLiteral("migrate-pst"));
    std::shared_ptr<AnsweringBoxes> boxes = std::make_shared<AnsweringBoxes>();
    std::shared_ptr<wizardtest::RecordingOpener> opener = std::make_shared<wizardtest::RecordingOpener>();
    std::shared_ptr<FolderAnswers> chooser = std::make_shared<FolderAnswers>();
    wizardtest::DialogScript dialogs;
    NotingSleeper sleeper;
    CMainFrame frame;
    QString savedCaption;
};

} // namespace

TEST_F(MigrateTest, TheListGoesThroughTheDialogsIntoPstFiles)
{
    TestEngineControl control(recordPath);
    AddSources();
    ExpectPstDialogsAndEnd();
    MigrateAndWait([&] { QTest::mouseClick(SourcePage().NextButton(), Qt::LeftButton); });

    // The five dialogs are Save Options, mapping, saving location, saving mode and saved location.
    EXPECT_EQ(dialogs.titles.size(), 5);
    EXPECT_EQ(frame.GetTargetKind(), 1);
    EXPECT_EQ(frame.GetSourceMode(), 2);
    EXPECT_EQ(Statuses(), (QStringList{"Process Completed: 3 item(s) saved", "Process Completed: 1 item(s) saved"}));
    EXPECT_EQ(SavingPage().Caption()->text(), kComplete + "\r\n4 item(s) saved.");
    EXPECT_EQ(savedCaption, "Saving Complete");
    QStringList pstPaths;
    // Folder and file name are separate fields of each 1124 record and are joined by position.
    // value() gives an empty name when the lists differ in length, so the comparison below fails
    // rather than indexing out of range.
    const QStringList folders = Fields(1124, "pstFolder"), names = Fields(1124, "pstFileName");
    for (int i = 0; i < folders.size(); ++i)
        pstPaths << folders[i] + names.value(i);
    // Each PST file is named after its source, so a.nsf gives a.pst in the browsed folder.
    EXPECT_EQ(pstPaths, (QStringList{pstFolder + "a.pst", pstFolder + "b.pst"}));
    // The list stays for the next run.
    EXPECT_EQ(SourcePage().SourceList()->topLevelItemCount(), 2);
}

TEST_F(MigrateTest, AnOffice365ListLogsOnToTheServiceAndReAddressesOneEngine)
{
    TestEngineControl control(recordPath);
    AddSources();
    dialogs.Expect<CSaveOptionsDlg>([](CSaveOptionsDlg &dialog) {
        // The Office 365 choice has to be shown before it can be picked.
        dialog.ShowOffice365Choice();
        wizardtest::ClickRadio(dialog.m_office365Choice);
        return ClickOk(dialog);
    });
    dialogs.Expect<COffice365LoginDlg>([](COffice365LoginDlg &dialog) {
        dialog.m_userId->setText("admin@tenant.onmicrosoft.com");
        dialog.m_password->setText("Tenant#1");
        return ClickOk(dialog);
    });
    dialogs.Expect<CMappingDlg>([](CMappingDlg &dialog) {
        // Column 3 of each mapping row holds that file's target mailbox; row 0 is a.nsf and row 1
        // is b.nsf.
        dialog.m_list->topLevelItem(0)->setText(3, "ann@tenant.onmicrosoft.com");
        dialog.m_list->topLevelItem(1)->setText(3, "bob@tenant.onmicrosoft.com");
        return ClickOk(dialog);
    });
    dialogs.Expect<CDateRangeDlg>([](CDateRangeDlg &dialog) { return ClickOk(dialog); });
    ExpectSavingModeAndEnd(false);
    MigrateAndWait([&] { SourcePage().OnNext(); });

    EXPECT_EQ(frame.GetTargetKind(), 3);
    EXPECT_EQ(frame.GetO365User(), "admin@tenant.onmicrosoft.com");
    EXPECT_EQ(Statuses(), (QStringList{"Process Completed: 3 item(s) saved", "Process Completed: 1 item(s) saved"}));
    // There is a single 1124 record, which carries the logon server and the first mailbox. The
    // second file's mailbox comes in a 1128 record, so one engine session is re-addressed instead
    // of logging on twice.
    EXPECT_EQ(Fields(1124, "serverName"), QStringList{kOffice365LogonServer});
    EXPECT_EQ(Fields(1124, "targetMailbox"), QStringList{"ann@tenant.onmicrosoft.com"});
    EXPECT_EQ(Fields(1128, "targetMailbox"), QStringList{"bob@tenant.onmicrosoft.com"});
    // No Outlook warning for a mailbox target; the end is told in a box.
    EXPECT_EQ(boxes->Texts(), QStringList{"Saving Complete , \r\nClick Next button to convert another file or click "
                                          "Exit to close the software\r\n4 item(s) saved."});
}

TEST_F(MigrateTest, ACancelledDialogEndsMigrateOnTheSourcePage)
{
    // For each case, three handlers answer the dialogs in the order they open, and handler i
    // accepts only while i is below dialogsAccepted. In the "mapping" case, for example, Save
    // Options is accepted, mapping is rejected and the third handler is never called.
    const struct {
        const char *name;
        int dialogsAccepted;  // before the one that is cancelled
    } cases[] = {{"save options", 0}, {"mapping", 1}, {"saving location", 2}};
    AddSources();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The kind is reset to 2 in each case, so a reading of 1 afterwards shows that Save
        // Options was accepted in this case and not in an earlier one.
        frame.SetTargetKind(2);
        for (int i = 0; i < 3; ++i)
            dialogs.handlers.push_back([this, i, &c](QDialog &dialog) {
                if (i < c.dialogsAccepted) {
                    // An accepted mapping dialog needs a PST folder, so the test browses to one
                    // before accepting.
                    if (auto *mapping = dynamic_cast<CMappingDlg *>(&dialog)) {
                        chooser->answers << pstFolder;
                        mapping->BrowseFolder();
                    }
                    dialog.accept();
                    return int(QDialog::Accepted);
                }
                return int(QDialog::Rejected);
            });
        SourcePage().OnNext();
        // Unused handlers are dropped so they cannot answer the dialogs of the next case.
        dialogs.handlers.clear();
        EXPECT_EQ(frame.MainView()->currentIndex(), 0);
        EXPECT_FALSE(SavingPage().IsRunning());
        // What an accepted dialog handed on stays.
        EXPECT_EQ(frame.GetTargetKind(), c.dialogsAccepted > 0 ? 1 : 2);
    }
}

TEST_F(MigrateTest, OneFileOfTheFolderPageSavesItsTickedFolders)
{
    TestEngineControl control(recordPath);
    dialogs.files.push_back({nsfFolder + "a.nsf"});
    SourcePage().OnAddFiles();
    // The first row is made current so that Preview lists a.nsf on the folder page.
    SourcePage().SourceList()->setCurrentItem(SourcePage().SourceList()->topLevelItem(0));
    C2FenraFolderTreeView &folders = *frame.MainView()->FolderPage();
    QSignalSpy listed(&folders, &C2FenraFolderTreeView::listingFinished);
    SourcePage().OnPreview();
    ASSERT_TRUE(listed.wait(30000));
    // Only Projects is ticked, so the single 1125 record below names it and the inbox is not
    // saved.
    folders.Tree()->FindItem("Projects\\")->setCheckState(0, Qt::Checked);

    ExpectPstDialogsAndEnd();
    MigrateAndWait([&] { QTest::mouseClick(folders.NextButton(), Qt::LeftButton); });

    EXPECT_EQ(Fields(1125, "folderPath"), QStringList{"Projects\\"});
    EXPECT_EQ(Fields(1124, "pstFileName"), QStringList{"a.pst"});
    EXPECT_EQ(savedCaption, "Saving Complete");
    // Back after a single run returns to the folder page.
    QTest::mouseClick(SavingPage().BackButton(), Qt::LeftButton);
    EXPECT_EQ(frame.MainView()->currentIndex(), 1);
    // Going back lists the file again, so the spy sees a second listingFinished.
    ASSERT_TRUE(listed.wait(30000));
}

TEST_F(MigrateTest, TheJobListGetsItsTargetsRowByRowAndRunsEachToItsOwn)
{
    TestEngineControl control(recordPath);
    wizardtest::DirectorySite site;
    const QString a = nsfFolder + "a.nsf", b = nsfFolder + "b.nsf";
    // Mode 2 puts the source page in the form whose CSV Browse fills JobList.
    SourcePage().OnModeChanged(2);
    QFile csv(nsfFolder + "jobs.csv");
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // The CSV has three rows: row 0 sends a.nsf to PST in pstFolder, row 1 sends a.nsf to PST with
    // no folder, and row 2 sends b.nsf to ES with no target.
    csv.write((a + ",PST," + pstFolder + "\r\n" + a + ",PST,\r\n" + b + ",ES,\r\n").toLatin1());
    csv.close();
    dialogs.files.push_back({csv.fileName()});
    SourcePage().OnBrowseCsv();
    QTreeWidget *jobs = SourcePage().JobList();
    ASSERT_EQ(jobs->topLevelItemCount(), 3);
    // This leaves exactly one row selected, the row the next OnAddModifyLocation edits.
    const auto select = [jobs](int row) {
        jobs->clearSelection();
        jobs->topLevelItem(row)->setSelected(true);
    };
    // This queues a saving type answer that picks the Exchange choice with a fixed server and user
    // and the given password.
    const auto exchange = [this](const QString &password) {
        dialogs.Expect<CSavingTypeDlg>([password](CSavingTypeDlg &dialog) {
            wizardtest::ClickRadio(dialog.m_exchangeChoice);
            dialog.m_server->setText("dc01.acme.example");
            dialog.m_user->setText("admin@acme.example");
            dialog.m_password->setText(password);
            return ClickOk(dialog);
        });
    };

    // A PST folder that would make row 1 the same as row 0 is refused; the rows stay.
    select(1);
    // Browsing row 1 to pstFolder would make it a.nsf, PST, pstFolder, the same as row 0, which is
    // what triggers the refusal.
    dialogs.Expect<CSavingTypeDlg>([this](CSavingTypeDlg &dialog) {
        chooser->answers << pstFolder;
        QTest::mouseClick(dialog.m_browse, Qt::LeftButton);
        return ClickOk(dialog);
    });
    SourcePage().OnAddModifyLocation();
    EXPECT_EQ(boxes->Texts(), QStringList{"Duplicate entry in CSV file."});
    EXPECT_EQ(jobs->topLevelItemCount(), 3);
    EXPECT_TRUE(jobs->topLevelItem(1)->text(3).isEmpty());
    // Row 1 is removed, so the b.nsf ES row becomes row 1 for the logon steps below.
    delete jobs->topLevelItem(1);

    // A logon that fails leaves the row as it was; one that works gives it its target.
    boxes->Clear();
    select(1);
    exchange("wrong");
    SourcePage().OnAddModifyLocation();
    EXPECT_EQ(boxes->Texts(), QStringList{"The user name or password is incorrect"});
    EXPECT_EQ(jobs->topLevelItem(1)->text(2), "ES");
    EXPECT_TRUE(jobs->topLevelItem(1)->text(3).isEmpty());
    exchange("Admin#1");
    SourcePage().OnAddModifyLocation();
    // The target cell joins server, user and a masked password with backslashes.
    EXPECT_EQ(jobs->topLevelItem(1)->text(3), "dc01.acme.example\\admin@acme.example\\********");

    dialogs.Expect<CDateRangeDlg>([](CDateRangeDlg &dialog) { return ClickOk(dialog); });
    ExpectSavingModeAndEnd(false);
    // The job list road goes through the date range and then the saving mode; no saved-location
    // dialog is scripted here.
    MigrateAndWait([&] { SourcePage().OnNext(); });
    EXPECT_EQ(Statuses(), (QStringList{"Process Completed: 3 item(s) saved", "Process Completed: 1 item(s) saved"}));
    // Row 0 ran to pstFolder with no server, and row 1 ran to dc01.acme.example with no PST
    // folder, one 1124 record each.
    EXPECT_EQ(Fields(1124, "pstFolder"), (QStringList{pstFolder, ""}));
    EXPECT_EQ(Fields(1124, "serverName"), (QStringList{"", "dc01.acme.example"}));
}

TEST_F(MigrateTest, TheDominoSelectionAndTheAdvanceSettingsAreReachedFromTheWindow)
{
    dialogs.Expect<CDominoFileSelectionDlg>([](CDominoFileSelectionDlg &dialog) {
        // The files are emitted while the dialog is open and the dialog is then rejected. Both
        // rows still land, with the server in column 1, so adding does not wait for OK.
        Q_EMIT dialog.filesAdded("CN=Mail01/O=Acme", {"mail\\jdoe.nsf", "mail\\asmith.nsf"});
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(SourcePage().AddDominoButton(), Qt::LeftButton);
    ASSERT_EQ(SourcePage().SourceList()->topLevelItemCount(), 2);
    EXPECT_EQ(SourcePage().SourceList()->topLevelItem(1)->text(0), "mail\\asmith.nsf");
    EXPECT_EQ(SourcePage().SourceList()->topLevelItem(1)->text(1), "CN=Mail01/O=Acme");

    // Check is reset to 0 first, so reading 1 afterwards shows that the dialog's OK wrote the
    // tick.
    ferry::WriteProfileInt(QStringLiteral("CDlgAdvancesETTINGS"), QStringLiteral("Check"), 0);
    dialogs.Expect<CDlgAdvanceSettings>([](CDlgAdvanceSettings &dialog) {
        dialog.m_showViewFolders->setChecked(true);
        return ClickOk(dialog);
    });
    frame.AdvanceSettingsAction()->trigger();
    EXPECT_EQ(ferry::GetProfileInt(QStringLiteral("CDlgAdvancesETTINGS"), QStringLiteral("Check"), 0), 1);
}

TEST_F(MigrateTest, TheRealEngineSavesTheListAndEachStatusSaysWhatItsLogSays)
{
    const QString bin = QStringLiteral(FERRY_BIN_FOLDER);
    // The test is skipped when the real engine binary is not in the build folder.
    if (!QFileInfo(bin + "Ferrypost").isExecutable())
        GTEST_SKIP() << "the engine Ferrypost is not built";
    const QString logs = ferry::logFolder().path;
    // Old logs are removed so each file prefix below matches exactly one session log.
    for (const QString &log : QDir(logs).entryList(QDir::Files))
        QFile::remove(logs + log);
    frame.SetProgramFolder(bin);
    AddSources();
    ExpectPstDialogsAndEnd();
    MigrateAndWait([&] { SourcePage().OnNext(); });
    EXPECT_GT(QFileInfo(pstFolder + "a.pst").size(), 0);
    EXPECT_GT(QFileInfo(pstFolder + "b.pst").size(), 0);

    // Each file's status says what its engine session log says of its items.
    const struct {
        const char *logPrefix;
        int items;
    } files[] = {{"a_", 3}, {"b_", 1}};
    QStringList expected;
    for (const auto &file : files) {
        const QStringList named = QDir(logs).entryList({QString::fromLatin1(file.logPrefix) + "*"});
        ASSERT_EQ(named.size(), 1) << file.logPrefix;
        const std::optional<QString> log = ferry::readUtf16File(logs + named[0]);
        ASSERT_TRUE(log.has_value()) << named[0].toStdString();
        // Each failure line in the log counts as one item not saved. For a.nsf with 3 items, one
        // such line gives "Partly Failed: 2 item(s) saved, 1 not saved", and three give "Failed: 3
        // item(s) not saved".
        const int failed = int(log->count(QStringLiteral("Saving Item: Fail...")));
        expected << (failed == 0 ? QStringLiteral("Process Completed: %1 item(s) saved").arg(file.items)
                     : failed == file.items
                         ? QStringLiteral("Failed: %1 item(s) not saved").arg(failed)
                         : QStringLiteral("Partly Failed: %1 item(s) saved, %2 not saved").arg(file.items - failed).arg(failed));
    }
    EXPECT_EQ(Statuses(), expected);
    // The saved caption reads "Saving Complete" exactly when both files completed.
    EXPECT_EQ(savedCaption == "Saving Complete", expected == QStringList({"Process Completed: 3 item(s) saved",
                                                                          "Process Completed: 1 item(s) saved"}));

    // The log link opens the session log the engine named.
    SavingPage().OnViewLogs();
    // The recording opener keeps every URL it was asked to open; the last one must lie in the log
    // folder.
    ASSERT_FALSE(opener->opened.isEmpty());
    EXPECT_TRUE(opener->opened.last().toLocalFile().startsWith(logs));
}
