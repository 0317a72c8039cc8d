#include "wizard/controls/mail_item_list.h"

#include "platform/notes/notes_date_text.h"
#include "wizard/controls/bitmaps.h"
#include "wizard/controls/ui_thread.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

using ferry::controls::RunOnOwnerThread;

namespace {

enum Role : int {
    NoteIdRole = Qt::UserRole,
    ImageRole,
    SortKeyRole,               // a number for sizes and dates; absent for text
};

constexpr int kColumnWidth = 130;
constexpr int kHeaderHeight = 20;
constexpr int kTallRowHeight = 50;
const QColor kGridBackground(255, 255, 230);

const char *const kHeaders[] = {"From", "Subject", "Date", "Size in Bytes", "Attachment"};

// Cells compare by their sort key when both have one (a key sorts before no key),
// else by their text.
class SortableCell : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;

    bool operator<(const QTableWidgetItem &other) const override
    {
        const QVariant mine = data(SortKeyRole), theirs = other.data(SortKeyRole);
        if (mine.isValid() && theirs.isValid())
            return mine.toLongLong() < theirs.toLongLong();
        if (mine.isValid() != theirs.isValid())
            return mine.isValid();
        return text().localeAwareCompare(other.text()) < 0;
    }
};

QVariant SortKey(int column, const QString &text)
{
    if (column == CMailItemList::ColumnSize) {
        bool ok = false;
        const qlonglong size = text.trimmed().toLongLong(&ok);
        return ok ? QVariant(size) : QVariant();
    }
    if (column == CMailItemList::ColumnDate) {
        const auto value = notesrt::parseNotesDateText(text);
        if (!value || !value->date)
            return QVariant();
        const QDateTime when(*value->date, value->time.value_or(QTime(0, 0)), Qt::UTC);
        return QVariant(when.toMSecsSinceEpoch());
    }
    return QVariant();
}

} // namespace

CMailItemList::CMailItemList(QWidget *parent) : QWidget(parent), m_grid(new QTableWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);

    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setWordWrap(true);
    m_grid->verticalHeader()->hide();
    QPalette colours = m_grid->palette();
    colours.setColor(QPalette::Base, kGridBackground);
    m_grid->setPalette(colours);

    QHeaderView *header = m_grid->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setFixedHeight(kHeaderHeight);
    header->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: rgb(198, 226, 255);"
                                         " font-weight: bold; border: 1px solid rgb(160, 180, 200); }"));
    connect(header, &QHeaderView::sectionClicked, this, &CMailItemList::SortByColumn);
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column >= 0)
            RequestPreview(row);
    });
    m_grid->installEventFilter(this);
    SetUpGrid();
}

void CMailItemList::SetUpGrid()
{
    m_grid->setColumnCount(ColumnCount);
    m_grid->setRowCount(0);
    for (int column = 0; column < ColumnCount; ++column) {
        m_grid->setHorizontalHeaderItem(column, new QTableWidgetItem(QString::fromLatin1(kHeaders[column])));
        m_grid->setColumnWidth(column, kColumnWidth);
    }
    m_nSortColumn = -1;
    m_nSortOrder = Qt::AscendingOrder;
    m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void CMailItemList::SetImageList(const CImageList *images)
{
    m_pImages = images;
    for (int row = 0; row < m_grid->rowCount(); ++row)
        for (int column = 0; column < ColumnCount; ++column)
            if (QTableWidgetItem *cell = m_grid->item(row, column))
                SetCellImage(cell, cell->data(ImageRole).isValid() ? cell->data(ImageRole).toInt() : -1);
}

void CMailItemList::Reset()
{
    m_grid->clear();
    m_pLastRow = nullptr;
    SetUpGrid();
}

int CMailItemList::GetDataRowCount() const
{
    return m_grid->rowCount();
}

QString CMailItemList::GetCellText(int row, int column) const
{
    if (column < 0 || column >= ColumnCount || row < 0 || row > m_grid->rowCount())
        return QString();
    if (row == 0)
        return m_grid->horizontalHeaderItem(column)->text();
    const QTableWidgetItem *cell = m_grid->item(row - 1, column);
    return cell ? cell->text() : QString();
}

quint32 CMailItemList::GetRowData(int row) const
{
    const QTableWidgetItem *cell = row >= 1 ? m_grid->item(row - 1, 0) : nullptr;
    return cell ? cell->data(NoteIdRole).toUInt() : 0;
}

int CMailItemList::GetCellImage(int row, int column) const
{
    const QTableWidgetItem *cell = row >= 1 ? m_grid->item(row - 1, column) : nullptr;
    return cell && cell->data(ImageRole).isValid() ? cell->data(ImageRole).toInt() : -1;
}

QColor CMailItemList::GetRowColor(int row) const
{
    const QTableWidgetItem *cell = row >= 1 ? m_grid->item(row - 1, 0) : nullptr;
    return cell ? cell->background().color() : QColor();
}

int CMailItemList::GetRowHeight(int row) const
{
    if (row == 0)
        return m_grid->horizontalHeader()->height();
    return row <= m_grid->rowCount() ? m_grid->rowHeight(row - 1) : 0;
}

QColor CMailItemList::KindColor(int itemKind)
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

int CMailItemList::KindRowHeight(int itemKind)
{
    return itemKind != 2 && KindColor(itemKind).isValid() ? kTallRowHeight : 0;
}

void CMailItemList::AddRow(const QString &text, int itemKind)
{
    RunOnOwnerThread(this, [this, text, itemKind] {
        const int row = m_grid->rowCount();
        m_grid->setRowCount(row + 1);
        const QColor colour = KindColor(itemKind);
        for (int column = 0; column < ColumnCount; ++column) {
            auto *cell = new SortableCell(column == 0 ? text : QString());
            cell->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            cell->setBackground(colour.isValid() ? colour : QColor(Qt::white));
            m_grid->setItem(row, column, cell);
        }
        m_pLastRow = m_grid->item(row, 0);
        SetCellImage(m_pLastRow, itemKind >= 0 ? itemKind : -1);
        if (const int height = KindRowHeight(itemKind))
            m_grid->setRowHeight(row, height);
    });
}

void CMailItemList::SetLastRowText(int column, const QString &text)
{
    RunOnOwnerThread(this, [this, column, text] {
        if (!m_pLastRow || column < 0 || column >= ColumnCount)
            return;
        QTableWidgetItem *cell = m_grid->item(m_pLastRow->row(), column);
        cell->setText(text);
        cell->setData(SortKeyRole, SortKey(column, text));
        if (column != 0)
            SetCellImage(cell, column == ColumnAttachment && !text.isEmpty() ? ferry::controls::TreeIconAttachment : -1);
    });
}

void CMailItemList::SetLastRowData(quint32 data)
{
    RunOnOwnerThread(this, [this, data] {
        if (m_pLastRow)
            m_pLastRow->setData(NoteIdRole, data);
    });
}

void CMailItemList::SetCellImage(QTableWidgetItem *cell, int image) const
{
    cell->setData(ImageRole, image >= 0 ? QVariant(image) : QVariant());
    cell->setIcon(image >= 0 && m_pImages ? m_pImages->Icon(image) : QIcon());
}

void CMailItemList::SortByColumn(int column)
{
    m_nSortOrder = column == m_nSortColumn && m_nSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                  : Qt::AscendingOrder;
    m_nSortColumn = column;
    m_grid->sortItems(column, m_nSortOrder);
    m_grid->horizontalHeader()->setSortIndicator(column, m_nSortOrder);
}

void CMailItemList::RequestPreview(int tableRow)
{
    const QTableWidgetItem *cell = m_grid->item(tableRow, 0);
    if (cell)
        Q_EMIT previewRequested(cell->data(NoteIdRole).toUInt(), tableRow + 1);
}

bool CMailItemList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && !key->isAutoRepeat()) {
            const QModelIndex focus = m_grid->currentIndex();
            if (focus.isValid() && focus.column() >= 0)
                RequestPreview(focus.row());
        }
    }
    return QWidget::eventFilter(watched, event);
}
