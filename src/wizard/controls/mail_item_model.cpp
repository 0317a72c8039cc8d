/*
 * Presents the stored rows as a flat five-column table. m_rows holds the rows in the order they
 * were added, and m_order maps each shown position to an index in m_rows, so every lookup goes
 * through Row. Apply appends handed-over rows and edits the row added last, Clear empties
 * everything, and SetOrder installs a sorted order built from Rows() and Order(). Each of these
 * three bumps the generation.
 */
#include "wizard/controls/mail_item_model.h"

#include "wizard/controls/bitmaps.h"
#include "wizard/controls/image_list.h"

#include <QBrush>
#include <QIcon>

namespace {

const char *const kHeaders[] = {"From", "Subject", "Date", "Size in Bytes", "Attachment"};

} // namespace

int CMailItemModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int CMailItemModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : MailColumnCount;
}

const MailItemRow *CMailItemModel::Row(int row) const
{
    // The position is first mapped through m_order to the row's place in m_rows: with order [2, 0,
    // 1], position 0 shows m_rows[2].
    return row >= 0 && row < int(m_order.size()) ? &m_rows.at(m_order[size_t(row)]) : nullptr;
}

int CMailItemModel::CellImage(int row, int column) const
{
    const MailItemRow *item = Row(row);
    if (!item)
        return -1;
    if (column == MailColumnFrom)
        return item->kind >= 0 ? item->kind : -1;
    if (column == MailColumnAttachment && !item->Text(column).isEmpty())
        return ferry::controls::TreeIconAttachment;
    return -1;
}

QColor CMailItemModel::RowColor(int row) const
{
    const MailItemRow *item = Row(row);
    if (!item)
        return QColor();
    const QColor colour = KindColor(item->kind);
    // Kinds without a colour of their own get white, so a valid row always has a definite
    // background brush.
    return colour.isValid() ? colour : QColor(Qt::white);
}

QVariant CMailItemModel::data(const QModelIndex &index, int role) const
{
    const MailItemRow *item = index.isValid() ? Row(index.row()) : nullptr;
    if (!item)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return item->Text(index.column()).toString();
    case Qt::DecorationRole: {
        const int image = CellImage(index.row(), index.column());
        // No icon is shown while no image list is set, even when CellImage names one.
        return image >= 0 && m_pImages ? QVariant(m_pImages->Icon(image)) : QVariant();
    }
    case Qt::BackgroundRole:
        return QBrush(RowColor(index.row()));
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant CMailItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < MailColumnCount)
        return QString::fromLatin1(kHeaders[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags CMailItemModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void CMailItemModel::SetImageList(const CImageList *images)
{
    m_pImages = images;
    if (!m_order.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, MailColumnCount - 1), {Qt::DecorationRole});
}

void CMailItemModel::Clear()
{
    beginResetModel();
    // Fresh containers are assigned, and the last row is forgotten so that a later batch cannot
    // edit a row that is gone.
    m_rows = MailItemRows();
    m_order = std::vector<quint32>();
    m_nLastRow = -1;
    ++m_nGeneration;
    endResetModel();
}

void CMailItemModel::Apply(CMailItemHandOver::Batch batch)
{
    ++m_nGeneration;
    // m_nLastRow is a storage index, which a sort never moves, so the edits reach the row added
    // last wherever it is shown.
    if (m_nLastRow >= 0 && (!batch.lastRowTexts.empty() || batch.lastRowData)) {
        MailItemRow &last = m_rows[m_nLastRow];
        for (const auto &[column, text] : batch.lastRowTexts)
            last.SetText(column, text);
        if (batch.lastRowData)
            last.noteId = *batch.lastRowData;
        // The row may be anywhere after a sort; the view repaints what it shows.
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, MailColumnCount - 1));
    }
    if (batch.rows.empty())
        return;
    const int first = rowCount();
    // New rows go to the end of both storage and the shown order, so they appear at the bottom
    // even while the list is sorted.
    beginInsertRows(QModelIndex(), first, first + int(batch.rows.size()) - 1);
    for (MailItemRow &row : batch.rows) {
        m_order.push_back(quint32(m_rows.size()));
        m_rows.append(std::move(row));
    }
    m_nLastRow = int(m_rows.size()) - 1;
    endInsertRows();
}

void CMailItemModel::SetOrder(std::vector<quint32> order)
{
    // Only a full reordering of the current rows is accepted; one computed for a different row
    // count is dropped.
    if (order.size() != m_order.size() || order.empty())
        return;
    // Told as new contents of every row rather than as a new layout: on a layout
    // change the grid's row header would carry each row's height to its new
    // place one persistent index at a time, which takes seconds at a few hundred
    // thousand rows; the list sets the heights itself. The persistent indexes (the
    // selection, the current row) move with their rows all the same.
    std::vector<quint32> shownAt(order.size()); // row index -> new position
    // shownAt inverts the new order: with order [2, 0, 1], row 2 goes to position 0, row 0 to 1
    // and row 1 to 2. A persistent index at old position p holds row m_order[p], so it moves to
    // shownAt[m_order[p]].
    for (size_t i = 0; i < order.size(); ++i)
        shownAt[order[i]] = quint32(i);
    // Read before m_order is replaced, because mapping old positions to rows needs the old order.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &old : before)
        after.append(index(int(shownAt[m_order[size_t(old.row())]]), old.column()));
    m_order = std::move(order);
    changePersistentIndexList(before, after);
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, MailColumnCount - 1));
}

QColor CMailItemModel::KindColor(int itemKind)
{
    switch (itemKind) {
    case 2: return QColor(255, 255, 252);
    case 3: return QColor(211, 255, 168);
    case 4: return QColor(223, 244, 255);
    case 5: return QColor(233, 210, 255);
    case 9: return QColor(255, 225, 240);
    case 11: return QColor(255, 255, 168);
    default: return QColor();
    }
}
