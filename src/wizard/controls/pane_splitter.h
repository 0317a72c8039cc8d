#pragma once

// CPaneSplitter: holds two panes, side by side (a vertical split) or one above the
// other (a horizontal split), with a 5-pixel bar between them that the user drags.
// While dragging, a band shows where the bar will go; the panes move when the
// button is released, and Esc cancels the drag (the focus goes back where it was).
// The split never comes closer to an edge than that side's minimum.
//
// A new splitter shows the first pane of a vertical split 200 pixels wide and the
// second pane of a horizontal split 200 pixels high; the splitter keeps that width
// (or height) when it is resized, squeezing the pane as far as the minimums demand
// and restoring it when there is room again. When it is destroyed it writes the
// position to the program's profile: a vertical splitter "VertSplitPos" (the first
// pane's width) in the section "splt\init_v<id>", a horizontal one
// "HorizSplitPos" (the second pane's height) in "splt\init_h<id>".
//
// Geometry, for a vertical split at x: the first pane covers [0, x - 2), the second
// [x + 3, width); a press within [x - 5, x + 5) grabs the bar. A horizontal split
// at y the same way downwards. The panes become children of the splitter (and are
// deleted with it).

#include <QWidget>

class CPaneSplitter : public QWidget
{
    Q_OBJECT
public:
    enum Split { SplitVertical = 1, SplitHorizontal = 2 };
    static constexpr int kBarWidth = 5;
    static constexpr int kInitialPaneSize = 200;

    explicit CPaneSplitter(QWidget *parent = nullptr);
    ~CPaneSplitter() override;

    // Takes the two panes (left and right, or top and bottom) and the smallest
    // distances of the split from the first and the second edge; id names the
    // profile section. Call once.
    void Create(Split split, QWidget *first, QWidget *second, int id, int firstMin, int secondMin);

    // The split position (x of a vertical split, y of a horizontal one).
    int SplitPosition() const;
    QRect FirstPaneRect() const;
    QRect SecondPaneRect() const;
    bool IsDragging() const { return m_bDragging; }
    // The band shown during a drag (hidden otherwise).
    QWidget *Band() const { return m_pBand; }

    // The profile section of a splitter ("splt\init_v61191").
    static QString ProfileSection(Split split, int id);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool StartDrag(const QPoint &at);
    void TrackDrag(const QPoint &at);
    void EndDrag(const QPoint &at);
    void CancelDrag();
    void MoveSplit(int position);
    int Clamp(int position) const;
    QRect BarRect() const;
    int Along(const QPoint &at) const { return m_nSplit == SplitVertical ? at.x() : at.y(); }
    int Extent() const { return m_nSplit == SplitVertical ? width() : height(); }

    Split m_nSplit = SplitVertical;
    QWidget *m_pFirst = nullptr;
    QWidget *m_pSecond = nullptr;
    int m_nId = 0;
    int m_nMinFirst = 0;
    int m_nMinSecond = 0;
    int m_nLeftWidth = kInitialPaneSize;      // kept across resizes (vertical split)
    int m_nBottomHeight = kInitialPaneSize;   // kept across resizes (horizontal split)
    int m_nSplitAt = 0;
    QRect m_rcFirst, m_rcSecond;
    bool m_bDragging = false;
    QWidget *m_pFocusBeforeDrag = nullptr;
    QWidget *m_pBand;
};
