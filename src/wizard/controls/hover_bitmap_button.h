#pragma once

// CHoverBitmapButton: the program's text push button, drawn by the style, with a
// tooltip and tracking of the pointer over it. It knows whether the pointer rests
// on it (not when the pointer came in with the left button already held down
// elsewhere), takes the keyboard focus when clicked, gives the focus on to the next
// control when it is disabled while it has it, and turns a double click into two
// clicks.

#include "wizard/controls/tooltip_text.h"

#include <QPushButton>

class CHoverBitmapButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CHoverBitmapButton(QWidget *parent = nullptr);
    explicit CHoverBitmapButton(const QString &text, QWidget *parent = nullptr);

    // Sets the tooltip text, shown over the whole button; a second call replaces
    // it. activate false keeps the tip from showing. A long text wraps at about
    // 400 pixels.
    void SetTooltipText(const QString &text, bool activate = true);
    QString TooltipText() const { return m_tooltip.Text(); }

    bool IsMouseOnButton() const { return m_bMouseOnButton; }

protected:
    bool event(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void StartHover();
    void CancelHover();
    void PassFocusOn();

    bool m_bMouseOnButton = false;
    ferry::controls::ButtonTooltip m_tooltip;
};
