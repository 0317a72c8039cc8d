// The folder selection page: the folder listing with its wait dialog and Stop,
// the item listing, the preview, the view-folder switch and the refusals.

#include "full_profile.h"
#include "platform/settings/profile_settings.h"
#include "wizard/controls/folder_tree_ctrl.h"
#include "platform/folders/user_folders.h"
#include "platform/richtext/document.h"
#include "wizard/controls/item_preview_pane.h"
#include "wizard/controls/mail_item_list.h"
#include "wizard/controls/preview_size_warning_dlg.h"
#include "wizard/controls/rtf_preview_dlg.h"
#include "wizard/folder_page.h"
#include "wizard/main_frame.h"
#include "wizard/main_view.h"
#include "wizard/saving_page.h"
#include "wizard/source_page.h"
#include "notes/wizard_controls.h"
#include "wizard/wait_dialog.h"
#include "hang_limit.h"
#include "page_layout_faults.h"
#include "wizard_test_util.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QSemaphore>
#include <QTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using wizardtest::AnsweringBoxes;

namespace {

const QString kStopQuestion = QStringLiteral("Are you sure, you want to stop current process ?");

// The frame with the stop that the Notes loops poll in reach, and a hook run on
// the preview's worker once its body conversion has exported the RTF.
class NotesFrame : public CMainFrame
{
public:
    StopGate &NotesStop() { return m_notesSource.Stop(); }
    void WhenBodyExported(std::function<void()> hook)
    {
        m_notesSource.m_fileSizeOf = [hook = std::move(hook)](const QString &path) {
            if (hook)
                hook();
            return QFileInfo(path).size();
        };
    }
};

// The large-preview question as the Notes source asks it, on the preview's
// worker: it tells the test that the worker has come to the question, then asks
// it as the window does.
class QuestionReached : public IPreviewSizeQuestion
{
public:
    void AskThrough(IPreviewSizeQuestion *asked) { m_asked = asked; }
    bool Ask(bool *dontShowAgain, const std::function<bool()> &withdrawn) override
    {
        reached.release();
        return m_asked->Ask(dontShowAgain, withdrawn);
    }
    QSemaphore reached;

private:
    IPreviewSizeQuestion *m_asked = nullptr;
};

// Answers each large-preview question the window shows, and counts them.
class QuestionAnswerer
{
public:
    QuestionAnswerer()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *question = qobject_cast<CPreviewSizeWarningDlg *>(QApplication::activeModalWidget())) {
                ++shown;
                question->done(ok ? QDialog::Accepted : QDialog::Rejected);
            }
        });
        m_timer.start();
    }
    int shown = 0;
    bool ok = true;

private:
    QTimer m_timer;
};

// ($Inbox) with "Mail 1", whose rich-text body is large enough for the question
// before its preview, and "Mail 2" with a small one; "Projects" with one mail.
// Written afresh in a folder of its own; its path.
QString WriteLargeBodyDatabase()
{
    const QString path = wizardtest::FreshFolder(QStringLiteral("folder-page-large")) + QStringLiteral("mail.nsf");
    notesrt::DatabaseBuilder builder(path);
    const auto mail = [&builder](int number, const QString &body) {
        richtext::Document document;
        document.blocks.append(richtext::Paragraph{{richtext::TextRun{body, {}}}, richtext::Alignment::Left});
        return notesrt::EntrySpec::document(builder.addDocument(ferrytest::Doc(
            {ferrytest::TextItem("Subject", QStringLiteral("Mail %1").arg(number)),
             ferrytest::TextItem("From", QStringLiteral("CN=Sender %1/O=Acme").arg(number)),
             notesrt::ItemSpec::richText(QStringLiteral("Body"), document)})));
    };
    builder.addViewFolder(QStringLiteral("($Inbox)"), true,
                          {mail(1, QString(70000, u'y')), mail(2, QStringLiteral("Body of mail 2"))});
    builder.addViewFolder(QStringLiteral("Projects"), true, {mail(3, QStringLiteral("Body of mail 3"))});
    builder.finish();
    return path;
}

// Runs a call when the window is hidden, as it is hidden.
class WhenHidden : public QObject
{
public:
    WhenHidden(QWidget &window, std::function<void()> call) : m_window(window), m_call(std::move(call))
    {
        m_window.installEventFilter(this);
    }
    ~WhenHidden() override { m_window.removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window && event->type() == QEvent::Hide && m_call)
            std::exchange(m_call, nullptr)();
        return false;
    }

private:
    QWidget &m_window;
    std::function<void()> m_call;
};

// Stands in for the wait dialog where the Notes source reports its progress:
// once armed, it holds the listing at its next test of the stop flag after the
// given number of steps (folders or documents), so a stop comes in mid-listing.
class HoldingProgress : public IWaitDialog, public IProgressBar
{
public:
    explicit HoldingProgress(CMainFrame &frame) : m_frame(frame) {}
    void HoldAfter(int steps) { m_steps = steps; }

    bool HasWindow() const override { return true; }
    IProgressBar *GetProgressCtrl() override { return this; }
    void ShowScanStatus(int, int, const QString &) override {}
    void SetPos(int) override
    {
        if (m_steps.load() > 0 && m_steps.fetch_sub(1) == 1)
            m_frame.HoldWorkers();
    }
    void SetText(const QString &) override {}

private:
    CMainFrame &m_frame;
    std::atomic<int> m_steps{0};
};

class FolderPageTest : public ::testing::Test
{
protected:
    FolderPageTest() { ferry::MessageBoxService::setInstance(boxes); }
    ~FolderPageTest() override
    {
        // A test that held the workers lets them go before the page waits for them.
        frame.ReleaseWorkers();
        conversionGate.release();
        ferry::MessageBoxService::setInstance(nullptr);
    }
    void SetUp() override
    {
        ferry::WriteProfileInt(QStringLiteral("CDlgAdvancesETTINGS"), QStringLiteral("Check"), 0);
        ASSERT_TRUE(frame.OnCreate());
        questionReached.AskThrough(frame.PreviewSizeQuestion());
        frame.SetPreviewSizeQuestion(&questionReached);
        frame.resize(1200, 760);
        frame.show();
        ASSERT_TRUE(wizardtest::Activate(&frame));
        wizardtest::WriteMailDatabase(nsf, {{"($Inbox)", 2}, {"Projects", 1}, {"Empty", 0}});
    }

    C2FenraFolderTreeView &Page() const { return *frame.MainView()->FolderPage(); }

    // The source page previews the file; the folder page lists it.
    void Preview(const QString &path, bool wait = true)
    {
        C1FenraWelcomeView &source = *frame.MainView()->SourcePage();
        dialogs.files.push_back({path});
        source.OnAddFiles();
        QTreeWidget *list = source.SourceList();
        list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
        QSignalSpy finished(&Page(), &C2FenraFolderTreeView::listingFinished);
        source.OnPreview();
        ASSERT_EQ(frame.MainView()->currentIndex(), 1);
        if (wait) {
            ASSERT_TRUE(finished.wait(30000));
        }
    }
    // Lists the folder and waits for the listing.
    void ListFolder(const QString &folder)
    {
        QSignalSpy finished(&Page(), &C2FenraFolderTreeView::listingFinished);
        Page().OnFolderClicked(folder);
        ASSERT_TRUE(finished.wait(30000));
    }
    void ClickRow(int row)
    {
        QTableView *grid = Page().ItemList()->Grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualRect(grid->model()->index(row, 0)).center());
    }
    // Where a large preview's worker is when the user leaves it: coming to its
    // question, or converting the body (the question answered with OK).
    enum class PreviewPoint { AtTheQuestion, InTheConversion };
    // Clicks the large mail of ($Inbox) and returns while its worker waits at
    // the point: for the question to be shown, or, after the RTF export (a call
    // of the conversion that cannot be stopped), until the test opens the
    // conversion's gate.
    void StartLargePreview(PreviewPoint point)
    {
        if (point == PreviewPoint::InTheConversion) {
            frame.WhenBodyExported([this] {
                heldInTheConversion = true;
                converting.release();
                gateOpenedInTime = conversionGate.tryAcquire(1, ferrytest::kHangLimitMs);
                heldInTheConversion = false;
            });
        }
        ClickRow(0);
        if (point == PreviewPoint::AtTheQuestion) {
            ASSERT_TRUE(questionReached.reached.tryAcquire(1, 30000));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return converting.tryAcquire(); }, 30000));
        }
        EXPECT_TRUE(Page().IsBusy());
    }
    // A way to leave a preview, and whether the page has gone where it leads.
    struct LeavingWay {
        const char *name;
        std::function<void()> leave;
        std::function<bool()> left;
    };
    LeavingWay FolderClickWay()
    {
        return {"a folder click", [this] { Page().OnFolderClicked(QStringLiteral("Projects\\")); },
                [this] {
                    return QTest::qWaitFor([this] { return !Page().IsBusy(); }, ferrytest::kHangLimitMs)
                        && Page().ItemList()->GetDataRowCount() == 1;
                }};
    }
    LeavingWay BackWay()
    {
        return {"Back", [this] { Page().OnBack(); }, [this] { return frame.MainView()->currentIndex() == 0; }};
    }
    // Waits until the workers of the previews left have ended, as each says.
    void WaitForLeftPreviews()
    {
        while (Page().LeftPreviewCount() > 0)
            ASSERT_TRUE(QSignalSpy(&Page(), &C2FenraFolderTreeView::leftPreviewEnded).wait(ferrytest::kHangLimitMs));
    }
    // The files a preview writes and reads that are found now.
    QStringList PreviewFilesLeft() const
    {
        QStringList left;
        for (const QString &path : {tempFolder + QStringLiteral("ch111.html"), workFolder + QStringLiteral("ch111.rtf"),
                                    workFolder + QStringLiteral("TextFile1.txt"), workFolder + QStringLiteral("ch2111.rtf")})
            if (QFileInfo::exists(path))
                left << QFileInfo(path).fileName();
        return left;
    }
    QStringList Folders() const
    {
        QStringList names;
        const QTreeWidgetItem *root = Page().Tree()->RootItem();
        for (int i = 0; root && i < root->childCount(); ++i)
            names << CFolderTreeCtrl::ItemName(root->child(i));
        return names;
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &frame, Qt::Key(key), modifiers);
    }

    const QString nsf = wizardtest::FreshFolder(QStringLiteral("folder-page")) + QStringLiteral("mail.nsf");
    std::shared_ptr<AnsweringBoxes> boxes = std::make_shared<AnsweringBoxes>();
    wizardtest::DialogScript dialogs;
    // Taken once: asking for a folder makes it.
    const QString workFolder = ferry::workFolder().path;
    const QString tempFolder = ferry::systemTempFolder().path;
    QuestionReached questionReached;
    // The worker held in the conversion, and its gate.
    QSemaphore converting;
    QSemaphore conversionGate;
    std::atomic<bool> heldInTheConversion{false};
    std::atomic<bool> gateOpenedInTime{true};
    NotesFrame frame;
};

} // namespace

TEST_F(FolderPageTest, ListsTheFoldersThenTheItemsOfAClickedFolderAndPreviewsOne)
{
    Preview(nsf);
    EXPECT_EQ(frame.m_nWizardStep, 2);
    EXPECT_EQ(CFolderTreeCtrl::ItemName(Page().Tree()->RootItem()), "NSF File");
    EXPECT_EQ(Folders(), (QStringList{"($Inbox)", "Projects", "Empty"}));
    EXPECT_FALSE(frame.WaitDialog()->isVisible());
    EXPECT_EQ(frame.m_bWaitShown.load(), 0);
    EXPECT_TRUE(Page().NextButton()->isVisible());
    EXPECT_TRUE(Page().BackButton()->isVisible());
    EXPECT_TRUE(Page().Tree()->isEnabled());
    EXPECT_TRUE(boxes->Texts().isEmpty());

    const struct {
        const char *folder;
        int rows;
        QString status;
    } folders[] = {
        {"($Inbox)\\", 2, "Please select folder from left pane and then click any item to see preview."},
        {"Empty\\", 0, "No Item present in folder please select another folder"},
    };
    for (const auto &f : folders) {
        QSignalSpy finished(&Page(), &C2FenraFolderTreeView::listingFinished);
        Page().OnFolderClicked(f.folder);
        EXPECT_FALSE(Page().Tree()->isEnabled());
        ASSERT_TRUE(finished.wait(30000));
        EXPECT_EQ(Page().SelectedFolder(), f.folder);
        EXPECT_EQ(Page().ItemList()->GetDataRowCount(), f.rows) << f.folder;
        EXPECT_TRUE(Page().Preview()->RtfHost()->toPlainText().contains(f.status)) << f.folder;
        EXPECT_TRUE(Page().Tree()->isEnabled());
    }

    Page().OnFolderClicked("($Inbox)\\");
    ASSERT_TRUE(QSignalSpy(&Page(), &C2FenraFolderTreeView::listingFinished).wait(30000));
    QTableView *grid = Page().ItemList()->Grid();
    const QString subject = Page().ItemList()->GetCellText(2, CMailItemList::ColumnSubject);
    QSignalSpy shown(Page().Preview(), &CItemPreviewPane::previewShown);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(grid->model()->index(1, 0)).center());
    ASSERT_TRUE(shown.wait(30000));
    EXPECT_EQ(Page().Preview()->Kind(), CItemPreviewPane::KindMail);
    EXPECT_EQ(Page().Preview()->Subject(), subject);
    EXPECT_TRUE(Page().Preview()->RtfHost()->toPlainText().contains(subject));

    // Back returns to the list.
    QTest::mouseClick(Page().BackButton(), Qt::LeftButton);
    EXPECT_EQ(frame.MainView()->currentIndex(), 0);
}

TEST_F(FolderPageTest, AFileThatCannotBeReadIsToldAndLeavesAnEmptyTree)
{
    Preview(nsf + QStringLiteral(".gone"));
    ASSERT_EQ(boxes->Texts().size(), 1);
    EXPECT_FALSE(boxes->Texts()[0].isEmpty());
    EXPECT_TRUE(Folders().isEmpty());
    EXPECT_TRUE(Page().NextButton()->isVisible());
    EXPECT_FALSE(frame.WaitDialog()->isVisible());
}

TEST_F(FolderPageTest, StopAsksWhileTheListingIsHeldAndMigrateWaitsForIt)
{
    // The listing is held at its first test of the stop flag.
    frame.HoldWorkers();
    Preview(nsf, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.HeldWorkerCount() == 1; }, 30000));
    EXPECT_TRUE(Page().IsBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.WaitDialog()->isVisible(); }, 30000));
    EXPECT_FALSE(Page().NextButton()->isVisible());

    // Closing is refused and Migrate (Alt+E) does nothing meanwhile.
    ASSERT_TRUE(wizardtest::Activate(&frame));
    Press(Qt::Key_X);
    Press(Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(boxes->Texts(), QStringList{"Please stop the current saving process and then exit."});
    EXPECT_TRUE(dialogs.titles.isEmpty());
    boxes->Clear();

    // T presses the wait dialog's Stop; the question is asked while the listing is held.
    bool heldWhileAsking = false;
    boxes->answer = [&](const ferry::MessageBoxRequest &) {
        heldWhileAsking = frame.HeldWorkerCount() == 1;
        return ferry::MessageAnswer::Yes;
    };
    QSignalSpy finished(&Page(), &C2FenraFolderTreeView::listingFinished);
    Press(Qt::Key_T);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(heldWhileAsking);
    EXPECT_EQ(boxes->Texts(), QStringList{kStopQuestion});
    // The listing has seen the stop and cleared it.
    EXPECT_FALSE(frame.NotesStop().Poll());
    EXPECT_FALSE(Page().IsBusy());

    // Migrate without a ticked folder.
    boxes->Clear();
    Page().OnNext();
    EXPECT_EQ(boxes->Texts(), QStringList{"Please select folder(s) from the left pane to migrate."});
}

TEST_F(FolderPageTest, TheViewSwitchListsAgainOnItsWorkerAndIsRemembered)
{
    Preview(nsf);
    QSignalSpy finished(&Page(), &C2FenraFolderTreeView::listingFinished);
    QTest::mouseClick(Page().ShowViewsBox(), Qt::LeftButton, Qt::NoModifier, QPoint(6, Page().ShowViewsBox()->height() / 2));
    // The window keeps answering: the listing runs on its worker.
    EXPECT_TRUE(Page().IsBusy());
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(ferry::GetProfileInt(QStringLiteral("CDlgAdvancesETTINGS"), QStringLiteral("Check"), 0), 1);
    EXPECT_TRUE(Page().ShowViewsBox()->isChecked());
    EXPECT_EQ(Folders().size(), 3);

    // Space ticks the selected folder and the folders right below it, then unticks them.
    ASSERT_TRUE(wizardtest::Activate(&frame));
    Page().Tree()->setFocus();
    Page().Tree()->setCurrentItem(Page().Tree()->RootItem());
    Press(Qt::Key_Space);
    QStringList ticked;
    Page().Tree()->GetCheckedFolders(&ticked);
    EXPECT_EQ(ticked, (QStringList{"", "($Inbox)\\", "Projects\\", "Empty\\"}));
    Press(Qt::Key_Space);
    ticked.clear();
    Page().Tree()->GetCheckedFolders(&ticked);
    EXPECT_TRUE(ticked.isEmpty());
}

// A profile at the bound it is read with takes no more: the switch lists
// again as chosen and says why the choice is not kept for the next start;
// the profile is left as it was.
TEST_F(FolderPageTest, TheViewSwitchSaysWhyItsChoiceIsNotKeptInAProfileAtItsBound)
{
    Preview(nsf);
    const ferrytest::FullProfile profile;
    ASSERT_TRUE(profile.planted());
    boxes->Clear();
    QSignalSpy finished(&Page(), &C2FenraFolderTreeView::listingFinished);
    QTest::mouseClick(Page().ShowViewsBox(), Qt::LeftButton, Qt::NoModifier, QPoint(6, Page().ShowViewsBox()->height() / 2));
    ASSERT_TRUE(finished.wait(30000));
    const QByteArray added = "\n[CDlgAdvancesETTINGS]\nCheck=1\n";
    EXPECT_EQ(boxes->Texts(), QStringList{QStringLiteral("Show \"View Folders\" is used as chosen but could not be saved "
                                                         "for the next start: \"%1\" would hold %2 bytes, more than "
                                                         "the %3 bytes the profile may hold; it is left as it was.")
                                              .arg(profile.path())
                                              .arg(profile.bytes().size() + added.size())
                                              .arg(ferrytest::FullProfile::kBound)});
    EXPECT_TRUE(Page().ShowViewsBox()->isChecked());
    EXPECT_EQ(Folders().size(), 3);
    EXPECT_TRUE(profile.read() == profile.bytes()) << "the profile was changed";
}

TEST_F(FolderPageTest, TheSavingRunStartsOnlyOnceTheListingHasEnded)
{
    Preview(nsf, false);
    dialogs.Accept();  // the saving mode
    dialogs.Accept();  // the saved-files dialog
    frame.SetTargetKind(1);
    frame.SetMappedTargets({wizardtest::FreshFolder(QStringLiteral("folder-page-pst")) + QStringLiteral("M.pst")});
    frame.SetSaveFolders({QStringLiteral("Projects\\")});
    C3FenraSaveNsfToPst &saving = *frame.MainView()->SavingPage();
    QSignalSpy finished(&saving, &C3FenraSaveNsfToPst::runFinished);
    frame.GoToNextPage(1);
    EXPECT_FALSE(Page().IsBusy());
    EXPECT_TRUE(saving.IsRunning());
    // The folder page is idle again, and the wait dialog gone.
    EXPECT_TRUE(Page().Tree()->isEnabled());
    EXPECT_FALSE(frame.WaitDialog()->m_bShown.load());
    ASSERT_TRUE(finished.wait(30000));
}

TEST_F(FolderPageTest, APreviewAfterAStoppedItemListingShowsTheItem)
{
    const QString bodies = wizardtest::FreshFolder(QStringLiteral("folder-page-bodies")) + QStringLiteral("mail.nsf");
    QDir().mkpath(QFileInfo(bodies).absolutePath());
    {
        notesrt::DatabaseBuilder builder(bodies);
        QList<notesrt::EntrySpec> entries;
        for (int i = 1; i <= 3; ++i)
            entries << notesrt::EntrySpec::document(builder.addDocument(ferrytest::Doc(
                {ferrytest::TextItem("Subject", QStringLiteral("Mail %1").arg(i)),
                 ferrytest::TextItem("From", QStringLiteral("CN=Ann Lee/O=Acme")),
                 ferrytest::TextItem("Body", QStringLiteral("Body of mail %1").arg(i))})));
        builder.addViewFolder(QStringLiteral("($Inbox)"), true, entries);
        builder.finish();
    }
    HoldingProgress progress(frame);
    frame.SetWaitDialog(&progress);
    Preview(bodies);

    // The listing is held after two documents; T and Yes stop it there.
    progress.HoldAfter(2);
    QSignalSpy finished(&Page(), &C2FenraFolderTreeView::listingFinished);
    Page().OnFolderClicked(QStringLiteral("($Inbox)\\"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.HeldWorkerCount() == 1; }, 30000));
    boxes->answer = [](const ferry::MessageBoxRequest &) { return ferry::MessageAnswer::Yes; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.WaitDialog()->m_bShown.load(); }, 30000));
    ASSERT_TRUE(wizardtest::Activate(&frame));
    Press(Qt::Key_T);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(boxes->Texts(), QStringList{kStopQuestion});
    ASSERT_EQ(Page().ItemList()->GetDataRowCount(), 2);

    // A row's preview shows its mail, not the text of a refused preview.
    QTableView *grid = Page().ItemList()->Grid();
    QSignalSpy previewed(Page().Preview(), &CItemPreviewPane::previewShown);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(grid->model()->index(1, 0)).center());
    ASSERT_TRUE(previewed.wait(30000));
    const QString subject = Page().Preview()->Subject();
    ASSERT_TRUE(subject.startsWith(QStringLiteral("Mail "))) << subject.toStdString();
    const QString shown = Page().Preview()->RtfHost()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Body of mail ") + subject.mid(5))) << shown.toStdString();
    frame.SetWaitDialog(frame.WaitDialog());
}

TEST_F(FolderPageTest, APreviewIsBuiltOnAWorkerAndARowClickedMeanwhileIsPreviewedNext)
{
    Preview(nsf);
    QSignalSpy finished(&Page(), &C2FenraFolderTreeView::listingFinished);
    Page().OnFolderClicked(QStringLiteral("($Inbox)\\"));
    ASSERT_TRUE(finished.wait(30000));
    QTableView *grid = Page().ItemList()->Grid();
    const auto click = [grid](int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualRect(grid->model()->index(row, 0)).center());
    };
    QSignalSpy shown(Page().Preview(), &CItemPreviewPane::previewShown);
    click(0);
    // The click has returned while the preview is built: the window answers, the
    // status shows meanwhile, and Migrate waits.
    EXPECT_TRUE(Page().IsBusy());
    EXPECT_TRUE(Page().Preview()->RtfHost()->toPlainText().contains(QStringLiteral("Please wait while generating preview")));
    // The second row, clicked meanwhile, is the one shown.
    click(1);
    ASSERT_TRUE(shown.wait(30000));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_FALSE(Page().IsBusy());
    const QString second = Page().ItemList()->GetCellText(2, CMailItemList::ColumnSubject);
    EXPECT_EQ(Page().Preview()->Subject(), second);
    EXPECT_TRUE(Page().Preview()->RtfHost()->toPlainText().contains(second));

    // A folder clicked while a preview is built stops it and lists the folder.
    click(0);
    Page().OnFolderClicked(QStringLiteral("Projects\\"));
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(Page().ItemList()->GetDataRowCount(), 1);
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(FolderPageTest, APreviewShowsTheHeaderOfTheRowClickedAlsoWhenTheListIsSortedMeanwhile)
{
    const QString large = WriteLargeBodyDatabase();
    Preview(large);
    ListFolder(QStringLiteral("($Inbox)\\"));
    QuestionAnswerer answerer;
    // The preview of "Mail 1" is held at its start while the list is sorted by
    // subject, last first: its row now shows "Mail 2".
    frame.HoldWorkers();
    QSignalSpy shown(Page().Preview(), &CItemPreviewPane::previewShown);
    ClickRow(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.HeldWorkerCount() == 1; }, 30000));
    QHeaderView *header = Page().ItemList()->Grid()->horizontalHeader();
    for (int click = 0; click < 2; ++click)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(CMailItemList::ColumnSubject) + 10, header->height() / 2));
    ASSERT_EQ(Page().ItemList()->GetCellText(1, CMailItemList::ColumnSubject), QStringLiteral("Mail 2"));
    frame.ReleaseWorkers();
    ASSERT_TRUE(shown.wait(30000));
    EXPECT_EQ(Page().Preview()->Subject(), QStringLiteral("Mail 1"));
    EXPECT_EQ(Page().Preview()->Sender(), Page().ItemList()->GetCellText(2, CMailItemList::ColumnFrom));
    EXPECT_EQ(Page().Preview()->Date(), Page().ItemList()->GetCellText(2, CMailItemList::ColumnDate));
    EXPECT_TRUE(Page().Preview()->RtfHost()->toPlainText().contains(QStringLiteral("Subject:Mail 1")));
    EXPECT_EQ(answerer.shown, 1);
    // What the pane shows, it has read: no file of the preview stays behind.
    EXPECT_EQ(PreviewFilesLeft(), QStringList());
}

TEST_F(FolderPageTest, LeavingALargePreviewStopsItAsksNothingAndLeavesNoFile)
{
    const QString large = WriteLargeBodyDatabase();
    QuestionAnswerer answerer;
    boxes->answer = [](const ferry::MessageBoxRequest &) { return ferry::MessageAnswer::Yes; };
    const LeavingWay ways[] = {
        FolderClickWay(),
        {"the view switch", [&] { Page().ShowViewsBox()->click(); },
         [&] { return QTest::qWaitFor([&] { return !Page().IsBusy(); }, 30000) && Page().Tree()->isEnabled(); }},
        {"Migrate", [&] { Page().OnNext(); },
         [&] { return boxes->Texts().contains(QStringLiteral("Please select folder(s) from the left pane to migrate.")); }},
        BackWay(),
    };
    for (const PreviewPoint point : {PreviewPoint::AtTheQuestion, PreviewPoint::InTheConversion}) {
        for (const auto &way : ways) {
            SCOPED_TRACE(way.name);
            SCOPED_TRACE(point == PreviewPoint::AtTheQuestion ? "at the question" : "in the conversion");
            if (frame.MainView()->currentIndex() != 1)
                Preview(large);
            ListFolder(QStringLiteral("($Inbox)\\"));
            boxes->Clear();
            StartLargePreview(point);
            const int questions = answerer.shown;
            way.leave();
            // The page has let the worker go; once it ends, it has asked
            // nothing more and has taken its files with it.
            EXPECT_FALSE(Page().IsPreviewing());
            if (point == PreviewPoint::InTheConversion)
                conversionGate.release();
            ASSERT_NO_FATAL_FAILURE(WaitForLeftPreviews());
            EXPECT_TRUE(gateOpenedInTime);
            EXPECT_TRUE(way.left());
            EXPECT_EQ(answerer.shown, questions);
            EXPECT_EQ(PreviewFilesLeft(), QStringList());
            frame.WhenBodyExported(nullptr);
            if (Page().ShowViewsBox()->isChecked())
                Page().ShowViewsBox()->click();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !Page().IsBusy(); }, ferrytest::kHangLimitMs));
        }
    }
}

TEST_F(FolderPageTest, ExitDuringALargePreviewStopsItBeforeTheWorkFolderGoes)
{
    const QString large = WriteLargeBodyDatabase();
    QuestionAnswerer answerer;
    Preview(large);
    ListFolder(QStringLiteral("($Inbox)\\"));
    // The body is being converted when the user closes the window; the
    // conversion goes on once the window has gone.
    StartLargePreview(PreviewPoint::InTheConversion);
    const int questions = answerer.shown;
    boxes->answer = [](const ferry::MessageBoxRequest &) { return ferry::MessageAnswer::Yes; };
    const WhenHidden hidden(frame, [this] { conversionGate.release(); });
    frame.close();
    EXPECT_FALSE(frame.isVisible());
    EXPECT_FALSE(Page().IsPreviewing());
    EXPECT_EQ(answerer.shown, questions);
    EXPECT_EQ(PreviewFilesLeft(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(workFolder)) << QDir(workFolder).entryList().join(u' ').toStdString();
}

// The window never waits for a preview's worker: held in a call of the body's
// conversion that cannot be stopped, the worker is left by a folder click, Back
// or closing, which return (closing hides the window first) while it is still
// held; once it goes on, it ends by itself and takes its files with it.
TEST_F(FolderPageTest, LeavingALargePreviewReturnsWhileItsWorkerIsStillConverting)
{
    const QString large = WriteLargeBodyDatabase();
    QuestionAnswerer answerer;
    boxes->answer = [](const ferry::MessageBoxRequest &) { return ferry::MessageAnswer::Yes; };
    const LeavingWay ways[] = {
        FolderClickWay(),
        BackWay(),
        // Last: the window is closed for good.
        {"closing", [&] { frame.close(); }, [&] { return !frame.isVisible() && !QFileInfo::exists(workFolder); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        if (frame.MainView()->currentIndex() != 1)
            Preview(large);
        ListFolder(QStringLiteral("($Inbox)\\"));
        StartLargePreview(PreviewPoint::InTheConversion);
        const int questions = answerer.shown;
        // Closing may wait for the worker once the window has gone: the gate
        // opens then.
        bool heldWhenHidden = false;
        const WhenHidden hidden(frame, [&] {
            heldWhenHidden = heldInTheConversion;
            conversionGate.release();
        });
        way.leave();
        if (frame.isVisible()) {
            EXPECT_TRUE(heldInTheConversion) << "the window waited for the worker";
            EXPECT_FALSE(Page().IsPreviewing());
            conversionGate.release();
        } else {
            EXPECT_TRUE(heldWhenHidden) << "the window waited for the worker before it went";
        }
        ASSERT_NO_FATAL_FAILURE(WaitForLeftPreviews());
        EXPECT_TRUE(gateOpenedInTime);
        EXPECT_TRUE(way.left());
        EXPECT_EQ(answerer.shown, questions);
        EXPECT_EQ(PreviewFilesLeft(), QStringList());
        frame.WhenBodyExported(nullptr);
    }
}

TEST_F(FolderPageTest, ExitBeforeALargePreviewAsksItsQuestionAsksNothing)
{
    const QString large = WriteLargeBodyDatabase();
    QuestionAnswerer answerer;
    Preview(large);
    ListFolder(QStringLiteral("($Inbox)\\"));
    StartLargePreview(PreviewPoint::AtTheQuestion);
    boxes->answer = [](const ferry::MessageBoxRequest &) { return ferry::MessageAnswer::Yes; };
    frame.close();
    EXPECT_FALSE(frame.isVisible());
    EXPECT_FALSE(Page().IsPreviewing());
    EXPECT_EQ(answerer.shown, 0);
    EXPECT_FALSE(QFileInfo::exists(workFolder)) << QDir(workFolder).entryList().join(u' ').toStdString();
}

TEST_F(FolderPageTest, AfterAListingTheFocusIsBackWhereItWas)
{
    Preview(nsf);
    ASSERT_TRUE(wizardtest::Activate(&frame));
    CFolderTreeCtrl *tree = Page().Tree();
    // The page's first listing leaves the focus on the tree.
    EXPECT_EQ(QApplication::focusWidget(), tree);

    // A click on a folder lists its items; Space then ticks that folder and
    // nothing else happens (no Migrate dialogs).
    QTreeWidgetItem *inbox = tree->RootItem()->child(0);
    const QRect rect = tree->visualItemRect(inbox);
    QSignalSpy finished(&Page(), &C2FenraFolderTreeView::listingFinished);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.right() - 2, rect.center().y()));
    ASSERT_TRUE(finished.wait(30000));
    ASSERT_EQ(Page().SelectedFolder(), QStringLiteral("($Inbox)\\"));
    // The window is active again once the wait dialog has gone.
    ASSERT_TRUE(wizardtest::Activate(&frame));
    EXPECT_EQ(QApplication::focusWidget(), tree);
    Press(Qt::Key_Space);
    QStringList ticked;
    tree->GetCheckedFolders(&ticked);
    EXPECT_EQ(ticked, QStringList{"($Inbox)\\"});
    EXPECT_TRUE(dialogs.titles.isEmpty());
    // Down moves inside the tree.
    Press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), tree);
    EXPECT_EQ(tree->currentItem(), tree->RootItem()->child(1));

    // The view switch lists the folders again; the focus goes back to the switch.
    finished.clear();
    QTest::mouseClick(Page().ShowViewsBox(), Qt::LeftButton, Qt::NoModifier, QPoint(6, Page().ShowViewsBox()->height() / 2));
    ASSERT_TRUE(finished.wait(30000));
    ASSERT_TRUE(wizardtest::Activate(&frame));
    EXPECT_EQ(QApplication::focusWidget(), Page().ShowViewsBox());
}

namespace {

// What of the preview pane is cut off: its controls, the header's rows, and the
// attachment strip's row; and the body must start below them.
QStringList PreviewPaneFaults(const CItemPreviewPane &pane)
{
    QStringList faults = layouttest::LayoutFaults(&pane);
    QFont bold = pane.font();
    bold.setBold(true);
    const CItemPreviewPane::HeaderPlaces header = pane.HeaderLayout();
    const struct {
        const char *name;
        QRect place;
        QFont font;
        QString text;
    } rows[] = {{"subject", header.subject, bold, QString()},
                {"sender", header.sender, bold, QString()},
                {"date", header.date, pane.font(), pane.Date()}};
    for (const auto &row : rows) {
        const QFontMetrics metrics(row.font);
        if (metrics.height() > row.place.height() || metrics.horizontalAdvance(row.text) > row.place.width())
            faults << QStringLiteral("the %1 row is too small").arg(QLatin1String(row.name));
        if (row.place.bottom() >= header.height - 2)
            faults << QStringLiteral("the %1 row reaches the header's rule").arg(QLatin1String(row.name));
    }
    if (header.sender.intersects(header.date) || header.subject.intersects(header.sender))
        faults << QStringLiteral("the header's rows overlap");
    int bodyTop = header.height;
    if (pane.HasAttachments()) {
        const QListWidget *strip = pane.AttachmentList();
        if (strip->geometry().top() < header.height)
            faults << QStringLiteral("the attachment strip covers the header");
        for (int i = 0; i < strip->count(); ++i)
            if (strip->visualItemRect(strip->item(i)).height() > strip->viewport()->height())
                faults << QStringLiteral("the attachment strip cuts its row");
        bodyTop = strip->geometry().bottom() + 1;
    }
    if (pane.RtfHost()->geometry().top() < bodyTop)
        faults << QStringLiteral("the body covers the header");
    return faults;
}

} // namespace

TEST(FolderPageLayout, NothingOverlapsOrIsCutOffFromTheMinimumSizeUpInEveryTestFont)
{
    const auto boxes = std::make_shared<AnsweringBoxes>();
    ferry::MessageBoxService::setInstance(boxes);
    const QString nsf = wizardtest::FreshFolder(QStringLiteral("folder-page-layout")) + QStringLiteral("mail.nsf");
    wizardtest::WriteMailDatabase(nsf, {{"($Inbox)", 2}});
    for (const layouttest::TestFont &font : layouttest::TestFonts()) {
        SCOPED_TRACE(font.name.toStdString());
        const layouttest::ScopedApplicationFont applied(font.font);
        CMainFrame frame;
        ASSERT_TRUE(frame.OnCreate());
        frame.show();
        ASSERT_TRUE(wizardtest::Activate(&frame));
        C2FenraFolderTreeView &page = *frame.MainView()->FolderPage();
        frame.SetSourceMode(1);
        frame.SetSourcePath(nsf);
        QSignalSpy finished(&page, &C2FenraFolderTreeView::listingFinished);
        frame.GoToNextPage(0);
        ASSERT_TRUE(finished.wait(30000));
        page.OnFolderClicked(QStringLiteral("($Inbox)\\"));
        ASSERT_TRUE(finished.wait(30000));
        QTableView *grid = page.ItemList()->Grid();
        QSignalSpy shown(page.Preview(), &CItemPreviewPane::previewShown);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualRect(grid->model()->index(0, 0)).center());
        ASSERT_TRUE(shown.wait(30000));
        // A long row of attachments, which the strip scrolls sideways.
        QStringList names, sizes;
        for (int i = 0; i < 30; ++i) {
            names << QStringLiteral("attachment %1.pdf").arg(i);
            sizes << QStringLiteral("%1 KB").arg(i);
        }
        page.Preview()->ShowPreview(QStringLiteral("Body"), names, sizes, 0);
        page.Preview()->SetDate(QStringLiteral("12/31/2021 11:59:59 PM"));
        for (const QSize size : {frame.minimumSize(), QSize(1200, 760)}) {
            SCOPED_TRACE(size.width());
            frame.resize(size);
            QApplication::processEvents();
            ASSERT_EQ(frame.size(), size);
            EXPECT_EQ(wizardtest::PageLayoutFaults(page), QStringList());
            EXPECT_EQ(layouttest::LayoutFaults(page.ItemList()), QStringList());
            EXPECT_EQ(layouttest::LayoutFaults(page.Tree()->parentWidget()), QStringList());
            EXPECT_EQ(PreviewPaneFaults(*page.Preview()), QStringList());
        }
    }
    ferry::MessageBoxService::setInstance(nullptr);
}
