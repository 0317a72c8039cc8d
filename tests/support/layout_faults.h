#pragma once

// The layout tests of the pages and dialogs: the application fonts they run
// with, and what of a window's texts is cut off or overlaps.
//
// The fonts are set by the test, never taken from what the machine happens to
// have: the application's own font, the same family three points larger (a
// font of other metrics) and at 15 points (a desktop's large font), so that a
// place sized in fixed pixels is too small for one of them on any machine. A window takes the font when it is made, so a
// test makes its windows after setting it.

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace layouttest {

// The fonts a layout test runs with, each with a name for the test's trace.
struct TestFont {
    QString name;
    QFont font;
};
QList<TestFont> TestFonts();
inline constexpr int kTestFontCount = 3;

// Sets the application font for its life, then puts the one before back.
class ScopedApplicationFont
{
public:
    explicit ScopedApplicationFont(const QFont &font);
    ~ScopedApplicationFont();
    ScopedApplicationFont(const ScopedApplicationFont &) = delete;
    ScopedApplicationFont &operator=(const ScopedApplicationFont &) = delete;

private:
    QFont m_previous;
};

// What is wrong with the shown widgets inside the container, one sentence each:
// a text that does not fit its label, button, check box, edit, box title, list
// header, column caption or list cell (a cell whose tooltip holds its whole text
// may cut it); a list that shows no row below its header; a widget that leaves
// its parent or overlaps a shown sibling.
// Plain containers (widgets, frames, group boxes, button boxes) are looked into;
// lists, text views and other compound controls are checked as one.
QStringList LayoutFaults(const QWidget *container);

// The height the text needs at that width, wrapped at word boundaries.
int WrappedTextHeight(const QFont &font, const QString &text, int width);

} // namespace layouttest
