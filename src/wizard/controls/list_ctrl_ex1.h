#pragma once

// CListCtrlEx1: a report list (rows and columns under a header) whose first row is
// a filter row: a dialog lays search edits over cells of row 0 with
// PlaceEditOnCell, and the rows below show what matches. Filling the list, row 0
// and the filtering are the dialog's; the edits stay the dialog's objects (their
// signals reach the dialog as connected) and scroll with the row they lie on.

#include <QTreeWidget>

class QLineEdit;

class CListCtrlEx1 : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CListCtrlEx1(QWidget *parent = nullptr);

    // Brings the cell into view and lays the edit over it: the edit takes the
    // cell's text, becomes a child of the list, the list's selection is cleared,
    // and the edit is shown over the cell with the keyboard focus. Without an edit
    // the cell is still brought into view; false then, and for a cell that does
    // not exist.
    bool PlaceEditOnCell(int item, int subItem, QLineEdit *edit);

    // Brings the row fully into view and the cell's columns as far as they fit;
    // a cell wider than the list shows its left edge. *rect (when given) receives
    // the cell's rectangle in the list's viewport, its right edge kept 4 pixels
    // inside the visible width. False when the row does not exist.
    bool EnsureCellVisible(int item, int subItem, QRect *rect);

    // Selects or unselects one row; a negative row means every row.
    void SetItemSelection(int item, bool select);
};
