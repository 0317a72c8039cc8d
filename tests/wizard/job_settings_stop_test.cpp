/*
 * Checks that the stop flag of CJobSettings can be set and cleared from many threads at once. It
 * also checks that a worker polling the reference returned by StopFlag() sees a request made on
 * another thread.
 */
#include "wizard/job_settings.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace {

// Runs call on several threads released together.
template <typename Call>
void onThreads(int count, Call call)
{
    // Every thread waits on the latch until all count threads have arrived, so the calls start
    // together. The threads capture start and call by reference; both stay alive because every
    // thread is joined before the helper returns.
    std::latch start(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            call(i);
        });
    for (std::thread &thread : threads)
        thread.join();
}

} // namespace

TEST(JobSettingsStop, RequestAndClearFromManyThreads)
{
    CJobSettings settings;
    onThreads(8, [&](int) { settings.RequestStop(); });
    EXPECT_TRUE(settings.IsStopRequested());
    onThreads(8, [&](int) { settings.ClearStop(); });
    EXPECT_FALSE(settings.IsStopRequested());
}

TEST(JobSettingsStop, AWorkerPollingTheSharedFlagSeesARequestFromAnotherThread)
{
    CJobSettings settings;
    const std::atomic<bool> &flag = settings.StopFlag();
    std::latch polling(1);
    std::thread worker([&] {
        polling.count_down();
        while (!flag.load())
            std::this_thread::yield();
    });
    polling.wait();
    std::thread([&] { settings.RequestStop(); }).join();
    worker.join();
    EXPECT_TRUE(settings.IsStopRequested());
    // A loop that clears the flag through its shared view clears the job's.
    settings.StopFlag().store(false);
    EXPECT_FALSE(settings.IsStopRequested());
}
