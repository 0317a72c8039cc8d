// The frame theme: the backgrounds it paints behind the bars, by title and width.

#include "wizard/controls/frame_theme.h"

#include "controls_test_util.h"
#include "wizard/controls/bitmaps.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace controlstest;

namespace {

// Magenta marks every pixel the theme left unpainted.
const QColor kUntouched(255, 0, 255);

// Paints one command bar of that title and width into a magenta canvas.
QImage PaintBar(CFrameTheme &theme, const QString &title, int width)
{
    QImage canvas(width, 40, QImage::Format_RGB32);
    canvas.fill(kUntouched);
    QToolBar bar;
    bar.setWindowTitle(title);
    QPainter painter(&canvas);
    theme.FillCommandBar(&painter, &bar, canvas.rect());
    return canvas;
}

// Paints the dock background into a magenta canvas 100 pixels high.
QImage PaintDock(CFrameTheme &theme, int width)
{
    QImage canvas(width, 100, QImage::Format_RGB32);
    canvas.fill(kUntouched);
    QPainter painter(&canvas);
    theme.FillDockBar(&painter, canvas.rect());
    return canvas;
}

} // namespace

TEST(FrameTheme, CommandBarsAreFlatExceptAWideStandardToolbar)
{
    CFrameTheme theme;
    struct Case {
        const char *title;
        int width;
        enum { Flat, Band, Nothing } look;
    };
    const Case cases[] = {
        {"Menu Bar", 300, Case::Flat},
        {"standard", 300, Case::Flat},   // titles compare exactly
        {"Standard", 300, Case::Band},
        {"Standard", 99, Case::Nothing}, // no wider than the band: left to the dock
    };
    // The band picture's top-left pixel identifies a band painted from the left edge.
    const QColor bandTopLeft = ferry::controls::LoadBitmap(ferry::controls::BitmapToolbarBand).toImage().pixelColor(0, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.width));
        const QImage painted = PaintBar(theme, QString::fromLatin1(c.title), c.width);
        const QColor pixel = painted.pixelColor(0, 0);
        switch (c.look) {
        case Case::Flat: EXPECT_EQ(pixel, CFrameTheme::kBarColor); break;
        case Case::Band: EXPECT_EQ(pixel, bandTopLeft); break;
        case Case::Nothing: EXPECT_EQ(pixel, kUntouched); break;
        }
    }
    // A row wider than the logo ends in the logo, on white.
    EXPECT_EQ(PaintBar(theme, QStringLiteral("Standard"), 800).pixelColor(799, 0), QColor(Qt::white));
    EXPECT_EQ(PaintBar(theme, QStringLiteral("Standard"), 800).pixelColor(0, 0), bandTopLeft);
    // After 40-pixel-high bars were painted, both measurements report 40.
    EXPECT_EQ(theme.MenuBarHeight(), 40);
    EXPECT_EQ(theme.ToolbarBottom(), 40);
}

TEST(FrameTheme, TheDockShowsTheBandBelowTheMenuAndTheLogoAtTheRight)
{
    CFrameTheme theme; // the menu bar has not been painted: 23 pixels are assumed
    const QImage logo = ferry::controls::LoadBitmap(ferry::controls::BitmapLogo).toImage();
    const QImage dock = PaintDock(theme, 600);
    // Row 22 still belongs to the assumed 23-pixel menu bar; row 23 starts the band.
    EXPECT_EQ(dock.pixelColor(10, 22), CFrameTheme::kBarColor);
    EXPECT_NE(dock.pixelColor(10, 23), CFrameTheme::kBarColor);
    EXPECT_NE(dock.pixelColor(10, 23), kUntouched);
    // The 361-pixel logo is right-aligned and starts at the band's top: dock x 599 matches logo x
    // 360, and dock y 33 matches logo y 10.
    EXPECT_EQ(dock.pixelColor(599, 23 + 10), logo.pixelColor(360, 10));
    // 600 - 361 + 100 = 339, so dock x 339 matches logo x 100.
    EXPECT_EQ(dock.pixelColor(600 - 361 + 100, 23 + 20), logo.pixelColor(100, 20));

    // No wider than the logo: neither band nor logo.
    const QImage narrow = PaintDock(theme, 361);
    EXPECT_EQ(narrow.pixelColor(10, 40), kUntouched);
    EXPECT_EQ(narrow.pixelColor(200, 40), kUntouched);
}

TEST(FrameTheme, InstalledOnAWindowItPaintsTheMenuAndStatusBars)
{
    QMainWindow window;
    window.menuBar()->setWindowTitle(QStringLiteral("Menu Bar"));
    window.menuBar()->addMenu(QStringLiteral("File"));
    window.addToolBar(QStringLiteral("Standard"))->addAction(QStringLiteral("Go"));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.setCentralWidget(new QWidget);
    window.resize(800, 300);
    // The theme is created without a parent; Install makes the window its parent, as the last
    // check shows.
    auto *theme = new CFrameTheme;
    theme->Install(&window);
    ASSERT_TRUE(ShowActive(window));

    const QImage painted = Painted(window);
    const QRect menu = window.menuBar()->geometry();
    const QRect status = window.statusBar()->geometry();
    // Points near the right end of each bar lie away from the "File" menu and the "Ready" message,
    // so they show the background.
    EXPECT_EQ(painted.pixelColor(menu.right() - 2, menu.center().y()), CFrameTheme::kBarColor);
    EXPECT_EQ(painted.pixelColor(status.right() - 30, status.bottom() - 1), CFrameTheme::kBarColor);
    EXPECT_EQ(theme->parent(), &window);
}
