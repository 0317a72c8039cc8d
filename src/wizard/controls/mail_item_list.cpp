#include "wizard/controls/mail_item_list.h"

#include "wizard/controls/mail_item_model.h"
#include "wizard/controls/mail_item_sort.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

namespace {

constexpr int kColumnWidth = 130;
constexpr int kHeaderHeight = 20;
constexpr int kTallRowHeight = 50;
// How long the rows a worker adds wait to be handed over together.
constexpr int kHandOverMs = 25;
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
    header->setFixedHeight(kHeaderHeight);
    header->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: rgb(198, 226, 255);"
                                         " font-weight: bold; border: 1px solid rgb(160, 180, 200); }"));
    connect(header, &QHeaderView::sectionClicked, this, &CMailItemList::SortByColumn);
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() >= 0)
            RequestPreview(index.row());
    });
    m_grid->installEventFilter(this);

    m_handOverTimer.setSingleShot(true);
    m_handOverTimer.setInterval(kHandOverMs);
    connect(&m_handOverTimer, &QTimer::timeout, this, [this] { TakeHandedOver(); });
    SetUpGrid();
}

CMailItemList::~CMailItemList()
{
    if (m_pSortThread) {
        m_pSortThread->wait();
        delete m_pSortThread;
    }
}

void CMailItemList::SetUpGrid()
{
    for (int column = 0; column < ColumnCount; ++column)
        m_grid->setColumnWidth(column, kColumnWidth);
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
                    m_handOverTimer.start();
            },
            Qt::QueuedConnection);
}

void CMailItemList::TakeHandedOver() const
{
    CMailItemHandOver::Batch batch = m_handOver.Take();
    if (batch.IsEmpty())
        return;
    const int first = m_model->rowCount();
    m_model->Apply(std::move(batch));
    SetRowHeights(first);
}

void CMailItemList::SetRowHeights(int first) const
{
    // With updates off, the header does not work out positions after every
    // change; the grid repaints once they are all done.
    QHeaderView *rows = m_grid->verticalHeader();
    const int defaultHeight = rows->defaultSectionSize();
    const bool updates = rows->updatesEnabled();
    rows->setUpdatesEnabled(false);
    for (int row = first; row < m_model->rowCount(); ++row) {
        const int height = KindRowHeight(m_model->Row(row)->kind);
        const int wanted = height ? height : defaultHeight;
        if (rows->sectionSize(row) != wanted)
            rows->resizeSection(row, wanted);
    }
    rows->setUpdatesEnabled(updates);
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
    m_model->SetOrder(std::move(order));
    // Heights go with their rows.
    SetRowHeights(0);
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
