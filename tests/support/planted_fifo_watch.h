#pragma once

// A step that blocks on a FIFO planted under a file's name (opening it, reading
// it) must fail its test, not hang the test run. runsWithin runs the step on the
// calling thread while a watchdog thread waits for its end up to the limit.
// Should the step still run then, the watchdog opens both ends of every FIFO
// given (so that an open of either end goes on, a read meets the end of the
// input and writes of up to a pipe's buffer find a reader) and removes their
// names (so that nothing later opens them again); the step then finishes.

#include <QStringList>

#include <chrono>
#include <functional>

namespace ferrytest {

// True when the step ended within the limit without the FIFOs' release.
bool runsWithin(std::chrono::milliseconds limit, const QStringList &fifoPaths, const std::function<void()> &step);

} // namespace ferrytest
