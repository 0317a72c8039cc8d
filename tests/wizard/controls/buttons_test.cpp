// The hover button and the tool button: clicks, focus, hover and pictures.

#include "wizard/controls/hover_bitmap_button.h"
#include "wizard/controls/tool_button.h"

#include "controls_test_util.h"

#include <QApplication>
#include <QLineEdit>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace controlstest;

namespace {

class ButtonWindow : public ::testing::Test
{
protected:
    // field, button and next are laid out in that order, and the disabling test expects the focus
    // to move from the button on to next.
    ButtonWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(button);
        layout->addWidget(next);
        // Waits until the window is active so that focus and pointer events reach it.
        ShowActive(window);
    }

    // The window is declared first, so its destructor deletes the three widgets the layout gave
    // it.
    QWidget window;
    QLineEdit *field = new QLineEdit;
    CHoverBitmapButton *button = new CHoverBitmapButton(QStringLiteral("Browse"));
    QLineEdit *next = new QLineEdit;
};

QPixmap Filled(const QSize &size, const QColor &colour)
{
    QPixmap picture(size);
    picture.fill(colour);
    return picture;
}

} // namespace

TEST_F(ButtonWindow, ADoubleClickIsTwoClicksAndAClickTakesTheFocus)
{
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    // The focus starts in the field, so the focus check at the end shows that the click moved it.
    field->setFocus();
    // What the window system delivers for a double click: press, release, double
    // click, release.
    QTest::mouseClick(button, Qt::LeftButton);
    const QPoint centre = button->rect().center();
    // The hand-made double-click event, followed by a release, makes the second click. The first
    // click came from mouseClick.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, centre, button->mapToGlobal(centre), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &doubleClick);
    QTest::mouseRelease(button, Qt::LeftButton);
    // Two clicks, not three: the double click is not counted as an extra click.
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_TRUE(button->hasFocus());
}

TEST_F(ButtonWindow, DisablingTheFocusedButtonPassesTheFocusOnButNeverStealsIt)
{
    field->setFocus();
    // A button without the focus leaves the focus where it is when it is disabled.
    button->setEnabled(false);
    EXPECT_TRUE(field->hasFocus()); // the user typing elsewhere keeps the focus

    button->setEnabled(true);
    button->setFocus();
    button->setEnabled(false);
    // The focus goes to the next widget in the window's focus order.
    EXPECT_TRUE(next->hasFocus());
}

TEST_F(ButtonWindow, HoverFollowsThePointerButNotADragFromElsewhere)
{
    QTest::mouseMove(button);
    // Hover state changes only when the event loop delivers the enter and leave events, so the
    // test waits for it.
    EXPECT_TRUE(WaitFor([this] { return button->IsMouseOnButton(); }));
    QTest::mouseMove(field);
    EXPECT_TRUE(WaitFor([this] { return !button->IsMouseOnButton(); }));

    // The press in the field grabs the pointer, so moving onto the button while the button is held
    // sends it no enter event.
    QTest::mousePress(field, Qt::LeftButton);
    QTest::mouseMove(button);
    QCoreApplication::processEvents();
    EXPECT_FALSE(button->IsMouseOnButton());
    // The release ends the grab, so later tests start with no button held.
    QTest::mouseRelease(button, Qt::LeftButton);
}

TEST_F(ButtonWindow, TooltipTextIsReplacedAndCanBeInactive)
{
    button->SetTooltipText(QStringLiteral("Select the CSV"));
    button->SetTooltipText(QStringLiteral("Add the files"));
    EXPECT_EQ(button->TooltipText(), QStringLiteral("Add the files"));
    // The tip shows anywhere over the button, also after it has grown.
    button->setMinimumWidth(300);
    window.adjustSize();
    // A point 3 pixels in from the right edge of the widened button, halfway down.
    const QPoint farRight(button->width() - 3, button->height() / 2);
    QHelpEvent help(QEvent::ToolTip, farRight, button->mapToGlobal(farRight));
    QApplication::sendEvent(button, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Add the files")));

    // The false second argument makes the tip inactive, so the same help event no longer shows it.
    button->SetTooltipText(QStringLiteral("off"), false);
    QApplication::sendEvent(button, &help);
    // Hiding happens through the event loop, so the test waits for it.
    EXPECT_TRUE(WaitFor([] { return !QToolTip::isVisible(); })); // the tip fades out
}

TEST(ToolButton, TakesThePicturesSizeAndShowsTheHoverPictureUnderThePointer)
{
    QWidget window;
    auto *button = new CToolButton(&window);
    auto *elsewhere = new QWidget(&window);
    // A widget at x 100, beyond the 40-pixel-wide button, gives the pointer a place off the
    // button.
    elsewhere->setGeometry(100, 0, 50, 50);
    struct Case {
        QPixmap hover;
        QColor underPointer;
    };
    const QPixmap normal = Filled(QSize(40, 24), Qt::blue);
    // A red hover picture shows red under the pointer; a null hover picture leaves the normal blue
    // picture showing.
    for (const Case &c : {Case{Filled(QSize(40, 24), Qt::red), Qt::red}, Case{QPixmap(), Qt::blue}}) {
        // The button takes the size of the normal picture, 40 by 24.
        ASSERT_TRUE(button->SetBitmaps(normal, c.hover));
        EXPECT_EQ(button->size(), QSize(40, 24));
        window.show();
        QTest::mouseMove(elsewhere);
        WaitFor([button] { return !button->IsHover(); });
        // (20, 12) is the centre of the 40 by 24 picture.
        EXPECT_EQ(PixelAt(*button, 20, 12), QColor(Qt::blue));
        QTest::mouseMove(button);
        ASSERT_TRUE(WaitFor([button] { return button->IsHover(); }));
        EXPECT_EQ(PixelAt(*button, 20, 12), c.underPointer);
    }
    // A picture number that names nothing changes nothing.
    EXPECT_FALSE(button->LoadBitmaps(99999, 99999));
    EXPECT_EQ(button->size(), QSize(40, 24));
}

TEST(ToolButton, ACaptionWiderThanTheButtonWrapsOntoTwoLines)
{
    // The lines of text a button shows: bands of rows with dark pixels inside its frame.
    const auto textLines = [](CToolButton &button) {
        // Each row inside a 4-pixel margin counts as dark when any pixel is darker than grey 96. A
        // line is counted where a dark row follows a light one, so dark bands at rows 10 to 20 and
        // 25 to 35 give 2.
        const QImage image = button.grab().toImage();
        int lines = 0;
        bool inLine = false;
        for (int y = 4; y < image.height() - 4; ++y) {
            bool dark = false;
            for (int x = 4; x < image.width() - 4 && !dark; ++x)
                dark = qGray(image.pixel(x, y)) < 96;
            lines += dark && !inLine;
            inLine = dark;
        }
        return lines;
    };
    CToolButton button;
    button.setText(QStringLiteral("Remove File(s)"));
    // The size hint is wide enough to hold the caption on one line.
    const int wide = button.sizeHint().width();
    button.resize(wide, 44);
    EXPECT_EQ(textLines(button), 1);
    // Two thirds of that width is too narrow for the caption, so it wraps.
    button.resize(wide * 2 / 3, 44);
    EXPECT_EQ(textLines(button), 2);
}
