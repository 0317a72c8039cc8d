#include "platform/outlook/stoppable_work.h"

#include "platform/outlook/dispatch.h"
#include "platform/outlook/errors.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace outlook {
namespace {

// How often the waiting caller asks the stop: a termination signal is
// answered within this time, and the asking costs nothing beside the work.
constexpr std::chrono::milliseconds kStopLook{20};

// The works a stop left that still run, and their ends.
std::mutex g_leftLock;
std::condition_variable g_leftEnded;
int g_leftRunning = 0;

struct WorkState {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    bool left = false; // the caller stopped waiting
    std::exception_ptr error;
};

[[noreturn]] void raiseStopped()
{
    throw OleException(scode::Aborted, QStringLiteral("The program is ending."));
}

} // namespace

void runUnlessStopped(std::function<void()> work)
{
    const auto state = std::make_shared<WorkState>();
    std::thread([state, work = std::move(work)]() mutable {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // What the work holds goes on this thread, before it counts as ended.
        work = nullptr;
        const std::lock_guard guard(state->lock);
        state->error = error;
        state->done = true;
        if (state->left) {
            const std::lock_guard left(g_leftLock);
            --g_leftRunning;
            g_leftEnded.notify_all();
        }
        state->ended.notify_all();
    }).detach();
    std::unique_lock guard(state->lock);
    while (!state->ended.wait_for(guard, kStopLook, [&state] { return state->done; })) {
        if (callsStopped()) {
            state->left = true;
            {
                const std::lock_guard left(g_leftLock);
                ++g_leftRunning;
            }
            raiseStopped();
        }
    }
    if (state->error)
        std::rethrow_exception(state->error);
}

bool workLeftRunning(std::chrono::milliseconds waitAtMost)
{
    std::unique_lock guard(g_leftLock);
    return !g_leftEnded.wait_for(guard, waitAtMost, [] { return g_leftRunning == 0; });
}

} // namespace outlook
