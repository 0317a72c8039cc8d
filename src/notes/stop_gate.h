#pragma once

// The stop request of the Notes loops. A worker polls it before each element of a
// long loop; the user-interface thread may set it at any time.
//
// While the user is asked whether to stop, the user-interface thread holds the
// gate: a worker that polls it meanwhile waits there until the gate is released,
// and then sees the answer (the stop flag). Nothing else waits on the gate, so a
// worker never stops in the middle of a Notes call.

#include <atomic>
#include <condition_variable>
#include <mutex>

class StopGate
{
public:
    StopGate() = default;
    StopGate(const StopGate &) = delete;
    StopGate &operator=(const StopGate &) = delete;

    void RequestStop();
    void ClearStop();

    // Makes polling workers wait until Release.
    void Hold();
    void Release();
    // How many workers wait at the gate now.
    int WaitingCount() const;

    // The poll of a worker: waits while the gate is held, then tells whether a stop
    // was requested.
    bool Poll();
    // Whether a stop was requested, without waiting at a hold: for the thread
    // that holds the gate.
    bool IsStopRequested() const { return m_stop.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_held{false};
    std::atomic<int> m_waiting{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
};
