// The folder selection page: the folder listing with its wait dialog and Stop,
// the item listing, the preview, the view-folder switch and the refusals.

#include "platform/settings/profile_settings.h"
#include "wizard/controls/folder_tree_ctrl.h"
#include "wizard/controls/item_preview_pane.h"
#include "wizard/controls/mail_item_list.h"
#include "wizard/controls/rtf_preview_dlg.h"
#include "wizard/folder_page.h"
#include "wizard/main_frame.h"
#include "wizard/main_view.h"
#include "wizard/saving_page.h"
#include "wizard/source_page.h"
#include "wizard/wait_dialog.h"
#include "wizard_test_util.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using wizardtest::AnsweringBoxes;

namespace {

const QString kStopQuestion = QStringLiteral("Are you sure, you want to stop current process ?");

class FolderPageTest : public ::testing::Test
{
protected:
    FolderPageTest() { ferry::MessageBoxService::setInstance(boxes); }
    ~FolderPageTest() override
    {
        // A test that held the workers lets them go before the page waits for them.
        frame.ReleaseWorkers();
        ferry::MessageBoxService::setInstance(nullptr);
    }
    void SetUp() override
    {
        ferry::WriteProfileInt(QStringLiteral("CDlgAdvancesETTINGS"), QStringLiteral("Check"), 0);
        ASSERT_TRUE(frame.OnCreate());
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
    CMainFrame frame;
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
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(grid->model()->index(1, 0)).center());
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
    // The stop stays asked for after the listing ended.
    EXPECT_TRUE(frame.IsStopRequested());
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
