// The saving page as the user sees it: the saving mode question, the run on its
// worker, the end of the run, Stop with its question, and the page's keys.

#include "engine_recording.h"
#include "wizard/main_frame.h"
#include "wizard/main_view.h"
#include "wizard/saved_location_dialog.h"
#include "wizard/saving_mode_dialog.h"
#include "wizard/saving_page.h"
#include "wizard/source_page.h"
#include "page_layout_faults.h"
#include "wizard_test_util.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace ferrytest::engine;
using wizardtest::AnsweringBoxes;

namespace {

// A PST run shows this box before it starts; the mailbox test expects no such box.
const QString kOutlookWarning =
    QStringLiteral("It is recommended to close all instances of Microsoft Outlook while saving file(s)");
// Stop asks this question, and Alt+T asks it too, even after the run has ended.
const QString kStopQuestion = QStringLiteral("Are you sure, you want to stop the saving process ?");

class SavingPageTest : public ::testing::Test
{
protected:
    // The frame's size: the window's smallest when a test asks for it.
    void Resize(QSize size)
    {
        frame.resize(size);
        // Processing events lets the resize and the relayout it queues take place before the test
        // measures.
        QApplication::processEvents();
    }

    SavingPageTest()
    {
        ferry::MessageBoxService::setInstance(boxes);
        ferry::wizard::ShellOpener::setInstance(opener);
        frame.SetProgramFolder(testEngineFolder());
        frame.SetEngineSleeper(&sleeper);
        // Every test starts with folder filters 0, 0, 0, 0 and save mails 1 set on the frame
        // before SetUp creates it.
        frame.SetFolderFilters(0, 0, 0, 0);
        frame.SetSaveMails(1);
    }
    ~SavingPageTest() override
    {
        // A test that held the workers lets them go before the page waits for them.
        frame.ReleaseWorkers();
        ferry::MessageBoxService::setInstance(nullptr);
        ferry::wizard::ShellOpener::setInstance(nullptr);
    }
    void SetUp() override
    {
        ASSERT_TRUE(frame.OnCreate());
        frame.resize(1100, 700);
        frame.show();
        ASSERT_TRUE(wizardtest::Activate(&frame));
        // a.nsf gets three items and b.nsf one, which gives the 3, 1 and 4 in the expected texts.
        wizardtest::WriteMailDatabase(nsfFolder + "a.nsf", {{"($Inbox)", 2}, {"Projects", 1}});
        wizardtest::WriteMailDatabase(nsfFolder + "b.nsf", {{"($Inbox)", 1}});
    }

    C3FenraSaveNsfToPst &Page() const { return *frame.MainView()->SavingPage(); }

    // This sets the frame's state for two source files as the source page dialogs would leave it,
    // so GoToNextPage(1) goes straight to the saving mode. Kind 1 gets PST paths and a save
    // location; any other kind gets two mailboxes and an Exchange logon.
    void PrepareListRun(int targetKind)
    {
        frame.SetSourceMode(2);
        frame.SetAdvancedMode(0);
        frame.SetTargetKind(targetKind);
        frame.SetMappedSourceFiles({nsfFolder + "a.nsf", nsfFolder + "b.nsf"});
        // There is one empty server per file, matched by position with the source files.
        frame.SetMappedFileServers({"", ""});
        if (targetKind == 1) {
            frame.SetMappedTargets({pstFolder + "A.pst", pstFolder + "B.pst"});
            frame.SetSaveLocation(pstFolder);
        } else {
            frame.SetMappedTargets({"/o=Acme/cn=ann", "/o=Acme/cn=bob"});
            frame.SetExchangeServer("dc01");
            frame.SetExchangeUser("admin@acme");
            frame.SetExchangePassword("secret");
        }
    }
    // The saving mode is answered with the text format.
    void AnswerSavingMode()
    {
        dialogs.Expect<CSavingModeDlg>([](CSavingModeDlg &dialog) {
            // The text format is picked, and after the run GetSavingMode reads 1.
            wizardtest::ClickRadio(dialog.TextButton());
            QTest::mouseClick(dialog.findChild<QPushButton *>("ok"), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
    }
    // The saved-files dialog: its caption and location are kept.
    void AnswerSavedFiles()
    {
        dialogs.Expect<CSavedLocationDlg>([this](CSavedLocationDlg &dialog) {
            savedCaption = dialog.windowTitle();
            savedLocation = dialog.LocationLink()->text();
            // Activating the "folder" link makes the page open the folder through the recording
            // opener, which the first test checks against pstFolder.
            dialog.LocationLink()->linkActivated(QStringLiteral("folder"));
            return int(QDialog::Accepted);
        });
    }
    // Starts the run and holds it at its first test of the stop flag, Stop shown.
    void StartHeldRun()
    {
        // The workers are held before the run starts, so it stops at its first test of the stop
        // flag. The waits then see one held worker and the Stop button shown.
        frame.HoldWorkers();
        frame.GoToNextPage(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame.HeldWorkerCount() == 1; }, 30000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Page().StopButton()->isVisible(); }, 30000));
    }
    void StartAndWaitForTheEnd()
    {
        QSignalSpy finished(&Page(), &C3FenraSaveNsfToPst::runFinished);
        frame.GoToNextPage(1);
        // IsRunning is checked right after the call, before any waiting.
        ASSERT_TRUE(Page().IsRunning());
        ASSERT_TRUE(finished.wait(60000));
    }
    QStringList Statuses() const
    {
        QStringList statuses;
        for (int i = 0; i < Page().FileList()->topLevelItemCount(); ++i)
            statuses << Page().FileList()->topLevelItem(i)->text(1);
        return statuses;
    }

    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/saving-page.jsonl");
    const QString nsfFolder = wizardtest::FreshFolder(QStringLiteral("page-nsf"));
    const QString pstFolder = wizardtest::FreshFolder(QStringLiteral("page-pst"));
    std::shared_ptr<AnsweringBoxes> boxes = std::make_shared<AnsweringBoxes>();
    std::shared_ptr<wizardtest::RecordingOpener> opener = std::make_shared<wizardtest::RecordingOpener>();
    wizardtest::DialogScript dialogs;
    NotingSleeper sleeper;
    CMainFrame frame;
    QString savedCaption, savedLocation;
};

} // namespace

TEST_F(SavingPageTest, APstRunAsksTheModeRunsAndShowsWhereTheFilesWent)
{
    TestEngineControl control(recordPath);
    PrepareListRun(1);
    AnswerSavingMode();
    AnswerSavedFiles();
    StartAndWaitForTheEnd();

    EXPECT_EQ(boxes->Texts(), QStringList{kOutlookWarning});
    EXPECT_EQ(frame.GetSavingMode(), 1);
    EXPECT_EQ(frame.m_nWizardStep, 3);
    EXPECT_EQ(Statuses(), (QStringList{"Process Completed: 3 item(s) saved", "Process Completed: 1 item(s) saved"}));
    EXPECT_TRUE(Page().FileList()->isVisible());
    EXPECT_EQ(Page().Caption()->text(), "Saving Complete , Click Next button to convert another file or click Exit "
                                        "button to close the software\r\n4 item(s) saved.");
    EXPECT_EQ(savedCaption, "Saving Complete");
    EXPECT_TRUE(savedLocation.contains(pstFolder));
    EXPECT_EQ(opener->opened, QList<QUrl>{QUrl::fromLocalFile(pstFolder)});
    EXPECT_TRUE(Page().LogLink()->isVisible());
    EXPECT_TRUE(Page().NextButton()->isVisible());
    EXPECT_TRUE(Page().BackButton()->isVisible());
    EXPECT_TRUE(Page().ExitButton()->isVisible());
    EXPECT_FALSE(Page().StopButton()->isVisible());
    // No wait indicator is left shown once the run has ended.
    EXPECT_EQ(frame.m_bWaitShown.load(), 0);

    // Back after a run of the list returns to the list.
    QTest::mouseClick(Page().BackButton(), Qt::LeftButton);
    EXPECT_EQ(frame.MainView()->currentIndex(), 0);
    EXPECT_EQ(frame.m_nWizardStep, 1);
}

TEST_F(SavingPageTest, AMailboxRunEndsWithABoxThatTellsAFailedLogon)
{
    // The engine control is given "1124", and the run ends with the connection-failed text both in
    // a box and in the caption.
    TestEngineControl control(recordPath, QStringLiteral("1124"));
    PrepareListRun(2);
    AnswerSavingMode();
    StartAndWaitForTheEnd();
    const QString failed = QStringLiteral(
        "Connection Failed. It can be due to any of the following reasons.\r\n1. Exchange Server is not accessible.\r\n"
        "2. Login Credentials are not correct.\r\nTry using Manual configuration while migrating to Exchange Server "
        "2013 or later.");
    // No Outlook warning for a mailbox target.
    EXPECT_EQ(boxes->Texts(), QStringList{failed});
    EXPECT_EQ(Page().Caption()->text(), failed);
}

TEST_F(SavingPageTest, CancellingTheSavingModeStartsNoRunAndLeavesTheKeysToThisPage)
{
    TestEngineControl control(recordPath);
    PrepareListRun(1);
    // The first page holds a file, as it does when Migrate is pressed there.
    dialogs.files.push_back({nsfFolder + "a.nsf"});
    frame.MainView()->SourcePage()->OnAddFiles();
    dialogs.fileRequests.clear();
    dialogs.Expect<CSavingModeDlg>([](CSavingModeDlg &) { return int(QDialog::Rejected); });
    frame.GoToNextPage(1);
    EXPECT_FALSE(Page().IsRunning());
    EXPECT_TRUE(Page().NextButton()->isVisible());
    EXPECT_TRUE(Page().BackButton()->isVisible());
    EXPECT_TRUE(Page().ExitButton()->isVisible());
    EXPECT_FALSE(Page().StopButton()->isVisible());
    // An empty recording shows that nothing reached the engine.
    EXPECT_TRUE(readRecording(recordPath).empty());

    // The keys now belong to this page: the first page's A (add files), M
    // (remove them all) and E (Migrate) do nothing here.
    EXPECT_EQ(frame.m_nWizardStep, 3);
    ASSERT_TRUE(wizardtest::Activate(&frame));
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_M, Qt::Key_E})
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &frame, key);
    EXPECT_TRUE(dialogs.fileRequests.isEmpty());
    // The one title is the rejected saving mode dialog's; the E key opened no dialog.
    EXPECT_EQ(dialogs.titles.size(), 1);
    EXPECT_EQ(frame.MainView()->SourcePage()->SourceList()->topLevelItemCount(), 1);
    EXPECT_EQ(frame.MainView()->currentIndex(), 2);
}

TEST_F(SavingPageTest, StopHoldsTheRunWhileItAsksAndOnlyYesStopsIt)
{
    // With No the held run goes on and both files complete. With Yes it stops before the first
    // file, both rows stay Pending, and the saved dialog's title reads "Process aborted by user".
    const struct {
        const char *name;
        ferry::MessageAnswer answer;
        QStringList statuses;
        QString savedCaption;
    } cases[] = {
        {"no goes on", ferry::MessageAnswer::No, {"Process Completed: 3 item(s) saved", "Process Completed: 1 item(s) saved"},
         "Saving Complete"},
        {"yes stops before the first file", ferry::MessageAnswer::Yes, {"Pending", "Pending"},
         "Process aborted by user"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The engine control is made inside each case, so each run has its own.
        TestEngineControl control(recordPath);
        boxes->Clear();
        PrepareListRun(1);
        AnswerSavingMode();
        AnswerSavedFiles();
        QSignalSpy finished(&Page(), &C3FenraSaveNsfToPst::runFinished);
        ASSERT_NO_FATAL_FAILURE(StartHeldRun());

        // Closing is refused while it runs.
        ASSERT_TRUE(wizardtest::Activate(&frame));
        // X during the run brings up the "Please stop" box, the second expected text, and the
        // frame stays open.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &frame, Qt::Key_X);
        EXPECT_TRUE(frame.isVisible());

        bool heldWhileAsking = false;
        // The answer notes whether the stop question came while the worker was still held, which
        // shows that the run waits for the answer.
        boxes->answer = [&](const ferry::MessageBoxRequest &request) {
            heldWhileAsking = request.text == kStopQuestion && frame.HeldWorkerCount() == 1;
            return c.answer;
        };
        QTest::mouseClick(Page().StopButton(), Qt::LeftButton);
        ASSERT_TRUE(finished.wait(60000));
        EXPECT_TRUE(heldWhileAsking);
        EXPECT_EQ(boxes->Texts(), (QStringList{kOutlookWarning, "Please stop the current saving process and then exit.",
                                               kStopQuestion}));
        EXPECT_EQ(Statuses(), c.statuses);
        EXPECT_EQ(savedCaption, c.savedCaption);
        // Going back returns to the first page, so the next case starts its run from there.
        frame.GoToNextPage(-1);
    }
}

TEST_F(SavingPageTest, KeysMoveAlongTheButtonsAndPressThem)
{
    TestEngineControl control(recordPath);
    PrepareListRun(1);
    AnswerSavingMode();
    AnswerSavedFiles();
    StartAndWaitForTheEnd();
    ASSERT_TRUE(wizardtest::Activate(&frame));
    const auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    };
    QList<QWidget *> focused;
    // Four Tabs give Exit, Back, Next and then Exit again, since focus wraps among the three
    // buttons.
    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_Tab);
        focused << QApplication::focusWidget();
    }
    EXPECT_EQ(focused, (QList<QWidget *>{Page().ExitButton(), Page().BackButton(), Page().NextButton(),
                                         Page().ExitButton()}));
    // Enter on Exit asks the closing question.
    boxes->Clear();
    press(Qt::Key_Return);
    EXPECT_EQ(boxes->Texts(), QStringList{"Are you sure , you want to close the application?"});
    // T asks the stop question even after the run.
    boxes->Clear();
    press(Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(boxes->Texts(), QStringList{kStopQuestion});
    // Right gives Next the focus, Enter presses it: back to the first page.
    press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), Page().NextButton());
    press(Qt::Key_Return);
    EXPECT_EQ(frame.MainView()->currentIndex(), 0);
}

TEST_F(SavingPageTest, EachFilesWholeStatusShowsInItsCellAndItsWholeNameAndStatusInTheirTooltips)
{
    // The first file's items: one not saved, one saved with a loss, one saved.
    TestEngineControl control(recordPath, QStringLiteral("1126:1"), false, QStringLiteral("1126:2"));
    PrepareListRun(1);
    AnswerSavingMode();
    AnswerSavedFiles();
    StartAndWaitForTheEnd();
    const QTreeWidget *list = Page().FileList();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // The mix of items in the first file makes its status Partly Failed.
    EXPECT_TRUE(list->topLevelItem(0)->text(1).startsWith(QStringLiteral("Partly Failed: ")));
    // The checks run at three window sizes: the smallest, a middle one and a wide one.
    for (const QSize size : {frame.minimumSize(), QSize(1100, 700), QSize(1600, 900)}) {
        SCOPED_TRACE(size.width());
        Resize(size);
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            // A long path is cut in its middle, so that the file names show; the
            // tooltip holds it whole.
            const QModelIndex name = list->model()->index(row, 0);
            EXPECT_EQ(name.data(Qt::ToolTipRole).toString(), name.data().toString());
            EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
            const QModelIndex cell = list->model()->index(row, 1);
            const QString status = cell.data().toString();
            EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), status);
            QStyleOptionViewItem option;
            option.font = list->font();
            option.fontMetrics = list->fontMetrics();
            // The option carries the list's font, so the delegate's width hint matches what is
            // drawn; column 1 must be at least that wide for the status to show whole.
            EXPECT_GE(list->columnWidth(1), list->itemDelegate()->sizeHint(option, cell).width()) << status.toStdString();
        }
        // The column takes the room the other two leave.
        EXPECT_GE(list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2), list->viewport()->width());
    }
}

namespace {

// Sets a test font before the saving page's frame is made.
class TestFontFirst
{
protected:
    explicit TestFontFirst(const QFont &font) : m_font(font) {}

private:
    layouttest::ScopedApplicationFont m_font;
};

// TestFontFirst is the first base class, so its font is set before SavingPageTest and its frame
// are built. Because bases are destroyed in reverse order, the font also outlives the frame.
class SavingPageLayoutTest : public TestFontFirst, public SavingPageTest, public ::testing::WithParamInterface<int>
{
protected:
    // GetParam is an index into TestFonts; value() gives a default font for an index past the end.
    SavingPageLayoutTest() : TestFontFirst(layouttest::TestFonts().value(GetParam()).font) {}

    void ExpectNothingCutOff()
    {
        // At each size, the page must report no layout faults.
        for (const QSize size : {frame.minimumSize(), QSize(1200, 760)}) {
            SCOPED_TRACE(size.width());
            Resize(size);
            EXPECT_EQ(wizardtest::PageLayoutFaults(Page()), QStringList());
        }
    }
};

} // namespace

TEST_P(SavingPageLayoutTest, NothingOverlapsOrIsCutOffDuringAndAfterARun)
{
    SCOPED_TRACE(layouttest::TestFonts().value(GetParam()).name.toStdString());
    TestEngineControl control(recordPath, QStringLiteral("1126:1"), false, QStringLiteral("1126:2"));
    PrepareListRun(1);
    AnswerSavingMode();
    AnswerSavedFiles();
    // The run is held with its bars shown.
    QSignalSpy finished(&Page(), &C3FenraSaveNsfToPst::runFinished);
    // The held run is checked with its bars shown. It is then released and checked again after the
    // end, once the log link is visible.
    ASSERT_NO_FATAL_FAILURE(StartHeldRun());
    ExpectNothingCutOff();
    frame.ReleaseWorkers();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(Page().LogLink()->isVisible());
    ExpectNothingCutOff();
}

// There is one instance for each test font index, from 0 to kTestFontCount minus one.
INSTANTIATE_TEST_SUITE_P(TestFonts, SavingPageLayoutTest, ::testing::Range(0, layouttest::kTestFontCount));
