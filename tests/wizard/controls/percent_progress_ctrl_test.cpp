// The percent bar: the percentage and caption from range and position, the filled
// part, and positions set from a worker thread.

#include "wizard/controls/percent_progress_ctrl.h"

#include "controls_test_util.h"

#include <gtest/gtest.h>

using namespace controlstest;

TEST(PercentProgressCtrl, CaptionIsThePercentOfTheUpperBoundAndTheText)
{
    struct Case {
        int lower, upper, position;
        QString text, caption;
    };
    const Case cases[] = {
        {0, 100, 42, QStringLiteral("3 of 7 folders"), QStringLiteral("42% 3 of 7 folders")},
        {0, 0, 0, QStringLiteral("x"), QStringLiteral("0% x")},              // no range: 0
        {40, 60, 50, QString(), QStringLiteral("83% ")},                    // the lower bound takes no part
        {0, 3, 2, QStringLiteral("a & b"), QStringLiteral("66% a & b")},     // truncated
        {0, 7, 7, QString(), QStringLiteral("100% ")},
    };
    // The percent is position * 100 / upper, truncated. For example, 2 * 100 / 3 gives 66, and 50
    // * 100 / 60 gives 83 while the lower bound 40 is ignored. An upper bound of 0 gives 0% rather
    // than a division by zero. A space always separates the percent from the text, even when the
    // text is empty.
    for (const Case &c : cases) {
        CPercentProgressCtrl bar;
        bar.setRange(c.lower, c.upper);
        bar.setValue(c.position);
        bar.SetWindowText(c.text);
        EXPECT_EQ(bar.Caption(), c.caption) << c.lower << ".." << c.upper << " at " << c.position;
    }
}

TEST(PercentProgressCtrl, PaintsAFramedBoxFilledFromTheLeft)
{
    CPercentProgressCtrl bar;
    bar.resize(200, 20);
    bar.setRange(0, 10);
    bar.setValue(10);
    // The frame is black at columns 0 and 199. A full bar fills green up to column 197 and leaves
    // column 198 white.
    QImage painted = Painted(bar);
    // Frame, then the filled part up to column 197; a full bar leaves column 198 white.
    EXPECT_EQ(painted.pixelColor(0, 10), QColor(Qt::black));
    EXPECT_EQ(painted.pixelColor(199, 10), QColor(Qt::black));
    EXPECT_EQ(painted.pixelColor(197, 18).green(), 255);
    EXPECT_LT(painted.pixelColor(197, 18).red(), 20);
    EXPECT_EQ(painted.pixelColor(198, 18), QColor(Qt::white));

    bar.setValue(0);
    painted = Painted(bar);
    EXPECT_EQ(painted.pixelColor(100, 18), QColor(Qt::white));
    // FilledRight(200, 50) gives 99, and a 1-pixel-wide bar gives 0, whatever the percent.
    EXPECT_EQ(CPercentProgressCtrl::FilledRight(200, 50), 99);
    EXPECT_EQ(CPercentProgressCtrl::FilledRight(1, 100), 0);
}

TEST(PercentProgressCtrl, AWorkerSetsPositionAndTextThroughTheBarsThread)
{
    CPercentProgressCtrl bar;
    bar.setRange(0, 100);
    // The worker reaches the bar only through IProgressBar. Its calls must land on the bar's own
    // thread, where WaitFor sees both the text and the value arrive.
    IProgressBar &asNotesSourceSeesIt = bar;
    RunOnWorker([&] {
        asNotesSourceSeesIt.SetPos(30);
        asNotesSourceSeesIt.SetText(QStringLiteral("Inbox"));
        asNotesSourceSeesIt.SetPos(60);
    });
    ASSERT_TRUE(WaitFor([&] { return bar.GetWindowText() == QLatin1String("Inbox") && bar.value() == 60; }));
    EXPECT_EQ(bar.Caption(), QStringLiteral("60% Inbox"));
}

TEST(PercentProgressCtrl, AWorkersPositionsQueueOneCallThatSetsTheLatest)
{
    CPercentProgressCtrl bar;
    bar.setRange(0, 1000);
    IProgressBar &asNotesSourceSeesIt = bar;
    QList<int> shown;
    // Every valueChanged is recorded, so the list shows how many distinct positions the bar
    // actually displayed.
    QObject::connect(&bar, &QProgressBar::valueChanged, [&](int value) { shown.append(value); });
    RunOnWorker([&] {
        for (int position = 1; position <= 1000; ++position)
            asNotesSourceSeesIt.SetPos(position);
    });
    ASSERT_TRUE(WaitFor([&] { return bar.value() == 1000; }));
    // A thousand SetPos calls from the worker show up as a single change to 1000. Calls made
    // before the queued one runs only replace the position it will set.
    EXPECT_EQ(shown, QList<int>{1000});

    // The next position from a worker is queued again.
    RunOnWorker([&] { asNotesSourceSeesIt.SetPos(5); });
    ASSERT_TRUE(WaitFor([&] { return bar.value() == 5; }));
}
