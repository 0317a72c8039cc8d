// The filter-row list: an edit laid over a cell of row 0 takes the cell's text,
// the focus and the cell's place, within the visible part of the list.

#include "wizard/controls/list_ctrl_ex1.h"

#include "controls_test_util.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace controlstest;

namespace {

// Three columns of 150 pixels without stretch, so column 1 spans x 150 to 300. Forty rows make a
// 200-pixel-high list scroll vertically. Row 0 holds "first" and "ann".
class FilterRowListTest : public ::testing::Test
{
protected:
    FilterRowListTest()
    {
        list.setColumnCount(3);
        list.header()->setStretchLastSection(false);
        for (int column = 0; column < 3; ++column)
            list.setColumnWidth(column, 150);
        for (int row = 0; row < 40; ++row)
            list.addTopLevelItem(new QTreeWidgetItem({row == 0 ? QStringLiteral("first") : QStringLiteral("r%1").arg(row),
                                                      row == 0 ? QStringLiteral("ann") : QString(), QString()}));
        list.resize(400, 200);
        // The list is shown active so that the focus check on the edit can pass.
        ShowActive(list);
    }

    CListCtrlEx1 list;
};

} // namespace

TEST_F(FilterRowListTest, TheEditTakesTheCellsTextPlaceAndFocus)
{
    // Rows are selected and the list is scrolled to the bottom first. This lets the test see
    // PlaceEditOnCell clear the selection and bring row 0 back.
    list.SetItemSelection(5, true);
    list.SetItemSelection(7, true);
    ASSERT_EQ(list.selectedItems().size(), 2);
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());

    QLineEdit edit;
    ASSERT_TRUE(list.PlaceEditOnCell(0, 1, &edit));
    EXPECT_EQ(edit.text(), QStringLiteral("ann"));
    // The edit's parent is the viewport, so its geometry and visualRect share coordinates.
    EXPECT_EQ(edit.parentWidget(), list.viewport());
    EXPECT_TRUE(list.selectedItems().isEmpty());
    EXPECT_TRUE(edit.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &edit);
    // Row 0 was scrolled back into view and the edit lies on its cell.
    const QRect cell = list.visualRect(list.model()->index(0, 1));
    EXPECT_EQ(edit.geometry(), cell);
}

TEST_F(FilterRowListTest, CellsAreScrolledIntoViewAndTheEditStaysInside)
{
    // Column 1 spans 150 pixels from x = 150 of the unscrolled list.
    enum Expect { Unmoved, EndsAtRightEdge, StartsAtLeftEdge };
    struct Case {
        int listWidth;
        Expect expect;
    };
    // At width 400 the cell (150 to 300) fits and nothing scrolls. At 200 the viewport ends before
    // x 300, so the cell is scrolled to end at the right edge. At 100 the cell is wider than the
    // viewport, so it starts at the left edge.
    for (const Case &c : {Case{400, Unmoved}, Case{200, EndsAtRightEdge}, Case{100, StartsAtLeftEdge}}) {
        SCOPED_TRACE(c.listWidth);
        list.resize(c.listWidth, 200);
        list.horizontalScrollBar()->setValue(0);
        QLineEdit edit;
        ASSERT_TRUE(list.PlaceEditOnCell(0, 1, &edit));
        const QRect cell = list.visualRect(list.model()->index(0, 1));
        const int width = list.viewport()->width();
        // left plus width is one past the last pixel. For an unscrolled cell that is 150 + 150 =
        // 300.
        const int editRight = edit.geometry().left() + edit.geometry().width();
        switch (c.expect) {
        case Unmoved:
            EXPECT_EQ(cell.left(), 150);
            EXPECT_EQ(editRight, 300);
            break;
        case EndsAtRightEdge:
            EXPECT_EQ(cell.left() + cell.width(), width);
            // Where the cell reaches the viewport's edge, the edit ends 4 pixels inside it.
            EXPECT_EQ(editRight, width - 4);
            break;
        case StartsAtLeftEdge:
            EXPECT_EQ(cell.left(), 0);
            EXPECT_EQ(editRight, width - 4);
            break;
        }
    }
}

TEST_F(FilterRowListTest, WithoutAnEditTheCellIsStillBroughtIntoView)
{
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    ASSERT_GT(list.verticalScrollBar()->value(), 0);
    // Without an edit the call returns false yet still scrolls row 0 into view.
    EXPECT_FALSE(list.PlaceEditOnCell(0, 0, nullptr));
    EXPECT_EQ(list.verticalScrollBar()->value(), 0);
    QLineEdit edit;
    // Row 99 lies beyond the 40 rows, so the call fails.
    EXPECT_FALSE(list.PlaceEditOnCell(99, 0, &edit));
}
