// The source page as a user drives it: adding local and Domino files, removing,
// previewing, and its keys.

#include "wizard/main_frame.h"
#include "wizard/main_view.h"
#include "wizard/source_page.h"
#include "page_layout_faults.h"
#include "wizard_test_util.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using wizardtest::AnsweringBoxes;

namespace {

// Members are built before the constructor body runs, so frame already exists when the answering
// boxes are installed, but OnCreate in SetUp comes later. The destructor body clears the service
// while frame is still alive, because members are destroyed only afterwards and in reverse order.
class SourcePageTest : public ::testing::Test
{
protected:
    SourcePageTest() { ferry::MessageBoxService::setInstance(boxes); }
    ~SourcePageTest() override { ferry::MessageBoxService::setInstance(nullptr); }
    void SetUp() override
    {
        ASSERT_TRUE(frame.OnCreate());
        frame.resize(1200, 700);
        frame.show();
        ASSERT_TRUE(wizardtest::Activate(&frame));
    }

    C1FenraWelcomeView &Page() const { return *frame.MainView()->SourcePage(); }
    // Returns the text of one column for every top-level row, in list order. Column 1 holds the
    // server for Domino rows, as the test at 221 checks.
    QStringList Rows(int column = 0) const
    {
        QStringList rows;
        for (int i = 0; i < Page().SourceList()->topLevelItemCount(); ++i)
            rows << Page().SourceList()->topLevelItem(i)->text(column);
        return rows;
    }
    // Queues the answer for the next file dialog, then lets the page ask for it. An empty list
    // adds nothing but still counts as a request, which is why fileRequests has three entries at
    // 214.
    void AddFiles(const QStringList &chosen)
    {
        dialogs.files.push_back(chosen);
        Page().OnAddFiles();
    }
    // The last row becomes current with NoUpdate, so making it current does not change the
    // selection just made. An empty list leaves nothing selected and the current item unchanged.
    void Select(const QList<int> &rows)
    {
        Page().SourceList()->clearSelection();
        for (int row : rows)
            Page().SourceList()->topLevelItem(row)->setSelected(true);
        if (!rows.isEmpty())
            Page().SourceList()->setCurrentItem(Page().SourceList()->topLevelItem(rows.last()),
                                                0, QItemSelectionModel::NoUpdate);
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to the focused widget, or to the frame when nothing has focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &frame, Qt::Key(key), modifiers);
    }

    std::shared_ptr<AnsweringBoxes> boxes = std::make_shared<AnsweringBoxes>();
    wizardtest::DialogScript dialogs;
    CMainFrame frame;
};

} // namespace

TEST_F(SourcePageTest, AddedFilesKeepTheirOrderAndAreNeverDroppedSilently)
{
    AddFiles({"/mail/a.nsf", "/mail/b.nsf"});
    // Tracing this call: c.nsf is appended, /mail/a.nsf is refused as already listed, notes.txt is
    // refused as not NSF, and /mail/A.NSF is kept. Duplicates are therefore matched with case,
    // while the NSF check ignores case.
    AddFiles({"/mail/c.nsf", "/mail/a.nsf", "/mail/notes.txt", "/mail/A.NSF"});
    AddFiles({});
    EXPECT_EQ(Rows(), (QStringList{"/mail/a.nsf", "/mail/b.nsf", "/mail/c.nsf", "/mail/A.NSF"}));
    EXPECT_EQ(boxes->Texts(), (QStringList{"/mail/a.nsf already exist in the list.",
                                           "/mail/notes.txt is not an NSF file and was not added."}));
    EXPECT_EQ(dialogs.fileRequests, QStringList(3, "Select NSF File(s)"));

    // Files of Domino servers: one row per path and server, appended in order.
    Page().OnServerFiles("CN=Mail01/O=Acme", {"mail\\jdoe.nsf", "mail\\asmith.nsf"});
    // The same path on the same server is dropped here without a box, while the call at 219 adds
    // the same path on another server as a new row. That gives three rows after the four local
    // ones, and the box count stays at 2.
    Page().OnServerFiles("CN=Mail01/O=Acme", {"mail\\jdoe.nsf"});
    Page().OnServerFiles("CN=Mail02/O=Acme", {"mail\\jdoe.nsf"});
    EXPECT_EQ(Rows().mid(4), (QStringList{"mail\\jdoe.nsf", "mail\\asmith.nsf", "mail\\jdoe.nsf"}));
    EXPECT_EQ(Rows(1).mid(4), (QStringList{"CN=Mail01/O=Acme", "CN=Mail01/O=Acme", "CN=Mail02/O=Acme"}));
    EXPECT_EQ(boxes->Texts().size(), 2);
}

TEST_F(SourcePageTest, RemoveTellsWhatIsMissingAndRemovesTheSelection)
{
    boxes->Clear();
    // On an empty list, both Remove and Remove All raise the same box. With rows but no selection,
    // Remove at 231 asks for a selection instead.
    Page().OnRemove();
    Page().OnRemoveAll();
    AddFiles({"/mail/a.nsf", "/mail/b.nsf", "/mail/c.nsf"});
    Page().OnRemove();
    EXPECT_EQ(boxes->Texts(), (QStringList{"There are no NSF File(s) in the list to remove.",
                                           "There are no NSF File(s) in the list to remove.",
                                           "Please select file to remove."}));
    Select({0, 2});
    // Rows 0 and 2 go in one click, leaving only b.nsf.
    QTest::mouseClick(Page().RemoveButton(), Qt::LeftButton);
    EXPECT_EQ(Rows(), QStringList{"/mail/b.nsf"});
    // M removes every file without a question.
    Page().SourceList()->setFocus();
    Press(Qt::Key_M);
    EXPECT_TRUE(Rows().isEmpty());
    // The count staying at 3 shows the M key raised no box.
    EXPECT_EQ(boxes->Texts().size(), 3);
}

TEST_F(SourcePageTest, PreviewTakesOneLocalNsfFileToTheFolderPage)
{
    Page().OnPreview();
    Page().OnServerFiles("CN=Mail01/O=Acme", {"mail\\jdoe.nsf"});
    // The rows are now 0 the Domino jdoe.nsf, 1 the local readme.txt and 2 a.nsf.
    Page().OnServerFiles(QString(), {"/mail/readme.txt"});
    AddFiles({"/mail/a.nsf"});
    Page().SourceList()->setCurrentItem(nullptr);
    // With rows present but no current item, preview raises no box. The three texts counted at 268
    // are the empty-list box from 247 plus the two refusals.
    Page().OnPreview();
    const struct {
        int row;
        const char *box;
    } refusals[] = {
        {0, "You can preview the local NSF files only.,\r\n If you want to preview the domino files, then please copy "
            "these files locally.  Click the Migrate button to process the conversion without preview."},
        {1, "Please enter .NSF file."},
    };
    for (const auto &refusal : refusals) {
        Select({refusal.row});
        QTest::mouseClick(Page().PreviewButton(), Qt::LeftButton);
        EXPECT_EQ(boxes->Texts().last(), refusal.box);
        // Each refusal leaves the wizard on page 0.
        EXPECT_EQ(frame.MainView()->currentIndex(), 0);
    }
    EXPECT_EQ(boxes->Texts().first(), "There are no NSF File(s) in the list to see preview.");
    EXPECT_EQ(boxes->Texts().size(), 3);

    Select({2});
    Page().SourceList()->setFocus();
    // P previews the current row 2, moves to page 1 and records it as a local source with no
    // server.
    Press(Qt::Key_P);
    EXPECT_EQ(frame.MainView()->currentIndex(), 1);
    EXPECT_EQ(frame.GetSourceMode(), 1);
    EXPECT_EQ(frame.GetSourcePath(), "/mail/a.nsf");
    EXPECT_TRUE(frame.GetSourceServer().isEmpty());
    EXPECT_FALSE(frame.IsOnFirstPage());
}

TEST_F(SourcePageTest, LetterKeysActOnlyWhenNoTextFieldHasTheFocus)
{
    Page().SourceList()->setFocus();
    dialogs.files.push_back({"/mail/a.nsf"});
    // A moves focus to the Add Files button and runs it, which uses the answer queued just before.
    Press(Qt::Key_A);
    EXPECT_EQ(QApplication::focusWidget(), Page().AddFilesButton());
    EXPECT_EQ(Rows(), QStringList{"/mail/a.nsf"});
    // Alt+R acts as Remove. Nothing is selected, so only the selection box appears.
    Press(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(boxes->Texts(), QStringList{"Please select file to remove."});

    // In a text field the letters are typed, not acted on.
    Page().CsvPathBox()->show();
    // The CSV box is made shown, enabled and writable so it can take focus and typed keys.
    Page().CsvPathBox()->setEnabled(true);
    Page().CsvPathBox()->setReadOnly(false);
    Page().CsvPathBox()->setFocus();
    Press(Qt::Key_R);
    Press(Qt::Key_X);
    EXPECT_EQ(boxes->Texts().size(), 1);
    EXPECT_EQ(Page().CsvPathBox()->text(), "rx");
    EXPECT_TRUE(frame.isVisible());
}

// Each test font gets a fresh frame, checked at its minimum size and at 1200 by 760. ASSERT_EQ on
// the size stops the run if the window would not take that size, since the layout checks would
// then measure something else. Every visible direct child must start at x 200 or more, and at
// least 10 must be shown.
TEST(SourcePageLayout, NothingOverlapsOrIsCutOffFromTheMinimumSizeUpInEveryTestFont)
{
    const auto boxes = std::make_shared<AnsweringBoxes>();
    ferry::MessageBoxService::setInstance(boxes);
    for (const layouttest::TestFont &font : layouttest::TestFonts()) {
        SCOPED_TRACE(font.name.toStdString());
        const layouttest::ScopedApplicationFont applied(font.font);
        CMainFrame frame;
        ASSERT_TRUE(frame.OnCreate());
        frame.show();
        ASSERT_TRUE(wizardtest::Activate(&frame));
        const C1FenraWelcomeView &page = *frame.MainView()->SourcePage();
        for (const QSize size : {frame.minimumSize(), QSize(1200, 760)}) {
            SCOPED_TRACE(size.width());
            frame.resize(size);
            QApplication::processEvents();
            ASSERT_EQ(frame.size(), size);
            EXPECT_EQ(wizardtest::PageLayoutFaults(page), QStringList());
            // Everything right of the step panel.
            int shown = 0;
            for (const QWidget *child : page.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (child->isVisible()) {
                    ++shown;
                    EXPECT_GE(child->x(), 200) << child->objectName().toStdString();
                }
            }
            EXPECT_GE(shown, 10);
        }
    }
    ferry::MessageBoxService::setInstance(nullptr);
}
