#include "wizard/controls/mail_item_list.h"

#include "wizard/controls/mail_item_model.h"
#include "wizard/controls/mail_item_sort.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Each column's width at its smallest; with a larger font a column is as wide
// as its caption needs, and the dates' column as a date and time needs.
constexpr int kColumnWidth = 130;
// The widest texts of the dates the list shows ("MM/DD/YYYY hh:mm:ss AM").
const QString kWidestDates[] = {QStringLiteral("00/00/0000 00:00:00 AM"), QStringLiteral("00/00/0000 00:00:00 PM")};
// The header at its smallest; it is as tall as its captions need.
constexpr int kHeaderHeight = 20;
constexpr int kTallRowHeight = 50;
// How long the rows a worker adds wait to be handed over together, and the next
// try when the worker was adding one just then.
constexpr int kHandOverMs = 50;
constexpr int kHandOverRetryMs = 2;
const QColor kGridBackground(255, 255, 230);

} // namespace

CMailItemList::CMailItemList(QWidget *parent)
    : QWidget(parent), m_grid(new QTableView(this)), m_model(new CMailItemModel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);

    m_grid->setModel(m_model);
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
    header->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: rgb(198, 226, 255);"
                                         " font-weight: bold; border: 1px solid rgb(160, 180, 200); }"));
    header->setFixedHeight(std::max(kHeaderHeight, header->sizeHint().height()));
    connect(header, &QHeaderView::sectionClicked, this, &CMailItemList::SortByColumn);
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() >= 0)
            RequestPreview(index.row());
    });
    m_grid->installEventFilter(this);

    m_handOverTimer.setSingleShot(true);
    connect(&m_handOverTimer, &QTimer::timeout, this, &CMailItemList::TakeHandedOverSoon);
    SetUpGrid();
}

CMailItemList::~CMailItemList()
{
    if (m_pSortThread) {
        m_pSortThread->wait();
        delete m_pSortThread;
    }
}

int CMailItemList::ColumnWidth(int column) const
{
    int width = std::max(kColumnWidth, m_grid->horizontalHeader()->sectionSizeHint(column));
    if (column == ColumnDate) {
        // The margins a cell leaves around its text, and the grid line it gives up.
        const int margins = 2 * (m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1)
            + (m_grid->showGrid() ? 1 : 0);
        // A text wraps unless its whole fractional width fits.
        const QFontMetricsF metrics(m_grid->font());
        for (const QString &date : kWidestDates)
            width = std::max(width, int(std::ceil(metrics.horizontalAdvance(date))) + margins);
    }
    return width;
}

void CMailItemList::SetUpGrid()
{
    for (int column = 0; column < ColumnCount; ++column)
        m_grid->setColumnWidth(column, ColumnWidth(column));
    m_nSortColumn = -1;
    m_nSortOrder = Qt::AscendingOrder;
    m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void CMailItemList::SetImageList(const CImageList *images)
{
    m_model->SetImageList(images);
}

void CMailItemList::Reset()
{
    TakeHandedOver();
    m_model->Clear();
    SetUpGrid();
}

// ---- Reading ----

int CMailItemList::GetDataRowCount() const
{
    TakeHandedOver();
    return m_model->rowCount();
}

QString CMailItemList::GetCellText(int row, int column) const
{
    TakeHandedOver();
    if (column < 0 || column >= ColumnCount)
        return QString();
    if (row == 0)
        return m_model->headerData(column, Qt::Horizontal).toString();
    const MailItemRow *item = m_model->Row(row - 1);
    return item ? item->Text(column).toString() : QString();
}

quint32 CMailItemList::GetRowData(int row) const
{
    TakeHandedOver();
    const MailItemRow *item = m_model->Row(row - 1);
    return item ? item->noteId : 0;
}

int CMailItemList::GetCellImage(int row, int column) const
{
    TakeHandedOver();
    return m_model->CellImage(row - 1, column);
}

QColor CMailItemList::GetRowColor(int row) const
{
    TakeHandedOver();
    return m_model->RowColor(row - 1);
}

int CMailItemList::GetRowHeight(int row) const
{
    TakeHandedOver();
    if (row == 0)
        return m_grid->horizontalHeader()->height();
    return row >= 1 && row <= m_model->rowCount() ? m_grid->rowHeight(row - 1) : 0;
}

QColor CMailItemList::KindColor(int itemKind)
{
    return CMailItemModel::KindColor(itemKind);
}

int CMailItemList::KindRowHeight(int itemKind)
{
    return itemKind != 2 && KindColor(itemKind).isValid() ? kTallRowHeight : 0;
}

// ---- Filling ----

void CMailItemList::AddRow(const QString &text, int itemKind)
{
    HandedOver(m_handOver.AddRow(text, itemKind));
}

void CMailItemList::SetLastRowText(int column, const QString &text)
{
    HandedOver(m_handOver.SetLastRowText(column, text));
}

void CMailItemList::SetLastRowData(quint32 data)
{
    HandedOver(m_handOver.SetLastRowData(data));
}

void CMailItemList::HandedOver(bool firstOfBatch)
{
    if (QThread::currentThread() == thread())
        TakeHandedOver();
    else if (firstOfBatch)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_handOverTimer.isActive())
                    m_handOverTimer.start(kHandOverMs);
            },
            Qt::QueuedConnection);
}

void CMailItemList::TakeHandedOver() const
{
    ShowHandedOver(m_handOver.Take());
}

void CMailItemList::TakeHandedOverSoon()
{
    if (std::optional<CMailItemHandOver::Batch> batch = m_handOver.TryTake())
        ShowHandedOver(std::move(*batch));
    else
        m_handOverTimer.start(kHandOverRetryMs);
}

void CMailItemList::ShowHandedOver(CMailItemHandOver::Batch batch) const
{
    if (batch.IsEmpty())
        return;
    const int first = m_model->rowCount();
    m_model->Apply(std::move(batch));
    std::vector<int> added;
    for (int row = first; row < m_model->rowCount(); ++row)
        if (KindRowHeight(m_model->Row(row)->kind))
            added.push_back(row);
    SetRowHeights(added);
}

void CMailItemList::SetRowHeights(const std::vector<int> &rows) const
{
    // With its updates off, the row header does not work out the positions of all
    // rows after each change; the grid repaints once when the changes are done.
    QHeaderView *header = m_grid->verticalHeader();
    const bool updates = header->updatesEnabled();
    header->setUpdatesEnabled(false);
    for (const int row : rows) {
        const int height = KindRowHeight(m_model->Row(row)->kind);
        const int wanted = height ? height : header->defaultSectionSize();
        if (header->sectionSize(row) != wanted)
            header->resizeSection(row, wanted);
    }
    header->setUpdatesEnabled(updates);
}

// ---- Sorting ----

void CMailItemList::SortByColumn(int column)
{
    m_nSortOrder = column == m_nSortColumn && m_nSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                  : Qt::AscendingOrder;
    m_nSortColumn = column;
    m_grid->horizontalHeader()->setSortIndicator(column, m_nSortOrder);
    Sort();
}

void CMailItemList::Sort()
{
    TakeHandedOver();
    if (m_pSortThread) {
        m_bSortAgain = true;
        return;
    }
    if (m_model->rowCount() <= kRowsSortedAtOnce) {
        ShowOrder(SortedRowOrder(m_model->Rows(), m_model->Order(), m_nSortColumn, m_nSortOrder));
        return;
    }
    // The thread sorts a copy of the rows (their texts are shared, not copied).
    m_nSortedGeneration = m_model->Generation();
    m_pSortThread = QThread::create(
        [this, rows = m_model->Rows(), order = m_model->Order(), column = m_nSortColumn, direction = m_nSortOrder] {
            m_sortedOrder = SortedRowOrder(rows, order, column, direction);
        });
    m_pSortThread->setObjectName(QStringLiteral("item list sort"));
    connect(m_pSortThread, &QThread::finished, this, &CMailItemList::OnSortEnded, Qt::QueuedConnection);
    m_pSortThread->start();
}

void CMailItemList::OnSortEnded()
{
    if (!m_pSortThread)
        return;
    m_pSortThread->wait();
    delete m_pSortThread;
    m_pSortThread = nullptr;
    std::vector<quint32> order = std::exchange(m_sortedOrder, {});
    TakeHandedOver();
    if (m_nSortColumn < 0) // reset meanwhile
        return;
    if (m_bSortAgain || m_model->Generation() != m_nSortedGeneration) {
        m_bSortAgain = false;
        Sort();
        return;
    }
    ShowOrder(std::move(order));
}

void CMailItemList::ShowOrder(std::vector<quint32> order)
{
    // Heights go with their rows: a place changes its height where a row of
    // another height comes to it. The heights of the rows, in the order they were
    // added, are looked up once, not row by row through the grid.
    const MailItemRows &rows = m_model->Rows();
    std::vector<int> heights(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        heights[size_t(i)] = KindRowHeight(rows.at(i).kind);
    const std::vector<quint32> &shown = m_model->Order();
    std::vector<int> changed;
    for (size_t row = 0; row < order.size(); ++row)
        if (heights[shown[row]] != heights[order[row]])
            changed.push_back(int(row));
    m_model->SetOrder(std::move(order));
    SetRowHeights(changed);
}

// ---- Preview requests ----

void CMailItemList::RequestPreview(int tableRow)
{
    if (const MailItemRow *item = m_model->Row(tableRow))
        Q_EMIT previewRequested(item->noteId, tableRow + 1);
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
