#pragma once

// CToolButton: the program's picture button. It shows its normal picture, a second
// picture while the pointer rests on it, and the picture pushed one pixel down and
// to the right while it is pressed; it takes exactly the size of its normal
// picture. Without pictures it is drawn as a plain push button with its text,
// which is how buttons that only want the tooltip use it; a text wider than the
// button wraps onto more lines.

#include "wizard/controls/tooltip_text.h"

#include <QAbstractButton>
#include <QPixmap>

class CToolButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit CToolButton(QWidget *parent = nullptr);

    // The pictures by resource number (see bitmaps.h); the same number twice for a
    // button with one picture. A hover number that names no picture leaves the
    // normal picture showing under the pointer. False when the normal picture does
    // not exist (the button then stays as it was).
    bool LoadBitmaps(int normalId, int hoverId);
    bool SetBitmaps(const QPixmap &normal, const QPixmap &hover);

    void SetTooltipText(const QString &text, bool activate = true);
    QString TooltipText() const { return m_tooltip.Text(); }

    bool IsHover() const { return m_bHover; }
    QSize sizeHint() const override;
    // The height that shows the whole caption at that width, wrapped where it is
    // wider than the button; the picture's height for a button with pictures.
    int CaptionHeightForWidth(int width) const;

protected:
    bool event(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_bHover = false;
    QPixmap m_bmpNormal;
    QPixmap m_bmpHover;
    ferry::controls::ButtonTooltip m_tooltip;
};
