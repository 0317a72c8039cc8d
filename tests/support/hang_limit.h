#pragma once

// How long a test waits for what comes at once or within moments in a sound
// program (a signal, a thread's or a process's end, an answer, a window shown)
// before it calls the program hung. The wait ends with the event, so the bound
// costs nothing while the program works; it lies far above the pace of any
// machine, also one whose every core is busy with other work. A test never
// measures speed with it: speed goals live in the bench/ programs.

#include <chrono>

namespace ferrytest {

inline constexpr std::chrono::milliseconds kHangLimit{60000};
inline constexpr int kHangLimitMs = int(kHangLimit.count());

} // namespace ferrytest
