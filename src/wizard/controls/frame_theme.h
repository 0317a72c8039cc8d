#pragma once

// CFrameTheme: the look of the main window's bars. It draws the style's bars as
// the style does, except for three backgrounds:
// - the menu bar (titled "Menu Bar") and every toolbar other than "Standard": flat
//   light blue-grey (216, 229, 242);
// - the "Standard" toolbar, which spans its row: the band picture (bitmap 246)
//   stretched over the row with the product logo (bitmap 130) at its right end,
//   both as high as the row; when the toolbar is no wider than the band the theme
//   paints nothing there and the dock area shows through;
// - the dock area behind the menu bar and the toolbars, where no bar covers it:
//   the light strip behind the menu bar, the band stretched below it and the logo
//   at the right end; nothing of this when the window is no wider than the logo;
// - the status bar: flat light blue-grey.
// Bars are told apart by their window titles, compared exactly.
//
// Install it on the main window once its bars exist; the window then owns it.

#include <QColor>
#include <QProxyStyle>

class QMainWindow;

class CFrameTheme : public QProxyStyle
{
    Q_OBJECT
public:
    static const QColor kBarColor;           // 216, 229, 242
    static constexpr int kDefaultMenuBarHeight = 23;

    CFrameTheme();

    // Makes the theme the style of the window's menu bar, toolbars and status bar
    // and paints the dock area behind them.
    void Install(QMainWindow *window);

    // The three backgrounds, for a bar (or the dock area) of that size.
    void FillCommandBar(QPainter *painter, const QWidget *bar, const QRect &client);
    void FillDockBar(QPainter *painter, const QRect &client);
    void FillStatusBar(QPainter *painter, const QRect &client);

    // As last painted: the bottom of the "Standard" toolbar and the height of the
    // menu bar (0 until the menu bar has been painted).
    int ToolbarBottom() const { return m_nToolbarBottom; }
    int MenuBarHeight() const { return m_nMenuBarHeight; }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void PaintBandRow(QPainter *painter, const QRect &row, const QPixmap &band);
    QRect DockRect(const QMainWindow *window) const;

    int m_nToolbarBottom = 0;
    int m_nMenuBarHeight = 0;
};
