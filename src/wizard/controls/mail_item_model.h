#pragma once

// CMailItemModel: the rows of the item list (CMailItemList) as a table model over
// plain row records (MailItemRow), five columns, no item per cell. Rows are kept
// in the order they were added; the order shown is an index into them, which a
// sort replaces as a whole. User-interface thread only; workers hand their rows
// over through CMailItemHandOver.
//
// Each row shows the picture of its item kind in column 0 and the attachment
// picture beside a non-empty text in column 4, on the background of its kind.

#include "wizard/controls/mail_item_hand_over.h"
#include "wizard/controls/mail_item_rows.h"

#include <QAbstractTableModel>
#include <QColor>

#include <vector>

class CImageList;

class CMailItemModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The pictures by index (not owned; may be null).
    void SetImageList(const CImageList *images);

    // Removes every row.
    void Clear();
    // Applies a batch: first the changes of the last row added, then the new rows
    // at the end.
    void Apply(CMailItemHandOver::Batch batch);

    // The row shown at position row (0 is the first document); null outside.
    const MailItemRow *Row(int row) const;
    // The image index a cell shows; -1 for none.
    int CellImage(int row, int column) const;
    QColor RowColor(int row) const;

    // The rows as added and the order in which they are shown, for a sort.
    const MailItemRows &Rows() const { return m_rows; }
    const std::vector<quint32> &Order() const { return m_order; }
    // Changes whenever rows are added, changed or removed: a sort of an earlier
    // state no longer applies.
    quint64 Generation() const { return m_nGeneration; }
    // Shows the rows in the order given (a permutation of Order()), as a change of
    // every row's data; the selection and the current row stay with their rows.
    // Row heights are the view's to move.
    void SetOrder(std::vector<quint32> order);

    // The background of a kind: an invalid colour for a kind without one.
    static QColor KindColor(int itemKind);

private:
    MailItemRows m_rows;
    std::vector<quint32> m_order;
    int m_nLastRow = -1; // index in m_rows of the row added last
    quint64 m_nGeneration = 0;
    const CImageList *m_pImages = nullptr;
};
