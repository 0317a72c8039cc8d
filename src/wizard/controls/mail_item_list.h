#pragma once

// CMailItemList: the document list of the folder page, a grid of five columns
// ("From", "Subject", "Date", "Size in Bytes", "Attachment") with one row per
// document. The Notes source fills it (IItemList, from the item-listing worker);
// each row keeps its document's note id, shows the icon of its item kind in the
// first cell and the attachment icon beside a non-empty attachment text, and is
// coloured (and made taller) by its kind.
//
// A click on a header sorts by that column (ascending first, reversed by a second
// click on the same column): dates as dates and sizes as numbers. A click on a
// document row, or releasing Up or Down on one, emits previewRequested with the
// row's note id and row number.
//
// Rows are numbered as the grid numbers them: row 0 is the header, the documents
// are rows 1 to GetDataRowCount().

#include "notes/wizard_controls.h"
#include "wizard/controls/image_list.h"

#include <QWidget>

class QTableWidget;
class QTableWidgetItem;

class CMailItemList : public QWidget, public IItemList
{
    Q_OBJECT
public:
    enum Column { ColumnFrom, ColumnSubject, ColumnDate, ColumnSize, ColumnAttachment, ColumnCount };

    explicit CMailItemList(QWidget *parent = nullptr);

    // The images of the item kinds and of attachments, by index (the main frame's
    // tree image list; not owned, may be null).
    void SetImageList(const CImageList *images);

    // Deletes every row and sets the grid up again.
    void Reset();
    int GetDataRowCount() const;
    // The text of a cell (row 0: the header); "" outside the grid.
    QString GetCellText(int row, int column) const;
    // The note id kept with a document row; 0 outside the grid.
    quint32 GetRowData(int row) const;
    // The image index a cell shows; -1 for none.
    int GetCellImage(int row, int column) const;
    QColor GetRowColor(int row) const;
    int GetRowHeight(int row) const;

    QTableWidget *Grid() const { return m_grid; }

    // IItemList, from any thread (queued to the list's thread).
    void AddRow(const QString &text, int itemKind) override;
    void SetLastRowText(int column, const QString &text) override;
    void SetLastRowData(quint32 data) override;

    // The background and row height of a kind: an invalid colour and 0 for a kind
    // that keeps the grid's defaults.
    static QColor KindColor(int itemKind);
    static int KindRowHeight(int itemKind);

Q_SIGNALS:
    void previewRequested(quint32 noteId, int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetUpGrid();
    void SortByColumn(int column);
    void RequestPreview(int tableRow);
    void SetCellImage(QTableWidgetItem *cell, int image) const;

    QTableWidget *m_grid;
    const CImageList *m_pImages = nullptr;
    QTableWidgetItem *m_pLastRow = nullptr; // cell 0 of the row added last
    int m_nSortColumn = -1;
    Qt::SortOrder m_nSortOrder = Qt::AscendingOrder;
};
