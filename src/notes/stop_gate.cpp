/*
 * Workers call Poll, which blocks on the condition variable while Hold is in force and counts
 * itself in m_waiting; it then returns the stop flag.
 */
#include "notes/stop_gate.h"

void StopGate::RequestStop()
{
    m_stop.store(true);
}

void StopGate::ClearStop()
{
    m_stop.store(false);
}

void StopGate::Hold()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_held.store(true);
}

void StopGate::Release()
{
    {
        // Cleared under the mutex, so a worker between its predicate check and its wait cannot
        // miss the notify.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held.store(false);
    }
    m_released.notify_all();
}

int StopGate::WaitingCount() const
{
    return m_waiting.load();
}

bool StopGate::Poll()
{
    if (m_held.load()) {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_waiting;
        m_released.wait(lock, [this] { return !m_held.load(); });
        --m_waiting;
    }
    return m_stop.load();
}
