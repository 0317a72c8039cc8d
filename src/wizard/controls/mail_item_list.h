#pragma once

// CMailItemList: the document list of the folder page, a grid of five columns
// ("From", "Subject", "Date", "Size in Bytes", "Attachment") with one row per
// document. The Notes source fills it (IItemList, from the item-listing worker);
// each row keeps its document's note id, shows the icon of its item kind in the
// first cell and the attachment icon beside a non-empty attachment text, and is
// coloured (and made taller) by its kind.
//
// The columns are 130 pixels wide, or as wide as their captions need in a larger
// font, the dates' column as wide as a date and time need.
//
// A click on a header sorts by that column (ascending first, reversed by a second
// click on the same column): dates as dates and sizes as numbers. A click on a
// document row, or releasing Up or Down on one, emits previewRequested with the
// row's note id and row number.
//
// Rows are numbered as the grid numbers them: row 0 is the header, the documents
// are rows 1 to GetDataRowCount().
//
// Built for folders of hundreds of thousands of documents: the rows are plain
// records in a table model of their own (CMailItemModel); what a worker adds is
// handed over in batches (CMailItemHandOver) at most every few hundredths of a
// second, and every member that reads the list sees all rows added before it; a
// large list is sorted on a thread of its own, and keeps its order until the sort
// is done.

#include "notes/wizard_controls.h"
#include "wizard/controls/image_list.h"
#include "wizard/controls/mail_item_hand_over.h"

#include <QTimer>
#include <QWidget>

#include <vector>

class CMailItemModel;
class QTableView;
class QThread;

class CMailItemList : public QWidget, public IItemList
{
    Q_OBJECT
public:
    enum Column {
        ColumnFrom = MailColumnFrom,
        ColumnSubject = MailColumnSubject,
        ColumnDate = MailColumnDate,
        ColumnSize = MailColumnSize,
        ColumnAttachment = MailColumnAttachment,
        ColumnCount = MailColumnCount
    };

    explicit CMailItemList(QWidget *parent = nullptr);
    // Waits for a sort still running.
    ~CMailItemList() override;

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

    QTableView *Grid() const { return m_grid; }

    // IItemList, from any thread (handed over to the list's thread).
    void AddRow(const QString &text, int itemKind) override;
    void SetLastRowText(int column, const QString &text) override;
    void SetLastRowData(quint32 data) override;

    // The background and row height of a kind: an invalid colour and 0 for a kind
    // that keeps the grid's defaults.
    static QColor KindColor(int itemKind);
    static int KindRowHeight(int itemKind);

    // Lists of up to this many rows are sorted at once; larger ones on a thread.
    static constexpr int kRowsSortedAtOnce = 2000;

Q_SIGNALS:
    void previewRequested(quint32 noteId, int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A column's width as the grid is set up.
    int ColumnWidth(int column) const;
    void SetUpGrid();
    void SortByColumn(int column);
    // Sorts by the current sort column, at once or on the sort thread.
    void Sort();
    void OnSortEnded();
    void ShowOrder(std::vector<quint32> order);
    void RequestPreview(int tableRow);
    // After an IItemList call: on the list's thread the call takes effect at once;
    // from a worker the first call of a batch has the list take the batch soon.
    void HandedOver(bool firstOfBatch);
    // Moves what workers handed over into the model. The members that read the list
    // call it first, so that they see every row added before them.
    void TakeHandedOver() const;
    // The same when no worker is adding rows just now; else tries again shortly.
    // The window never waits for a worker held up in the middle of a call.
    void TakeHandedOverSoon();
    void ShowHandedOver(CMailItemHandOver::Batch batch) const;
    // Gives the rows at these places the height of their kind.
    void SetRowHeights(const std::vector<int> &rows) const;

    QTableView *m_grid;
    CMailItemModel *m_model;
    mutable CMailItemHandOver m_handOver;
    QTimer m_handOverTimer;
    int m_nSortColumn = -1;
    Qt::SortOrder m_nSortOrder = Qt::AscendingOrder;
    QThread *m_pSortThread = nullptr;
    std::vector<quint32> m_sortedOrder; // written by the sort thread
    quint64 m_nSortedGeneration = 0;     // the model's generation the sort thread sorts
    bool m_bSortAgain = false;           // the sort asked for changed while the thread ran
};
