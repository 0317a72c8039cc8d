/*
 * Paints the main window's bar backgrounds as a proxy style: drawControl and drawPrimitive send
 * the toolbar, menu-bar and status-bar backgrounds to the Fill methods and hand every other
 * element to the wrapped style. An event filter on the window paints the dock area behind the top
 * bars on each window paint, before the window handles the event itself. FillCommandBar records
 * the menu bar's height, which FillDockBar uses to place the band below the menu strip; until the
 * menu bar has been painted once, kDefaultMenuBarHeight is used instead.
 */
#include "wizard/controls/frame_theme.h"

#include "wizard/controls/bitmaps.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QStatusBar>
#include <QStyleOption>
#include <QToolBar>

using ferry::controls::LoadBitmap;

namespace {

// Bars are recognised by these exact window titles. A bar with any other title gets the flat
// colour, and for a menu bar that means its height goes unrecorded.
const QString kStandardTitle = QStringLiteral("Standard");
const QString kMenuBarTitle = QStringLiteral("Menu Bar");

} // namespace

const QColor CFrameTheme::kBarColor(216, 229, 242);

CFrameTheme::CFrameTheme() = default;

void CFrameTheme::Install(QMainWindow *window)
{
    // Parenting the style to the window makes the window delete it, so the style lives as long as
    // the bars that use it.
    setParent(window);
    window->menuBar()->setStyle(this);
    // Only the toolbars that exist now are styled; a toolbar added later keeps its own style.
    for (QToolBar *bar : window->findChildren<QToolBar *>())
        bar->setStyle(this);
    window->statusBar()->setStyle(this);
    // The dock area is painted through this filter: the window's paint events reach eventFilter
    // first.
    window->installEventFilter(this);
    window->update();
}

// For the Standard toolbar the band row is painted only when the band loads and the bar is wider
// than the band; otherwise nothing is painted and what lies behind shows through. Every other bar
// gets the flat colour. client.bottom() + 1 is the bar's height because drawControl passes the
// widget rect, which starts at 0.
void CFrameTheme::FillCommandBar(QPainter *painter, const QWidget *bar, const QRect &client)
{
    if (!painter)
        return;
    const QString title = bar ? bar->windowTitle() : QString();
    if (title == kStandardTitle) {
        const QPixmap band = LoadBitmap(ferry::controls::BitmapToolbarBand);
        if (!band.isNull()) {
            // Recorded even when the row then turns out too narrow to paint.
            m_nToolbarBottom = client.bottom() + 1;
            if (client.width() > band.width()) {
                PaintBandRow(painter, client, band);
                return;
            }
        }
    } else {
        painter->fillRect(client, kBarColor);
    }
    if (title == kMenuBarTitle)
        m_nMenuBarHeight = client.bottom() + 1;
}

// The band stretched over the row and, when the row is wider than the logo, the
// logo at its right end on white, both as high as the row.
void CFrameTheme::PaintBandRow(QPainter *painter, const QRect &row, const QPixmap &band)
{
    const QPixmap logo = LoadBitmap(ferry::controls::BitmapLogo);
    // The logo is scaled to the row's height, keeping its proportions: a 100 by 20 logo in a
    // 30-high row is 150 wide, and in a 600-wide row the band then takes 450 and the logo the last
    // 150. A logo that fails to load, or a row not wider than the scaled logo, leaves the band
    // over the whole row.
    const int logoWidth = logo.isNull() || logo.height() <= 0 ? 0 : logo.width() * row.height() / logo.height();
    const bool withLogo = logoWidth > 0 && row.width() > logoWidth;
    const int bandWidth = withLogo ? row.width() - logoWidth : row.width();
    painter->drawPixmap(QRect(row.left(), row.top(), bandWidth, row.height()), band);
    if (withLogo) {
        const QRect logoArea(row.left() + bandWidth, row.top(), logoWidth, row.height());
        painter->fillRect(logoArea, Qt::white);
        painter->drawPixmap(logoArea, logo);
    }
}

void CFrameTheme::FillDockBar(QPainter *painter, const QRect &client)
{
    const QPixmap logo = LoadBitmap(ferry::controls::BitmapLogo);
    const QPixmap band = LoadBitmap(ferry::controls::BitmapToolbarBand);
    // Without the logo nothing is painted, even when the band loaded.
    if (!painter || logo.isNull())
        return;
    painter->save();
    // The clip keeps the fills inside the dock rect; save and restore keep the clip out of the
    // window's later painting.
    painter->setClipRect(client, Qt::IntersectClip);
    const int right = client.right() + 1;
    const int bottom = client.bottom() + 1;
    const int logoWidth = logo.width();
    if (!band.isNull() && right > logoWidth) {
        // Before the menu bar has been painted its height is unknown, so the default places the
        // band; it stays until FillCommandBar records the real height.
        if (m_nMenuBarHeight <= 0)
            m_nMenuBarHeight = kDefaultMenuBarHeight;
        const int menu = m_nMenuBarHeight;
        // For a dock rect 800 by 60 at the origin, a 120-wide logo and a 23-high menu bar: white
        // from y 23 down, 680 wide; the band 680 wide at y 23; the bar colour over the top 23
        // rows; white from x 680 to the right end; then the logo at x 680, y 23.
        const int bandWidth = right - logoWidth;
        painter->fillRect(QRect(client.left(), client.top() + menu, bandWidth, bottom - client.top() - menu), Qt::white);
        painter->drawPixmap(QRect(client.left(), client.top() + menu, bandWidth, band.height()), band);
        painter->fillRect(QRect(client.left(), client.top(), right, client.top() + menu), kBarColor);
        painter->fillRect(QRect(QPoint(bandWidth, client.top() + menu), QPoint(right - 1, bottom - 1)), Qt::white);
    }
    if (client.width() > logoWidth) {
        if (m_nMenuBarHeight <= 0)
            m_nMenuBarHeight = kDefaultMenuBarHeight;
        painter->drawPixmap(right - logoWidth, client.top() + m_nMenuBarHeight, logo);
    }
    painter->restore();
}

void CFrameTheme::FillStatusBar(QPainter *painter, const QRect &client)
{
    painter->fillRect(client, kBarColor);
}

void CFrameTheme::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    // Qt's drawing hooks are const, but the Fill methods record bar heights, hence the cast.
    auto *self = const_cast<CFrameTheme *>(this);
    switch (element) {
    case CE_ToolBar:
        // The widget's own rect starts at 0, which FillCommandBar relies on when it records
        // heights.
        self->FillCommandBar(painter, widget, widget ? widget->rect() : option->rect);
        return;
    case CE_MenuBarEmptyArea:
        self->FillCommandBar(painter, widget, widget ? widget->rect() : option->rect);
        return;
    case CE_MenuBarItem:
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            // The items lie on the bar's colour.
            QStyleOptionMenuItem onBar = *item;
            onBar.palette.setColor(QPalette::Window, kBarColor);
            onBar.palette.setColor(QPalette::Button, kBarColor);
            QProxyStyle::drawControl(element, &onBar, painter, widget);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void CFrameTheme::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    if (element == PE_PanelStatusBar) {
        const_cast<CFrameTheme *>(this)->FillStatusBar(painter, option->rect);
        return;
    }
    if (element == PE_PanelMenuBar || element == PE_PanelToolBar)
        return; // the bar's background is painted whole by drawControl
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QRect CFrameTheme::DockRect(const QMainWindow *window) const
{
    // The bottom of the lowest visible top bar: the menu bar, then any visible toolbar docked at
    // the top; with none visible the rect has zero height.
    int bottom = 0;
    if (const QWidget *menu = window->menuWidget(); menu && menu->isVisible())
        bottom = menu->geometry().bottom() + 1;
    for (const QToolBar *bar : window->findChildren<QToolBar *>())
        if (bar->isVisible() && window->toolBarArea(bar) == Qt::TopToolBarArea)
            bottom = qMax(bottom, bar->geometry().bottom() + 1);
    return QRect(0, 0, window->width(), bottom);
}

bool CFrameTheme::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        if (auto *window = qobject_cast<QMainWindow *>(watched)) {
            QPainter painter(window);
            // Painting is clipped to the region being repainted; the event is then passed on, so
            // the window and its bars still paint over this.
            painter.setClipRegion(static_cast<QPaintEvent *>(event)->region());
            FillDockBar(&painter, DockRect(window));
        }
    }
    return QProxyStyle::eventFilter(watched, event);
}
