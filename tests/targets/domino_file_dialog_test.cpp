// The Domino file selection over the test site's servers.
#include "dialog_test_support.h"
#include "hang_limit.h"

#include "../notes/test_site.h"
#include "targets/domino_file_dialog.h"
#include "wizard/main_frame_core.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "wizard/controls/list_ctrl_ex1.h"
#include "wizard/controls/symbol_edit.h"

#include <gtest/gtest.h>

namespace {

using ferry::MessageAnswer;

// The main frame with its Notes session started, as the main window starts it.
class NotesFrame : public CMainFrameCore
{
public:
    // The session starts in the constructor, so a dialog built on this frame can list servers at
    // once. NotesStop exposes the gate that the tests hold to keep a listing blocked.
    NotesFrame() { m_notesSource.InitNotes(); }
    StopGate &NotesStop() { return m_notesSource.Stop(); }
};

// Collects one column of the top-level rows from firstRow on. The tests pass 1 for the file list,
// whose first row is no file: after an empty listing it still holds a row count of 1.
QStringList rowTexts(const QTreeWidget *list, int column, int firstRow = 0)
{
    QStringList texts;
    for (int row = firstRow; row < list->topLevelItemCount(); ++row)
        texts.append(list->topLevelItem(row)->text(column));
    return texts;
}

// The test site, made before the frame starts its Notes session.
struct DominoSite {
    // The site is made in a constructor so that, as a member, it can be ordered ahead of the
    // frame.
    DominoSite() { MakeTestSite(QStringLiteral("domino-dialog")); }
};

class DominoFileDialog : public ::testing::Test
{
protected:
    void SetUp() override { dialog.show(); }

    void clickServer(const QString &name)
    {
        // The name must match exactly one row. itemClicked is emitted by hand because
        // setCurrentItem alone does not emit it.
        const QList<QTreeWidgetItem *> found = dialog.m_servers->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        dialog.m_servers->setCurrentItem(found[0]);
        Q_EMIT dialog.m_servers->itemClicked(found[0], 0);
    }
    void searchServers()
    {
        // The search asks first, so a Yes is queued before the click. The wait that follows is
        // bounded by the hang limit.
        boxes.answer(MessageAnswer::Yes);
        dialog.m_searchServer->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsSearching(), ferrytest::kHangLimitMs);
    }

    // Members are built in declaration order: the site before the frame starts its session, the
    // boxes before any dialog can ask, and the frame before the dialog that refers to it.
    DominoSite site;
    ScriptedBoxes boxes;
    NotesFrame frame;
    CDominoFileSelectionDlg dialog{frame};
};

TEST_F(DominoFileDialog, AddServerChecksTheName)
{
    // The empty name, the name with a slash and the name with a space are refused. The accepted
    // name is stored upper-case, so the next name, differing only in case, counts as a duplicate.
    const std::pair<QString, QString> steps[] = {
        {"", "Please enter IP address/ Server Name."},
        {"Mail01/Acme", "Please enter valid name"},
        {"mail 01", "Please enter valid name"},
        {"mail01", ""},
        {"Mail01", "MAIL01 already exists in the list."},
    };
    for (const auto &[name, message] : steps) {
        // An accepted name must show no box at all, so the box count is compared before and after.
        const qsizetype before = boxes.shown().size();
        dialog.m_serverName->setText(name);
        dialog.m_addServer->click();
        if (message.isEmpty())
            EXPECT_EQ(boxes.shown().size(), before) << name.toStdString();
        else
            EXPECT_EQ(boxes.texts().last(), message);
    }
    EXPECT_EQ(rowTexts(dialog.m_servers, 0), QStringList{"MAIL01"});
}

TEST_F(DominoFileDialog, SearchAsksFirstAndAddsOnlyNewServers)
{
    // Answering No to the question leaves nothing searched and the button enabled.
    boxes.answer(MessageAnswer::No);
    dialog.m_searchServer->click();
    EXPECT_FALSE(dialog.IsSearching());
    EXPECT_TRUE(dialog.m_searchServer->isEnabled());
    EXPECT_EQ(dialog.m_servers->topLevelItemCount(), 0);

    dialog.m_serverName->setText("other");
    dialog.m_addServer->click();
    searchServers();
    // Rows end up in name order, with the hand-added server after the found ones. The second
    // search adds nothing, and the three boxes are one No and two Yes questions.
    EXPECT_EQ(rowTexts(dialog.m_servers, 0), QStringList({"CN=EMPTY/O=ACME", "CN=MAIL01/O=ACME", "OTHER"}));
    searchServers();
    EXPECT_EQ(dialog.m_servers->topLevelItemCount(), 3);
    EXPECT_TRUE(dialog.m_addServer->isVisible());
    EXPECT_FALSE(dialog.m_stop->isVisible());
    EXPECT_EQ(boxes.texts().size(), 3); // the three questions
}

TEST_F(DominoFileDialog, FilesOfAServerAreTickedFilteredAndAdded)
{
    searchServers();
    QSignalSpy added(&dialog, &CDominoFileSelectionDlg::filesAdded);
    dialog.m_add->click();
    EXPECT_EQ(boxes.texts().last(), "There are no NSF file(s) in the list.");

    clickServer("CN=MAIL01/O=ACME");
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsSearching(), ferrytest::kHangLimitMs);
    EXPECT_EQ(rowTexts(dialog.m_files, 1, 1), QStringList({"mail\\a.nsf", "mail\\b.nsf"}));
    dialog.m_add->click();
    EXPECT_EQ(boxes.texts().last(), "Please select NSF file(s) from the list.");

    // The first file is ticked, then a case-insensitive filter hides it. The second file is ticked
    // and two Adds follow. The hidden tick is kept, so the first signal carries both paths.
    dialog.m_files->topLevelItem(1)->setCheckState(0, Qt::Checked);
    dialog.m_search->setText("B.N");
    EXPECT_EQ(rowTexts(dialog.m_files, 1, 1), QStringList{"mail\\b.nsf"});
    dialog.m_files->topLevelItem(1)->setCheckState(0, Qt::Checked);
    dialog.m_add->click();
    dialog.m_add->click();
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added[0][0].toString(), "CN=MAIL01/O=ACME");
    EXPECT_EQ(added[0][1].toStringList(), QStringList({"mail\\a.nsf", "mail\\b.nsf"}));
    EXPECT_TRUE(boxes.texts().last().startsWith("Selected file(s) are added, If you want to select file(s) from "
                                                "other Domino Server"));

    dialog.m_search->clear();
    // With the filter cleared and everything unticked, Add has nothing to take again.
    dialog.m_unselectAll->click();
    dialog.m_add->click();
    EXPECT_EQ(boxes.texts().last(), "Please select NSF file(s) from the list.");

    clickServer("CN=EMPTY/O=ACME");
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsSearching(), ferrytest::kHangLimitMs);
    EXPECT_EQ(boxes.texts().last(), "No file found in selected server");
    EXPECT_EQ(dialog.m_files->topLevelItemCount(), 1);
}

TEST_F(DominoFileDialog, ClosingWaitsAndStopEndsTheListingEarly)
{
    searchServers();
    // Holding the gate blocks the listing inside the session. A waiting count of 1 confirms the
    // worker reached the gate before the close is tried.
    frame.NotesStop().Hold();
    clickServer("CN=MAIL01/O=ACME");
    QTRY_COMPARE_WITH_TIMEOUT(frame.NotesStop().WaitingCount(), 1, ferrytest::kHangLimitMs);

    QCloseEvent close;
    QApplication::sendEvent(&dialog, &close);
    // A close during a search is refused with a message. Finish stays disabled, while Cancel stays
    // usable.
    EXPECT_FALSE(close.isAccepted());
    EXPECT_EQ(boxes.texts().last(), "Please wait while searching finish");
    EXPECT_FALSE(dialog.m_finish->isEnabled());
    EXPECT_TRUE(dialog.m_cancel->isEnabled());

    boxes.answer(MessageAnswer::Yes);
    dialog.m_stop->click();
    EXPECT_EQ(boxes.texts().last(), "Are you sure you want to stop current process ?");
    // After the confirmed Stop, releasing the gate lets the listing return early with no files.
    // Poll is false again, so a new listing starts unstopped.
    frame.NotesStop().Release();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsSearching(), ferrytest::kHangLimitMs);
    EXPECT_EQ(dialog.m_files->topLevelItemCount(), 1);
    EXPECT_FALSE(frame.NotesStop().Poll());
    EXPECT_TRUE(dialog.m_finish->isEnabled());
}

TEST(DominoFileDialogModes, SmartCloudTexts)
{
    NotesFrame frame;
    CDominoFileSelectionDlg dialog(frame);
    // Mode 1 only changes the window and group texts; no search is started.
    dialog.SetSmartCloudMode(1);
    EXPECT_EQ(dialog.windowTitle(), "SmartCloud Notes/Verse File Selection");
    EXPECT_EQ(dialog.m_fileGroup->title(),
              "Select the nsf files belonging to the selected SmartCloud Notes/Verse and click Add button");
}

} // namespace
