#pragma once

// Work that cannot ask the call stop itself (a library call such as GMime
// reading a message, whose address parsing takes minutes on some header
// lines) runs on a thread of its own while the caller waits for it and asks
// the call stop (dispatch.h) every few milliseconds. Once the stop is set the
// caller no longer waits: it raises OleException E_ABORT "The program is
// ending." at once and leaves the work to end on its own thread, its result
// dropped, so that a program asked to end is never held by such a call.
//
// The work therefore owns everything it touches (copies, its own objects,
// a descriptor of its own), never the caller's. A program that ends while such
// left work still runs ends without running the destructors of its static
// objects, which that work may still use (workLeftRunning).

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace outlook {

// Runs the work and returns when it has ended, raising what it raised; raises
// E_ABORT once the call stop, asked every few milliseconds while the work runs,
// is set first.
void runUnlessStopped(std::function<void()> work);

template <typename Result>
Result runUnlessStopped(std::function<Result()> work)
{
    // Shared with the work, which may outlive this call.
    const auto result = std::make_shared<std::optional<Result>>();
    runUnlessStopped(std::function<void()>([work = std::move(work), result] { result->emplace(work()); }));
    return std::move(**result);
}

// True while work that a stop left is still running, once it has waited at
// most `waitAtMost` for that work to end.
bool workLeftRunning(std::chrono::milliseconds waitAtMost = std::chrono::milliseconds(0));

} // namespace outlook
