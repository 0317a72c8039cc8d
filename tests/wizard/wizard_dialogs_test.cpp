// The saving mode dialog and the wait dialog; the layout of every dialog of the
// wizard window in the test fonts.

#include "layout_faults.h"
#include "qt_printers.h"
#include "wizard/about_dialog.h"
#include "wizard/controls/preview_size_warning_dlg.h"
#include "wizard/help_window.h"
#include "wizard/main_frame.h"
#include "wizard/saved_location_dialog.h"
#include "wizard/saving_mode_dialog.h"
#include "wizard/wait_dialog.h"
#include "wizard_test_util.h"
#include "hang_limit.h"

#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

// Tracing the cases: untouched gives mode 3 and unread 1. Text gives mode 1. Text then low quality
// gives 2, so the last click wins. Mark read sets unread to 0 and leaves mode 3. In every case
// exactly one of the three format buttons ends up checked.
TEST(SavingModeDialog, TheClickedFormatAndReadMarkAreTheResult)
{
    const struct {
        const char *name;
        std::function<void(CSavingModeDlg &)> clicks;
        int mode;
        int unread;
    } cases[] = {
        {"untouched", [](CSavingModeDlg &) {}, 3, 1},
        {"text", [](CSavingModeDlg &d) { wizardtest::ClickRadio(d.TextButton()); }, 1, 1},
        {"text then low quality",
         [](CSavingModeDlg &d) {
             wizardtest::ClickRadio(d.TextButton());
             wizardtest::ClickRadio(d.RtfLowButton());
         },
         2, 1},
        {"read", [](CSavingModeDlg &d) { wizardtest::ClickRadio(d.MarkReadButton()); }, 3, 0},
    };
    for (const auto &c : cases) {
        CSavingModeDlg dialog;
        dialog.show();
        c.clicks(dialog);
        // Neither Enter nor Esc ends the dialog.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible()) << c.name;
        // Only the ok button ends the dialog, and it ends it as Accepted.
        QTest::mouseClick(dialog.findChild<QPushButton *>("ok"), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(dialog.GetSavingMode(), c.mode) << c.name;
        EXPECT_EQ(dialog.GetMarkUnread(), c.unread) << c.name;
        EXPECT_EQ(int(dialog.TextButton()->isChecked()) + dialog.RtfLowButton()->isChecked()
                      + dialog.RtfBestButton()->isChecked(),
                  1)
            << c.name;
    }
}

class WaitDialogTest : public ::testing::Test
{
protected:
    WaitDialogTest() { ferry::MessageBoxService::setInstance(boxes); }
    ~WaitDialogTest() override { ferry::MessageBoxService::setInstance(nullptr); }
    void SetUp() override { ASSERT_TRUE(frame.OnCreate()); }

    CWaitProgressDlg &Dialog() const { return *frame.WaitDialog(); }
    // Runs the call on a worker thread and waits for it.
    void FromWorker(const std::function<void()> &call)
    {
        QThread *worker = QThread::create(call);
        worker->start();
        worker->wait();
        delete worker;
    }

    std::shared_ptr<wizardtest::AnsweringBoxes> boxes = std::make_shared<wizardtest::AnsweringBoxes>();
    CMainFrame frame;
};

TEST_F(WaitDialogTest, ShownAndHiddenFromAWorkerWithItsTextsAndProgress)
{
    FromWorker([&] {
        frame.ShowWaitDialog(QStringLiteral("Please wait while enumerating folders"));
        // A second show while shown leaves the counter at 1. The dialog shows its own fixed text
        // and title, not the text passed in.
        frame.ShowWaitDialog(QStringLiteral("Please wait while enumerating folders"));
    });
    EXPECT_EQ(frame.m_bWaitShown.load(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dialog().isVisible(); }, ferrytest::kHangLimitMs));
    EXPECT_EQ(Dialog().Text(), "Please wait...");
    EXPECT_EQ(Dialog().windowTitle(), "Please wait while current process finishes");
    EXPECT_EQ(Dialog().ProgressBar()->value(), 0);

    FromWorker([&] {
        // With 3 folders, 12 mails and last folder ($Inbox), these values appear in the text
        // checked at 433.
        Dialog().ShowScanStatus(3, 12, QStringLiteral("($Inbox)"));
        Dialog().GetProgressCtrl()->SetPos(40);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dialog().ProgressBar()->value() == 40; }, ferrytest::kHangLimitMs));
    EXPECT_EQ(Dialog().Text(), "Please wait, the file is being scanned for emails and other items ...\r\n\r\nTotal "
                               "Folder Found     :3  Total Email Found    :12\r\nLast Folder Found     :($Inbox)");

    // Enter, Esc and a close leave it open; closing the program is refused meanwhile.
    QTest::keyClick(&Dialog(), Qt::Key_Escape);
    QTest::keyClick(&Dialog(), Qt::Key_Return);
    Dialog().close();
    EXPECT_TRUE(Dialog().isVisible());
    // OnClose returns false while the wait dialog is up.
    EXPECT_FALSE(frame.OnClose());

    // Stop goes to the frame.
    QSignalSpy stop(&Dialog(), &CWaitProgressDlg::stopClicked);
    QTest::mouseClick(Dialog().StopButton(), Qt::LeftButton);
    EXPECT_EQ(stop.count(), 1);

    // Hiding twice brings the counter to 0, not below. Hiding also sets the bar to 100 and
    // restores the plain text.
    FromWorker([&] {
        frame.HideWaitDialog();
        frame.HideWaitDialog();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Dialog().isVisible(); }, ferrytest::kHangLimitMs));
    EXPECT_EQ(Dialog().ProgressBar()->value(), 100);
    EXPECT_EQ(frame.m_bWaitShown.load(), 0);
    EXPECT_EQ(Dialog().Text(), "Please wait...");
}

TEST_F(WaitDialogTest, ShownOtherThanByTheFrameItGoesAgain)
{
    // A show that the frame's counter did not record, still 0 here, ends with the dialog hiding
    // itself.
    Dialog().show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Dialog().isVisible(); }, ferrytest::kHangLimitMs));
    EXPECT_EQ(frame.m_bWaitShown.load(), 0);
}

TEST(WizardDialogsLayout, NothingOverlapsOrIsCutOffInEveryTestFont)
{
    const struct {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> make;
    } dialogs[] = {
        {"saving mode", [] { return std::make_unique<CSavingModeDlg>(); }},
        {"saved files",
         [] {
             auto dialog = std::make_unique<CSavedLocationDlg>();
             // A long folder path and status text test how the dialog wraps them.
             dialog->SetTexts(QStringLiteral("/home/ann/Documents/Outlook files of the migration of the mail of 2021/"),
                              QStringLiteral("Saving Complete with exceptions"));
             return dialog;
         }},
        {"about", [] { return std::make_unique<CAboutDlg>(); }},
        {"large preview", [] { return std::make_unique<CPreviewSizeWarningDlg>(); }},
        {"help", [] { return std::make_unique<CHelpWindow>(QStringLiteral(FERRY_BIN_FOLDER "help/")); }},
        {"wait",
         [] {
             auto dialog = std::make_unique<CWaitProgressDlg>();
             // m_bShown is set before show().
             dialog->m_bShown = 1;
             return dialog;
         }},
    };
    for (const layouttest::TestFont &font : layouttest::TestFonts()) {
        SCOPED_TRACE(font.name.toStdString());
        const layouttest::ScopedApplicationFont applied(font.font);
        for (const auto &d : dialogs) {
            SCOPED_TRACE(d.name);
            const std::unique_ptr<QWidget> dialog = d.make();
            dialog->show();
            QApplication::processEvents();
            // A five-digit mail count and a long nested folder name give the wait text its widest
            // lines.
            if (auto *wait = qobject_cast<CWaitProgressDlg *>(dialog.get()))
                wait->ShowScanStatus(12, 34567, QStringLiteral("Projects\\2021\\Quarterly reports and plans"));
            // Each dialog is checked first at the size it opens with, then at its minimum size.
            // Only the minimum size is set, so the order matters.
            for (const bool smallest : {false, true}) {
                SCOPED_TRACE(smallest ? "smallest" : "as opened");
                if (smallest)
                    dialog->resize(dialog->minimumSize());
                QApplication::processEvents();
                EXPECT_EQ(layouttest::LayoutFaults(dialog.get()), QStringList());
                // The wait dialog's painted text.
                if (const auto *text = dialog->findChild<CWaitTextStatic *>()) {
                    // The height the shown text needs, when wrapped at the width of its rectangle,
                    // must not exceed that rectangle's height.
                    const int needed =
                        layouttest::WrappedTextHeight(text->font(), text->ShownText(), text->TextRect().width());
                    EXPECT_LE(needed, text->TextRect().height()) << text->Text().toStdString();
                }
            }
        }
    }
}
