#pragma once

#include "platform/window/window_ref.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace ferry::window {

// Tells when the program that owns a window has ended. A window's program ends
// without saying so when it crashes or is killed; a program that waits for its
// commands (the engine waits for the wizard) watches the sender's window to
// notice that nobody is left to send them.
//
// The owner is the process that opened the window; it is watched through a
// process descriptor (pidfd), so the notice comes as an event of the watching
// thread's event loop, without polling. A window that is not open any more
// counts as ended at once.
class WindowOwnerWatch : public QObject
{
public:
    // Starts watching. `ended` is called once, from the event loop of the calling
    // thread, when the owner has ended (on the loop's next turn when the window
    // is not open now). Null, with the reason in *error, when the owner cannot
    // be watched (a null window, a window of another user, no process
    // descriptors on this system).
    static std::unique_ptr<WindowOwnerWatch> watch(const WindowRef &window, std::function<void()> ended,
                                                   QString *error);

    ~WindowOwnerWatch() override;

private:
    WindowOwnerWatch(int processFd, std::function<void()> ended);
    void notify();

    int m_processFd;
    std::function<void()> m_ended;
    QSocketNotifier *m_notifier = nullptr;
    bool m_notified = false;
};

} // namespace ferry::window
