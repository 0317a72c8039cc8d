// The folder tree: items built from folder paths, the paths read back, branch
// ticking, label clicks and filling from a worker thread.

#include "wizard/controls/folder_tree_ctrl.h"

#include "controls_test_util.h"
#include "wizard/controls/bitmaps.h"

#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace controlstest;

namespace {

// The tree as text: one line per item, indented by level: "name image data".
QStringList Outline(const CFolderTreeCtrl &tree)
{
    // Builds one line per item, for example "  Projects 1 4" at level 1. It uses ItemName, the
    // stored name, rather than the text shown.
    QStringList lines;
    // Held in a std::function so the lambda can recurse into the children.
    std::function<void(QTreeWidgetItem *, int)> visit = [&](QTreeWidgetItem *item, int level) {
        lines.append(QString(level * 2, u' ') + CFolderTreeCtrl::ItemName(item) + u' '
                     + QString::number(CFolderTreeCtrl::ItemImage(item)) + u' '
                     + QString::number(CFolderTreeCtrl::ItemData(item)));
        for (int i = 0; i < item->childCount(); ++i)
            visit(item->child(i), level + 1);
    };
    // Only the root's level is top level; everything else is reached through visit.
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        visit(tree.topLevelItem(i), 0);
    return lines;
}

// Lists a folder as the Notes source does: the path, then its entry count.
void List(IFolderTree &tree, const QString &path, int image, quint64 entries)
{
    // The same image is passed for both image arguments. Each listing sets the item's data to the
    // entry count and expands the item.
    const IFolderTree::Item item = tree.AddFolderPath(path, image, image);
    tree.SetItemData(item, entries);
    tree.Expand(item);
}

// The label reaches from the icon to the item's right end.
QPoint LabelPoint(CFolderTreeCtrl &tree, QTreeWidgetItem *item)
{
    // Two pixels inside the item's right edge, vertically centred; in a wide tree this lies past
    // the end of the name.
    const QRect rect = tree.visualItemRect(item);
    return QPoint(rect.right() - 2, rect.center().y());
}

// Builds the style option a view would use for a checkable item with text and asks the tree's own
// style where the check indicator sits, so the point follows the style in use.
QPoint CheckBoxPoint(CFolderTreeCtrl &tree, QTreeWidgetItem *item)
{
    QStyleOptionViewItem option;
    option.initFrom(&tree);
    option.rect = tree.visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item->text(0);
    return tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree).center();
}

} // namespace

TEST(FolderPathText, ComponentsAndBackslashes)
{
    // Each '\\' counts, including the trailing one.
    EXPECT_EQ(CountBackslashes(QStringLiteral("NSF File\\A\\B\\")), 3);
    EXPECT_EQ(CountBackslashes(QString()), 0);
    const QString path = QStringLiteral("NSF File\\A\\B\\");
    EXPECT_EQ(GetPathComponent(path, 0), QStringLiteral("NSF File"));
    // Components are the pieces ended by a backslash. Index 3 has nothing after the last
    // backslash, and a text with no backslash has no component at all.
    EXPECT_EQ(GetPathComponent(path, 2), QStringLiteral("B"));
    EXPECT_EQ(GetPathComponent(path, 3), QString());
    EXPECT_EQ(GetPathComponent(QStringLiteral("no slash"), 0), QString());
    // Matching is exact in case: the lower-case spelling comes back unchanged.
    EXPECT_EQ(FriendlyFolderName(QStringLiteral("($JunkMail)")), QStringLiteral("Junk Mails"));
    EXPECT_EQ(FriendlyFolderName(QStringLiteral("($junkmail)")), QStringLiteral("($junkmail)"));
}

TEST(FolderTreeCtrl, PathsBecomeOneItemPerLevelUnderTheRoot)
{
    struct Listing {
        QString path;
        int image;
        quint64 entries;
    };
    struct Case {
        const char *name;
        std::vector<Listing> listings;
        QStringList outline;
    };
    // Each listing adds one item per path level under a root shown as "NSF File" with image 0 and
    // data 0.
    const Case cases[] = {
        {"a folder and its sub-folder",
         {{"Projects\\", 1, 4}, {"Projects\\Alpha\\", 2, 9}},
         {"NSF File 0 0", "  Projects 1 4", "    Alpha 2 9"}},
        {"the sub-folder first: its parent takes its image and is found later",
         {{"Projects\\Alpha\\", 2, 9}, {"Projects\\", 1, 4}},
         {"NSF File 0 0", "  Projects 2 4", "    Alpha 2 9"}},
        {"names that differ in case are two folders",
         {{"Mail\\", 1, 0}, {"mail\\", 1, 0}},
         {"NSF File 0 0", "  Mail 1 0", "  mail 1 0"}},
        {"a folder named like the root keeps its level",
         {{"NSF File\\", 1, 2}, {"NSF File\\x\\", 1, 3}},
         {"NSF File 0 0", "  NSF File 1 2", "    x 1 3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CFolderTreeCtrl tree;
        for (const Listing &listing : c.listings)
            List(tree, listing.path, listing.image, listing.entries);
        EXPECT_EQ(Outline(tree), c.outline);
        // FindItem and GetItemPath must give back the listed path, and List must have expanded
        // each item.
        for (const Listing &listing : c.listings) {
            QTreeWidgetItem *item = tree.FindItem(listing.path);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(tree.GetItemPath(item), listing.path);
            EXPECT_TRUE(item->isExpanded());
        }
        // The root's path is the empty string.
        EXPECT_EQ(tree.GetItemPath(tree.RootItem()), QString());
    }
}

TEST(FolderTreeCtrl, SystemFoldersShowFriendlyNamesAndFoldersWithDocumentsAreBold)
{
    CFolderTreeCtrl tree;
    const CImageList images = ferry::controls::MakeTreeImageList();
    // An image list must be set for the items to get icons; the image number picks the icon.
    tree.SetImageList(&images);
    List(tree, QStringLiteral("($Inbox)\\"), 8, 12);
    List(tree, QStringLiteral("Empty\\"), 1, 0);
    QTreeWidgetItem *inbox = tree.FindItem(QStringLiteral("($Inbox)\\"));
    QTreeWidgetItem *empty = tree.FindItem(QStringLiteral("Empty\\"));
    // The shown text is the friendly name, while ItemName keeps the stored "($Inbox)".
    EXPECT_EQ(inbox->text(0), QStringLiteral("Inbox"));
    EXPECT_EQ(CFolderTreeCtrl::ItemName(inbox), QStringLiteral("($Inbox)"));
    // Bold follows the entry count: 12 entries are bold, 0 entries and the root are not.
    EXPECT_TRUE(inbox->font(0).bold());
    EXPECT_FALSE(empty->font(0).bold());
    EXPECT_FALSE(tree.RootItem()->font(0).bold());
    EXPECT_FALSE(inbox->icon(0).isNull());
}

TEST(FolderTreeCtrl, MouseTicksAWholeBranchAndCheckedFoldersComeBackInTreeOrder)
{
    QWidget window;
    auto *tree = new CFolderTreeCtrl(&window);
    tree->resize(300, 300);
    // Each folder gets one entry, so all of them are bold; only the branch structure matters here.
    for (const char *path : {"A\\", "A\\B\\", "A\\B\\C\\", "D\\"})
        List(*tree, QString::fromLatin1(path), 1, 1);
    ASSERT_TRUE(ShowActive(window));

    QTreeWidgetItem *a = tree->FindItem(QStringLiteral("A\\"));
    // A mouse tick on A ticks A and every folder below it, but neither D nor the root.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, CheckBoxPoint(*tree, a));
    QStringList checked;
    tree->GetCheckedFolders(&checked);
    // Checked folders come back in tree order, as paths.
    EXPECT_EQ(checked, (QStringList{"A\\", "A\\B\\", "A\\B\\C\\"}));

    // Ticking the root ticks the whole tree; the root's path "" comes first.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, CheckBoxPoint(*tree, tree->RootItem()));
    checked.clear();
    tree->GetCheckedFolders(&checked);
    EXPECT_EQ(checked, (QStringList{"", "A\\", "A\\B\\", "A\\B\\C\\", "D\\"}));

    // Unticking A clears its branch, while the root and D stay ticked.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, CheckBoxPoint(*tree, a));
    checked.clear();
    tree->GetCheckedFolders(&checked);
    EXPECT_EQ(checked, (QStringList{"", "D\\"}));

    // Ticking from the program (the page's Space key) touches the item alone.
    tree->FindItem(QStringLiteral("A\\B\\"))->setCheckState(0, Qt::Checked);
    checked.clear();
    tree->GetCheckedFolders(&checked);
    EXPECT_EQ(checked, (QStringList{"", "A\\B\\", "D\\"}));
}

TEST(FolderTreeCtrl, ALabelPressTellsThePathEveryTimeButTheRootTellsNothing)
{
    QWidget window;
    auto *tree = new CFolderTreeCtrl(&window);
    tree->resize(300, 300);
    List(*tree, QStringLiteral("($Sent)\\"), 10, 3);
    ASSERT_TRUE(ShowActive(window));
    // The spy records each folderClicked signal with its path argument.
    QSignalSpy clicked(tree, &CFolderTreeCtrl::folderClicked);

    QTreeWidgetItem *sent = tree->FindItem(QStringLiteral("($Sent)\\"));
    // The second press on the already-current item emits the signal again, so a listing can be
    // repeated.
    for (int press = 0; press < 2; ++press)
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, LabelPoint(*tree, sent));
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(1).at(0).toString(), QStringLiteral("($Sent)\\"));
    EXPECT_EQ(tree->currentItem(), sent);

    // The root is selectable but has no path to tell.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, LabelPoint(*tree, tree->RootItem()));
    EXPECT_EQ(clicked.count(), 2);
    // A press on the check box is no label press.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, CheckBoxPoint(*tree, sent));
    EXPECT_EQ(clicked.count(), 2);
}

// In every style the selected folder is the one a press listed: a press right
// of a name lists its folder, one on the check box or the icon selects nothing.
TEST(FolderTreeCtrl, ThePressThatSelectsAFolderListsIt)
{
    for (const char *styleName : {"Windows", "Fusion"}) {
        SCOPED_TRACE(styleName);
        // setStyle does not take ownership. The unique_ptr is declared before the window, so the
        // style outlives the tree that uses it.
        const std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromLatin1(styleName)));
        ASSERT_TRUE(style);
        const CImageList images = ferry::controls::MakeTreeImageList();
        QWidget window;
        auto *tree = new CFolderTreeCtrl(&window);
        tree->setStyle(style.get());
        tree->SetImageList(&images);
        tree->resize(400, 300);
        List(*tree, QStringLiteral("($Sent)\\"), 10, 3);
        List(*tree, QStringLiteral("Projects\\"), 10, 3);
        ASSERT_TRUE(ShowActive(window));
        QTreeWidgetItem *sent = tree->FindItem(QStringLiteral("($Sent)\\"));
        QTreeWidgetItem *projects = tree->FindItem(QStringLiteral("Projects\\"));
        QSignalSpy clicked(tree, &CFolderTreeCtrl::folderClicked);
        // Selects Sent first, so the later presses show whether the selection moved.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, LabelPoint(*tree, sent));
        ASSERT_EQ(clicked.count(), 1);

        QStyleOptionViewItem option;
        option.initFrom(tree);
        option.rect = tree->visualItemRect(projects);
        // HasDecoration is added here, because the icon's place is being asked for and the item
        // has an icon.
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay
            | QStyleOptionViewItem::HasDecoration;
        option.text = projects->text(0);
        option.icon = projects->icon(0);
        // Falls back to 16 by 16 when the tree has no valid icon size.
        option.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(16, 16);
        const QPoint icon = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, tree).center();
        // Presses on Projects' check box and on its icon leave Sent current and selected, and send
        // no signal.
        for (const QPoint &elsewhere : {CheckBoxPoint(*tree, projects), icon}) {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, elsewhere);
            EXPECT_EQ(clicked.count(), 1);
            EXPECT_EQ(tree->currentItem(), sent);
            EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem *>{sent});
        }
        // Right of the name, where the Windows style ends the text's place.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, LabelPoint(*tree, projects));
        ASSERT_EQ(clicked.count(), 2);
        EXPECT_EQ(clicked.at(1).at(0).toString(), QStringLiteral("Projects\\"));
        // After the label press Projects is the only selected item.
        EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem *>{projects});
    }
}

TEST(FolderTreeCtrl, AWorkerFillsTheTreeThroughItsThread)
{
    CFolderTreeCtrl tree;
    // The tree is used through IFolderTree, the interface the Notes source fills it through.
    IFolderTree &asNotesSourceSeesIt = tree;
    // The worker runs and ends before the test goes on; the items it asked for are made only when
    // this thread's event loop delivers them.
    RunOnWorker([&] {
        EXPECT_TRUE(asNotesSourceSeesIt.HasWindow());
        // The sub-folder is listed before its parent, as in the ordering case above.
        List(asNotesSourceSeesIt, QStringLiteral("Archive\\2020\\"), 2, 5);
        List(asNotesSourceSeesIt, QStringLiteral("Archive\\"), 1, 7);
        // Handles name paths at once, before the tree has made the items.
        EXPECT_EQ(asNotesSourceSeesIt.AddFolderPath(QStringLiteral("Archive\\"), 1, 1),
                  asNotesSourceSeesIt.AddFolderPath(QStringLiteral("Archive\\"), 1, 1));
    });
    // Waits until all three items exist and Archive carries its later count of 7, since the calls
    // reach the tree through its event loop.
    ASSERT_TRUE(WaitFor([&] { return Outline(tree).size() == 3 && CFolderTreeCtrl::ItemData(tree.FindItem(QStringLiteral("Archive\\"))) == 7; }));
    // Archive keeps image 2 from the sub-folder that created it, and takes data 7 from its own
    // listing.
    EXPECT_EQ(Outline(tree), (QStringList{"NSF File 0 0", "  Archive 2 7", "    2020 2 5"}));

    // Deleting all items removes the root as well.
    tree.DeleteAllItems();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    // The next listing creates the root again.
    List(tree, QStringLiteral("New\\"), 1, 1);
    EXPECT_EQ(Outline(tree), (QStringList{"NSF File 0 0", "  New 1 1"}));
}
