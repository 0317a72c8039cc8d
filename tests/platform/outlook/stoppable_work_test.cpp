// Work that cannot ask the call stop itself runs on a thread of its own: the
// caller gets its result or its failure, and a stop frees the caller at once
// while the work, left alone, still ends on its own.
#include "platform/outlook/stoppable_work.h"

#include "hang_limit.h"
#include "platform/outlook/dispatch.h"
#include "platform/outlook/errors.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace outlook;

TEST(StoppableWork, GivesTheWorksResultOrFailureAndAStopFreesTheCallerAtOnce)
{
    EXPECT_EQ(runUnlessStopped<int>([] { return 42; }), 42);
    try {
        runUnlessStopped<int>([]() -> int { throw DispatchException(scode::NotFound, QStringLiteral("gone")); });
        ADD_FAILURE() << "the work's failure did not reach the caller";
    } catch (const DispatchException &e) {
        EXPECT_EQ(e.code(), scode::NotFound);
        EXPECT_EQ(e.message(), QStringLiteral("gone"));
    }

    // Work that waits for the test: the stop frees the caller, and the work
    // goes on until the test lets it end.
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> ended{false};
    setCallStop([] { return true; });
    const auto noStop = qScopeGuard([] { setCallStop({}); });
    try {
        runUnlessStopped([released, &ended] {
            released.wait();
            ended = true;
        });
        ADD_FAILURE() << "the stop did not free the caller";
    } catch (const OleException &e) {
        EXPECT_EQ(e.code(), scode::Aborted);
        EXPECT_EQ(e.message(), QStringLiteral("The program is ending."));
    }
    EXPECT_TRUE(workLeftRunning());
    EXPECT_FALSE(ended);
    release.set_value();
    EXPECT_FALSE(workLeftRunning(ferrytest::kHangLimit));
    EXPECT_TRUE(ended);
}
