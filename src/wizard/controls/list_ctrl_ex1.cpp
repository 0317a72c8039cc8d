/*
 * Lays a dialog's search edit over one cell of the report list. EnsureCellVisible scrolls the cell
 * into view and returns its rectangle in the viewport, and PlaceEditOnCell sizes the edit to that
 * rectangle after clearing the selection through SetItemSelection.
 */
#include "wizard/controls/list_ctrl_ex1.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScrollBar>

namespace {

constexpr int kEditRightInset = 4;

} // namespace

CListCtrlEx1::CListCtrlEx1(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

bool CListCtrlEx1::EnsureCellVisible(int item, int subItem, QRect *rect)
{
    if (item < 0 || item >= topLevelItemCount() || subItem < 0 || subItem >= columnCount())
        return false;
    const QModelIndex cell = indexFromItem(topLevelItem(item), subItem);
    // Scrolls the row into view vertically through its first cell; the cell's own columns are
    // scrolled below.
    scrollTo(cell.siblingAtColumn(0), QAbstractItemView::EnsureVisible);

    // Windows-style edges: right and bottom are exclusive.
    QRect cellRect = visualRect(cell);
    const int width = viewport()->width();
    const int left = cellRect.left();
    const int right = cellRect.left() + cellRect.width();
    QScrollBar *bar = horizontalScrollBar();
    // Example: a viewport 300 wide and a cell at left 250, width 100 scrolls by 50 so its right
    // edge meets the viewport edge; at width 400 it scrolls by 250 so its left edge is at 0.
    if (right > width)
        bar->setValue(bar->value() + (cellRect.width() > width ? left : right - width));
    if (left < 0)
        bar->setValue(bar->value() + left);

    if (rect) {
        // Read again because the scrolling above moved the cell.
        cellRect = visualRect(cell);
        // Example: with a viewport 300 wide and a cell ending at 320, the width is cut so the cell
        // ends at 296.
        const int limit = width - kEditRightInset;
        if (cellRect.left() + cellRect.width() > limit)
            cellRect.setWidth(limit - cellRect.left());
        *rect = cellRect;
    }
    return true;
}

bool CListCtrlEx1::PlaceEditOnCell(int item, int subItem, QLineEdit *edit)
{
    QRect cellRect;
    if (!EnsureCellVisible(item, subItem, &cellRect) || !edit)
        return false;
    edit->setText(topLevelItem(item)->text(subItem));
    edit->setParent(viewport());
    // A row of -1 unselects every row.
    SetItemSelection(-1, false);
    edit->setGeometry(cellRect);
    edit->show();
    edit->raise();
    edit->setFocus(Qt::OtherFocusReason);
    return true;
}

void CListCtrlEx1::SetItemSelection(int item, bool select)
{
    const auto flags = (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
        | QItemSelectionModel::Rows;
    if (item >= 0) {
        if (QTreeWidgetItem *row = topLevelItem(item))
            selectionModel()->select(indexFromItem(row), flags);
        return;
    }
    if (select)
        selectAll();
    else
        clearSelection();
}
