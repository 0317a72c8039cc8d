/*
 * Lays out two child panes around a draggable bar. MoveSplit turns a split position into both pane
 * rectangles, and Clamp keeps that position between the two minimums. resizeEvent re-places the
 * split from the remembered pane size. A press on the bar, or near it on a pane, starts a drag in
 * which only the band moves; release commits the position, and Esc abandons it.
 */
#include "wizard/controls/pane_splitter.h"

#include "platform/settings/profile_settings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// With the 5-pixel bar this is 2, so a split at x leaves the gap [x - 2, x + 3) between the panes.
constexpr int kHalfBar = CPaneSplitter::kBarWidth / 2;
const QColor kBandColour(172, 192, 205);

// A rectangle from Windows-style edges (right and bottom exclusive).
QRect Edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, qMax(0, right - left), qMax(0, bottom - top));
}

} // namespace

CPaneSplitter::CPaneSplitter(QWidget *parent) : QWidget(parent), m_pBand(new QWidget(this))
{
    setMouseTracking(true);
    // The splitter takes the focus itself when a drag starts, after noting who had it.
    setFocusPolicy(Qt::NoFocus);
    m_pBand->setAutoFillBackground(true);
    QPalette band = m_pBand->palette();
    band.setColor(QPalette::Window, kBandColour);
    m_pBand->setPalette(band);
    m_pBand->hide();
}

CPaneSplitter::~CPaneSplitter()
{
    // Written only for a pane that was laid out; the first pane starts at 0, so its right edge
    // equals its width.
    if (m_nSplit == SplitVertical && !m_rcFirst.isEmpty())
        ferry::WriteProfileInt(ProfileSection(m_nSplit, m_nId), QStringLiteral("VertSplitPos"),
                               m_rcFirst.left() + m_rcFirst.width());
    if (m_nSplit == SplitHorizontal && !m_rcSecond.isEmpty())
        ferry::WriteProfileInt(ProfileSection(m_nSplit, m_nId), QStringLiteral("HorizSplitPos"),
                               m_rcSecond.height());
}

QString CPaneSplitter::ProfileSection(Split split, int id)
{
    return (split == SplitVertical ? QStringLiteral("splt\\init_v") : QStringLiteral("splt\\init_h"))
        + QString::number(id);
}

void CPaneSplitter::Create(Split split, QWidget *first, QWidget *second, int id, int firstMin, int secondMin)
{
    m_nSplit = split;
    m_pFirst = first;
    m_pSecond = second;
    m_nId = id;
    m_nMinFirst = firstMin;
    m_nMinSecond = secondMin;
    // Reparented so the panes are laid out and deleted with the splitter, and filtered so a press
    // near the bar on a pane reaches eventFilter.
    for (QWidget *pane : {first, second}) {
        if (!pane)
            continue;
        pane->setParent(this);
        pane->installEventFilter(this);
        pane->show();
    }
    // The band was created before the panes, so it is raised to stay above them.
    m_pBand->raise();
    m_nLeftWidth = kInitialPaneSize;
    m_nBottomHeight = kInitialPaneSize;
    // A vertical split starts at 202, giving the first pane [0, 200) and the second [205, width);
    // a horizontal one is placed so the second pane is 200 high.
    if (split == SplitVertical)
        MoveSplit(kInitialPaneSize + kHalfBar);
    else
        MoveSplit(height() - kHalfBar - kInitialPaneSize);
}

int CPaneSplitter::SplitPosition() const
{
    return m_nSplitAt;
}

QRect CPaneSplitter::FirstPaneRect() const
{
    return m_rcFirst;
}

QRect CPaneSplitter::SecondPaneRect() const
{
    return m_rcSecond;
}

QRect CPaneSplitter::BarRect() const
{
    if (m_nSplit == SplitVertical)
        return Edges(m_nSplitAt - kBarWidth, 0, m_nSplitAt + kBarWidth, height());
    return Edges(0, m_nSplitAt - kBarWidth, width(), m_nSplitAt + kBarWidth);
}

void CPaneSplitter::MoveSplit(int position)
{
    m_nSplitAt = position;
    if (m_nSplit == SplitVertical) {
        m_rcFirst = Edges(0, 0, position - kHalfBar, height());
        m_rcSecond = Edges(m_rcFirst.left() + m_rcFirst.width() + kBarWidth, 0, width(), height());
    } else {
        m_rcSecond = Edges(0, position + kHalfBar, width(), height());
        m_rcFirst = Edges(0, 0, width(), m_rcSecond.top() - kBarWidth);
    }
    if (m_pFirst)
        m_pFirst->setGeometry(m_rcFirst);
    if (m_pSecond)
        m_pSecond->setGeometry(m_rcSecond);
    update();
}

int CPaneSplitter::Clamp(int position) const
{
    // The second minimum is applied first, so when both cannot fit the first wins: with width 300
    // and minimums 50 and 150, position 202 becomes 150.
    position = qMin(position, Extent() - m_nMinSecond);
    return qMax(position, m_nMinFirst);
}

void CPaneSplitter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The remembered size is not changed here, so a pane squeezed by a small window grows back to
    // it when there is room again.
    if (m_nSplit == SplitVertical)
        MoveSplit(Clamp(m_nLeftWidth + kHalfBar));
    else
        MoveSplit(Clamp(height() - kHalfBar - m_nBottomHeight));
}

bool CPaneSplitter::StartDrag(const QPoint &at)
{
    if (m_bDragging || !BarRect().contains(at))
        return false;
    m_bDragging = true;
    // The focus is taken so that Esc reaches keyPressEvent, after the old holder is noted for
    // CancelDrag. The grab keeps moves and the release coming even over the panes or outside the
    // splitter.
    m_pFocusBeforeDrag = QApplication::focusWidget();
    setFocus(Qt::MouseFocusReason);
    grabMouse(m_nSplit == SplitVertical ? Qt::SplitHCursor : Qt::SplitVCursor);
    TrackDrag(at);
    m_pBand->show();
    return true;
}

void CPaneSplitter::TrackDrag(const QPoint &at)
{
    const int position = Clamp(Along(at));
    if (m_nSplit == SplitVertical)
        m_pBand->setGeometry(position, 0, kBarWidth, height());
    else
        m_pBand->setGeometry(0, position - 3, width(), kBarWidth);
    m_pBand->raise();
}

void CPaneSplitter::EndDrag(const QPoint &at)
{
    const int position = Clamp(Along(at));
    m_pBand->hide();
    m_bDragging = false;
    releaseMouse();
    MoveSplit(position);
    if (m_nSplit == SplitVertical)
        m_nLeftWidth = m_rcFirst.width();
    else
        m_nBottomHeight = m_rcSecond.height();
}

void CPaneSplitter::CancelDrag()
{
    m_pBand->hide();
    m_bDragging = false;
    releaseMouse();
    // The panes and the remembered size are untouched; only the focus goes back.
    if (m_pFocusBeforeDrag)
        m_pFocusBeforeDrag->setFocus(Qt::OtherFocusReason);
    m_pFocusBeforeDrag = nullptr;
}

void CPaneSplitter::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !StartDrag(event->position().toPoint()))
        QWidget::mousePressEvent(event);
}

void CPaneSplitter::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (m_bDragging)
        TrackDrag(at);
    else if (BarRect().contains(at))
        setCursor(m_nSplit == SplitVertical ? Qt::SplitHCursor : Qt::SplitVCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void CPaneSplitter::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_bDragging && event->button() == Qt::LeftButton)
        EndDrag(event->position().toPoint());
    QWidget::mouseReleaseEvent(event);
}

void CPaneSplitter::keyPressEvent(QKeyEvent *event)
{
    if (m_bDragging && event->key() == Qt::Key_Escape) {
        CancelDrag();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A press on a pane's edge within the bar's reach starts a drag too.
bool CPaneSplitter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && (watched == m_pFirst || watched == m_pSecond)) {
        const auto *press = static_cast<QMouseEvent *>(event);
        // With the split at 202, the bar reaches 197 to 206 and the first pane ends at 199, so a
        // press at x 197 to 199 in that pane starts a drag. Consuming the press keeps the pane
        // from handling it too.
        const QPoint at = static_cast<QWidget *>(watched)->mapTo(this, press->position().toPoint());
        if (press->button() == Qt::LeftButton && StartDrag(at))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CPaneSplitter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Only the gap between the panes shows this fill.
    painter.fillRect(rect(), palette().window());
}
