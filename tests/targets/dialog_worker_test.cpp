// The worker of a dialog: results arrive on the user-interface thread, and a
// stopped job's result never does.
#include "targets/dialog_worker.h"

#include "hang_limit.h"

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace {

TEST(DialogWorker, ResultArrivesOnTheOwnersThread)
{
    CDialogWorker worker;
    QThread *doneThread = nullptr;
    int result = 0;
    QSignalSpy finished(&worker, &CDialogWorker::finished);
    worker.Start<int>([](const std::atomic<bool> &) { return 42; },
                      [&](int value) {
                          result = value;
                          doneThread = QThread::currentThread();
                      });
    EXPECT_TRUE(worker.IsRunning());
    ASSERT_TRUE(finished.wait(ferrytest::kHangLimitMs));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(doneThread, QThread::currentThread());
    EXPECT_FALSE(worker.IsRunning());
}

TEST(DialogWorker, StopCancelsWaitsAndDropsTheResult)
{
    bool done = false;
    std::atomic<bool> sawCancel{false};
    {
        CDialogWorker worker;
        worker.Start<int>(
            [&](const std::atomic<bool> &cancel) {
                while (!cancel)
                    QThread::yieldCurrentThread();
                sawCancel = true;
                return 1;
            },
            [&](int) { done = true; });
        worker.Stop();
        EXPECT_TRUE(sawCancel);
        EXPECT_FALSE(worker.IsRunning());
        QCoreApplication::processEvents();
        EXPECT_FALSE(done);

        // A job that has ended but whose result was not delivered yet is dropped too.
        worker.Start<int>([](const std::atomic<bool> &) { return 2; }, [&](int) { done = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
}

} // namespace
