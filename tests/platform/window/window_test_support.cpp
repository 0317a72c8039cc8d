/*
 * Runs a window endpoint on a QThread of its own and records what a window handler receives.
 * openWindow starts the thread and blocks on a semaphore that run releases once the open attempt
 * ends, so ref and error are set before the caller reads them. The event loop then serves the
 * window until the destructor quits it. RecordingHandler guards its lists and close count with one
 * mutex, since handler calls come on the window thread while the test reads copies from its own.
 */
#include "window_test_support.h"

namespace ferrytest::window {

WindowThread::WindowThread(WindowHandler &handler, QString title)
    : m_handler(handler)
    , m_title(std::move(title))
{
}

WindowThread::~WindowThread()
{
    // quit ends the event loop in run and wait joins the thread, so the endpoint local to run is
    // destroyed before this object goes.
    quit();
    wait();
}

bool WindowThread::openWindow()
{
    start();
    m_opened.acquire();
    // A null ref means the open failed; error() then holds the reason.
    return !m_ref.isNull();
}

void WindowThread::run()
{
    QString error;
    const std::unique_ptr<WindowEndpoint> endpoint = WindowEndpoint::open(m_handler, m_title, &error);
    m_error = error;
    if (endpoint)
        m_ref = endpoint->ref();
    m_opened.release();
    if (endpoint)
        exec();
}

qint64 RecordingHandler::onCopyData(const WindowRef &sender, quint64 dwData, const QByteArray &data)
{
    Message message { sender, dwData, data, std::this_thread::get_id() };
    {
        const std::lock_guard lock(m_mutex);
        m_messages.push_back(message);
        m_events.push_back("copydata " + std::to_string(dwData));
    }
    return answer ? answer(message) : qint64(data.size());
}

void RecordingHandler::onClose()
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_closes;
        m_events.push_back("close");
    }
    if (whenClosed)
        whenClosed();
}

void RecordingHandler::note(const std::string &event)
{
    const std::lock_guard lock(m_mutex);
    m_events.push_back(event);
}

std::vector<std::string> RecordingHandler::events() const
{
    const std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<RecordingHandler::Message> RecordingHandler::messages() const
{
    const std::lock_guard lock(m_mutex);
    return m_messages;
}

int RecordingHandler::closes() const
{
    const std::lock_guard lock(m_mutex);
    return m_closes;
}

} // namespace ferrytest::window
