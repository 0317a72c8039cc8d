/*
 * Tracks whether the pointer rests on a push button and manages its focus. Enter, move, leave,
 * focus-out and disabling all lead to StartHover or CancelHover, which keep m_bMouseOnButton and
 * repaint only when it changes. A press gives the enabled button the focus, and disabling a
 * focused button first passes the focus on through the tab chain. Every event is offered to the
 * tooltip helper first.
 */
#include "wizard/controls/hover_bitmap_button.h"


#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QMouseEvent>

CHoverBitmapButton::CHoverBitmapButton(QWidget *parent) : CHoverBitmapButton(QString(), parent)
{
}

CHoverBitmapButton::CHoverBitmapButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setAttribute(Qt::WA_Hover);
    // Mouse tracking makes moves arrive with no button held, so hover starts on the first move in.
    setMouseTracking(true);
}

void CHoverBitmapButton::SetTooltipText(const QString &text, bool activate)
{
    m_tooltip.Set(text, activate);
}

bool CHoverBitmapButton::event(QEvent *event)
{
    // An event the tooltip helper handles stops here and never reaches the push button.
    if (m_tooltip.Handle(this, event))
        return true;
    return QPushButton::event(event);
}

void CHoverBitmapButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    StartHover();
}

void CHoverBitmapButton::mouseMoveEvent(QMouseEvent *event)
{
    QPushButton::mouseMoveEvent(event);
    // While a button is held, the widget keeps getting moves outside its rect; those end the
    // hover.
    if (rect().contains(event->position().toPoint()))
        StartHover();
    else
        CancelHover();
}

void CHoverBitmapButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    CancelHover();
}

void CHoverBitmapButton::mousePressEvent(QMouseEvent *event)
{
    if (isEnabled())
        setFocus(Qt::MouseFocusReason);
    QPushButton::mousePressEvent(event);
}

void CHoverBitmapButton::focusOutEvent(QFocusEvent *event)
{
    QPushButton::focusOutEvent(event);
    CancelHover();
}

void CHoverBitmapButton::changeEvent(QEvent *event)
{
    // Only disabling counts here. The focus is moved on while hasFocus still reports it; enabling
    // again sets no hover until the pointer moves or re-enters.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        if (hasFocus())
            PassFocusOn();
        CancelHover();
    }
    QPushButton::changeEvent(event);
}

void CHoverBitmapButton::StartHover()
{
    // A pointer dragged in with the left button held down elsewhere is no hover.
    if (m_bMouseOnButton || (QApplication::mouseButtons() & Qt::LeftButton))
        return;
    m_bMouseOnButton = true;
    update();
}

void CHoverBitmapButton::CancelHover()
{
    if (!m_bMouseOnButton)
        return;
    m_bMouseOnButton = false;
    update();
}

// The next control in the window's tab order after this button takes the focus;
// without one, the parent.
void CHoverBitmapButton::PassFocusOn()
{
    // The walk ends when the chain comes back round to this button.
    for (QWidget *next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain()) {
        if (next->window() == window() && next->isEnabled() && next->isVisibleTo(window())
            && (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    if (QWidget *parent = parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
}
