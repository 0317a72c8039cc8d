#pragma once

#include "platform/window/window_endpoint.h"
#include "platform/window/window_handler.h"
#include "platform/window/window_ref.h"

#include <QByteArray>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ferrytest::window {

using ferry::window::WindowEndpoint;
using ferry::window::WindowHandler;
using ferry::window::WindowRef;

// Runs a window on a thread of its own with an event loop, like the engine's main
// thread; the handler is called there.
class WindowThread : public QThread
{
public:
    WindowThread(WindowHandler &handler, QString title);
    ~WindowThread() override;

    // Starts the thread and waits until the window is open.
    bool openWindow();
    WindowRef ref() const { return m_ref; }
    const QString &error() const { return m_error; }

protected:
    void run() override;

private:
    WindowHandler &m_handler;
    const QString m_title;
    QSemaphore m_opened;
    WindowRef m_ref;
    QString m_error;
};

// A handler that notes what it receives, on which thread, and answers with a
// given function (default: the data size).
class RecordingHandler : public WindowHandler
{
public:
    struct Message
    {
        WindowRef sender;
        quint64 dwData = 0;
        QByteArray data;
        std::thread::id thread;
    };

    std::function<qint64(const Message &)> answer;
    std::function<void()> whenClosed;

    qint64 onCopyData(const WindowRef &sender, quint64 dwData, const QByteArray &data) override;
    void onClose() override;

    // Notes an event of the test itself, in the same list as the messages.
    void note(const std::string &event);
    std::vector<std::string> events() const;
    std::vector<Message> messages() const;
    int closes() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::vector<Message> m_messages;
    int m_closes = 0;
};

} // namespace ferrytest::window
