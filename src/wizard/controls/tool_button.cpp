/*
 * A button with two painting modes, chosen by whether m_bmpNormal is null. With a picture,
 * SetBitmaps fixes the widget to the picture's size and paintEvent draws the hover or normal
 * picture, shifted one pixel while down. Without one, the style draws a push button and the
 * caption wraps when wider than the contents rectangle. enterEvent and leaveEvent keep m_bHover;
 * event lets m_tooltip see every event before the base class.
 */
#include "wizard/controls/tool_button.h"

#include "wizard/controls/bitmaps.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

CToolButton::CToolButton(QWidget *parent) : QAbstractButton(parent)
{
}

bool CToolButton::LoadBitmaps(int normalId, int hoverId)
{
    // A null normal pixmap from LoadBitmap makes SetBitmaps return false.
    return SetBitmaps(ferry::controls::LoadBitmap(normalId), ferry::controls::LoadBitmap(hoverId));
}

bool CToolButton::SetBitmaps(const QPixmap &normal, const QPixmap &hover)
{
    // Rejected before any member changes, so an earlier pair of pictures stays.
    if (normal.isNull())
        return false;
    m_bmpNormal = normal;
    m_bmpHover = hover;
    // Logical size: a 64×32 pixmap at device pixel ratio 2 gives 32×16.
    setFixedSize(normal.deviceIndependentSize().toSize());
    update();
    return true;
}

void CToolButton::SetTooltipText(const QString &text, bool activate)
{
    m_tooltip.Set(text, activate);
}

QSize CToolButton::sizeHint() const
{
    if (!m_bmpNormal.isNull())
        return m_bmpNormal.deviceIndependentSize().toSize();
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, textSize, this);
}

int CToolButton::CaptionHeightForWidth(int width) const
{
    if (!m_bmpNormal.isNull())
        return m_bmpNormal.deviceIndependentSize().toSize().height();
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    // The style's vertical padding is measured as kProbeHeight minus the contents height it
    // leaves, then added to the wrapped caption's height: contents 990 tall means 10 pixels, and
    // two 16-pixel lines give 42.
    constexpr int kProbeHeight = 1000;
    option.rect = QRect(0, 0, width, kProbeHeight);
    const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // A very tall rectangle, so the wrapped height is never cut short.
    const QRect caption = fontMetrics().boundingRect(QRect(0, 0, room.width(), kProbeHeight * 100),
                                                     Qt::AlignCenter | Qt::TextWordWrap, text());
    return caption.height() + kProbeHeight - room.height();
}

bool CToolButton::event(QEvent *event)
{
    // A handled event is consumed here and never reaches the base class.
    if (m_tooltip.Handle(this, event))
        return true;
    return QAbstractButton::event(event);
}

void CToolButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_bHover = true;
    update();
}

void CToolButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_bHover = false;
    update();
}

void CToolButton::paintEvent(QPaintEvent *)
{
    if (m_bmpNormal.isNull()) {
        QStylePainter painter(this);
        QStyleOptionButton option;
        option.initFrom(this);
        option.text = text();
        option.icon = icon();
        option.iconSize = iconSize();
        if (isDown())
            option.state |= QStyle::State_Sunken;
        else
            option.state |= QStyle::State_Raised;
        const QRect captionRect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        // Single-line width of the caption against the contents width decides whether wrapping is
        // needed.
        if (fontMetrics().horizontalAdvance(option.text) <= captionRect.width()) {
            painter.drawControl(QStyle::CE_PushButton, option);
            return;
        }
        // A caption wider than the button wraps onto more lines.
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        style()->drawItemText(&painter, captionRect, Qt::AlignCenter | Qt::TextWordWrap, option.palette, isEnabled(),
                              text(), QPalette::ButtonText);
        return;
    }
    QPainter painter(this);
    // The hover picture is used only when one was loaded.
    const QPixmap &picture = m_bHover && !m_bmpHover.isNull() ? m_bmpHover : m_bmpNormal;
    if (isDown()) {
        // Filled first because the shifted picture leaves a one-pixel strip uncovered at the top
        // and left.
        painter.fillRect(rect(), palette().button());
        painter.drawPixmap(1, 1, picture);
    } else {
        painter.drawPixmap(0, 0, picture);
    }
}
