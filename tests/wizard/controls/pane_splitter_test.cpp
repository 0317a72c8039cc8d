// The pane splitter: the first layout, dragging within the minimums, Esc, resizing
// and the positions written to the profile.

#include "wizard/controls/pane_splitter.h"

#include "controls_test_util.h"
#include "platform/settings/profile_settings.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace controlstest;

namespace {

// Each test makes its splitter inside the fixture's own window. Make must run before Drag or
// Point, because both use the splitter it creates.
class SplitterTest : public ::testing::Test
{
protected:
    // A splitter of the given split in a 600 x 400 window, panes that take the
    // focus, minimums 10 and 10.
    CPaneSplitter *Make(CPaneSplitter::Split split, int id = 61191)
    {
        splitter = new CPaneSplitter(&window);
        splitter->resize(600, 400);
        first = new QLineEdit;
        second = new QLineEdit;
        // The id becomes part of the profile section the position is written to, as the
        // destruction test shows with "splt\\init_v61191".
        splitter->Create(split, first, second, id, 10, 10);
        ShowActive(window);
        return splitter;
    }

    void Drag(int from, int to)
    {
        // Presses at `from`, moves to `to` and releases there, all along the split axis that Point
        // picks.
        const QPoint start = Point(from), end = Point(to);
        QTest::mousePress(splitter, Qt::LeftButton, {}, start);
        QTest::mouseMove(splitter, end);
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, end);
    }

    QPoint Point(int along) const
    {
        // A second pane that starts right of x = 0 means the panes sit side by side, so `along` is
        // an x. Otherwise it is a y. The other coordinate is fixed at 100, which lies inside both
        // panes.
        return splitter->SecondPaneRect().left() > 0 ? QPoint(along, 100) : QPoint(100, along);
    }

    QWidget window;
    CPaneSplitter *splitter = nullptr;
    QLineEdit *first = nullptr;
    QLineEdit *second = nullptr;
};

} // namespace

TEST_F(SplitterTest, ANewSplitterShowsTheFirstPane200Wide)
{
    Make(CPaneSplitter::SplitVertical);
    EXPECT_EQ(first->geometry(), QRect(0, 0, 200, 400));
    // The bar takes the 5 pixels from 200 to 205, and the second pane takes the remaining 600 -
    // 205 = 395.
    EXPECT_EQ(second->geometry(), QRect(205, 0, 395, 400));
}

TEST_F(SplitterTest, ANewHorizontalSplitterShowsTheSecondPane200High)
{
    Make(CPaneSplitter::SplitHorizontal, 59397);
    // Here the second pane is the one given 200, at the bottom. The first pane gets 195, and the
    // bar lies between 195 and 200.
    EXPECT_EQ(second->geometry(), QRect(0, 200, 600, 200));
    EXPECT_EQ(first->geometry(), QRect(0, 0, 600, 195));
}

TEST_F(SplitterTest, DraggingStopsAtTheMinimums)
{
    Make(CPaneSplitter::SplitVertical);
    struct Case {
        int to;
        int firstWidth;
    };
    // Each drag starts from the position the previous one left, beginning at the new splitter's
    // 202. The drags to 3 and to 595 are held back, giving widths 8 and 588.
    int at = 202;
    for (const Case &c : {Case{3, 8}, Case{300, 298}, Case{595, 588}}) {
        Drag(at, c.to);
        EXPECT_EQ(first->width(), c.firstWidth) << "to " << c.to;
        at = splitter->SplitPosition();
    }
}

TEST_F(SplitterTest, ThePressMustBeWithinTheBarsReach)
{
    Make(CPaneSplitter::SplitVertical);
    // The split lies at x = 202: [197, 207) grabs the bar, also over the panes' edges.
    for (int offset : {-5, -2, 0, 4}) {
        // The press goes to whichever widget lies under the point. At offset 4 (x = 206), that is
        // inside the second pane, which starts at 205, yet the splitter still starts a drag.
        QWidget *target = window.childAt(splitter->mapTo(&window, QPoint(202 + offset, 100)));
        const QPoint at = target->mapFrom(&window, splitter->mapTo(&window, QPoint(202 + offset, 100)));
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        EXPECT_TRUE(splitter->IsDragging()) << offset;
        // Releasing where the press began leaves the split at 202, so each loop pass starts from
        // the same place.
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(202, 100));
        EXPECT_EQ(splitter->SplitPosition(), 202);
    }
    // x = 208 is one pixel past the reach, so pressing on the second pane there starts no drag.
    QTest::mousePress(second, Qt::LeftButton, {}, second->mapFrom(splitter, QPoint(208, 100)));
    EXPECT_FALSE(splitter->IsDragging());
    QTest::mouseRelease(second, Qt::LeftButton, {}, second->mapFrom(splitter, QPoint(208, 100)));
}

TEST_F(SplitterTest, EscCancelsTheDragAndGivesTheFocusBack)
{
    Make(CPaneSplitter::SplitVertical);
    second->setFocus();
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(202, 100));
    QTest::mouseMove(splitter, QPoint(400, 100));
    // During the drag only the band follows the mouse. The first pane keeps its width of 200 until
    // release.
    ASSERT_TRUE(splitter->Band()->isVisible());
    EXPECT_EQ(splitter->Band()->x(), 400);
    QTest::keyClick(splitter, Qt::Key_Escape);
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(400, 100));
    EXPECT_FALSE(splitter->Band()->isVisible());
    EXPECT_EQ(first->width(), 200);
    // The second pane had the focus before the press, and it has it again once Esc ends the drag.
    EXPECT_TRUE(second->hasFocus());
}

TEST_F(SplitterTest, ASqueezedPaneGrowsBackToItsWidth)
{
    Make(CPaneSplitter::SplitVertical);
    splitter->resize(150, 400);
    // The first pane shrinks to 150 - 10 - 2 = 138 and grows back to its remembered 200 once there
    // is room again.
    EXPECT_EQ(first->width(), 138); // split at 150 - 10
    splitter->resize(600, 400);
    EXPECT_EQ(first->width(), 200);
}

TEST_F(SplitterTest, DestructionWritesThePositionToTheProfile)
{
    struct Case {
        CPaneSplitter::Split split;
        int id;
        QString section, entry, otherEntry;
        int drag, expected;
    };
    const Case cases[] = {
        {CPaneSplitter::SplitVertical, 61191, "splt\\init_v61191", "VertSplitPos", "HorizSplitPos", 250, 248},
        {CPaneSplitter::SplitHorizontal, 59397, "splt\\init_h59397", "HorizSplitPos", "VertSplitPos", 150, 248},
    };
    for (const Case &c : cases) {
        Make(c.split, c.id);
        Drag(splitter->SplitPosition(), c.drag);
        // The position is written only when the splitter is destroyed, so it must be deleted
        // before the profile is read. Each entry goes only under its own orientation's name,
        // leaving the other entry unset (-1).
        delete splitter;
        EXPECT_EQ(ferry::GetProfileInt(c.section, c.entry, -1), c.expected) << c.id;
        EXPECT_EQ(ferry::GetProfileInt(c.section, c.otherEntry, -1), -1);
    }
}
