#pragma once

#include "platform/window/window_messages.h"
#include "platform/window/window_ref.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <memory>

namespace ferry::window {

class WindowEndpoint;
class WindowHandler;

namespace detail {
struct Frame;
}

// A connection kept open to one titled window, for a program that sends it one
// message after another (the wizard and its engine): the window is looked up,
// connected to and its user checked once, and every message then goes over the
// same connection. The window handles the messages of one connection one after
// the other, as it handles those of separate connections.
//
// Messages are sent as sendCopyData and sendClose send them (window_messages.h):
// the answers the window sends back during a message reach the sender's window
// on the calling thread, and a window of the calling thread is called directly.
//
// A window that has closed the connection (it ended, or was closed and opened
// again under the same title) is noticed when the next message cannot be
// written: nothing of that message has reached any window, so the sender can
// connect again and send it once more. Any other failure breaks the connection
// for good.
class WindowConnection
{
public:
    // Connects to the open window with exactly this title; null when findWindow
    // would not find it (a socket left behind by a program that ended is removed).
    static std::unique_ptr<WindowConnection> open(const QString &title);
    // As open, with the retries of findWindowWithRetries while the window is missing.
    static std::unique_ptr<WindowConnection> openWithRetries(const QString &title, Sleeper &sleeper,
                                                             int retries = kFindRetries,
                                                             std::chrono::milliseconds interval = kFindRetryInterval);
    ~WindowConnection();
    WindowConnection(const WindowConnection &) = delete;
    WindowConnection &operator=(const WindowConnection &) = delete;

    enum class Outcome {
        Answered, // the window handled the message; value is its result
        Unsent,   // the window had closed the connection before the message
        Failed,   // the message was not carried or not answered (see sendCopyData)
    };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        quint64 value = 0;
    };

    Result sendCopyData(const WindowEndpoint *sender, quint64 dwData, const QByteArray &data);
    Result sendClose();

    const QString &title() const { return m_title; }
    const WindowRef &window() const { return m_window; }
    // False once the connection has failed; nothing more goes over it.
    bool isUsable() const { return !m_broken; }

private:
    WindowConnection(QString title, WindowRef window, int fd);
    Result send(WindowHandler *senderWindow, const detail::Frame &frame);

    const QString m_title;
    const WindowRef m_window;
    int m_fd;
    bool m_broken = false;
};

} // namespace ferry::window
