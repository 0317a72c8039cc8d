#pragma once

#include "platform/window/window_ref.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

namespace ferry::window {

class WindowEndpoint;

// FindWindow: the open window with exactly this title, or nullopt. A window counts
// as open when its socket accepts a connection from a program of this user; a
// socket file left behind by a program that ended counts as not found and is
// removed. A window without title is never found.
std::optional<WindowRef> findWindow(const QString &title);

// Waits between the tries of findWindowWithRetries; tests put in one that does not sleep.
class Sleeper
{
public:
    virtual ~Sleeper() = default;
    virtual void sleep(std::chrono::milliseconds duration) = 0;
};

class ThreadSleeper final : public Sleeper
{
public:
    void sleep(std::chrono::milliseconds duration) override;
};

inline constexpr int kFindRetries = 3;
inline constexpr std::chrono::milliseconds kFindRetryInterval { 1000 };

// The look-up that the callers of the engine window use: one try and, while the
// window is missing, up to `retries` more, each after a pause of `interval`.
std::optional<WindowRef> findWindowWithRetries(const QString &title, Sleeper &sleeper,
                                               int retries = kFindRetries,
                                               std::chrono::milliseconds interval = kFindRetryInterval);
std::optional<WindowRef> findWindowWithRetries(const QString &title);

// SendMessage(WM_COPYDATA): hands dwData and data to the target's handler and
// blocks the calling thread until that handler has returned; gives its result.
// `sender` is the window the message names as its sender (wParam), or null; the
// target can answer it with messages of its own before its handler returns.
//
// Those answers do not wait for the sender window's thread: they are handled on
// the calling thread, inside this call, before it returns (the sender's handler
// is called from this thread). So a worker thread can send while the thread that
// owns the sender window is busy or blocked.
//
// The result is 0 when the target is not open, is not of this user, ends or closes
// the connection before it answers, or when data is larger than 16 MiB.
qint64 sendCopyData(const WindowRef &target, const WindowEndpoint *sender, quint64 dwData,
                    const QByteArray &data);

// SendMessageTimeout(WM_COPYDATA): as sendCopyData, but the sender waits for
// the target at most `timeout` in all (also to be let in by a window whose
// thread takes no connections), and no longer once `cancelDescriptor` (when
// not -1) has become readable; from then on nothing is sent. That descriptor
// is only watched, never read. A message given up on breaks the connection it went over, so a late
// answer is never taken for the answer to another message; the target's
// program learns that its peer is gone.
struct SendLimits
{
    std::chrono::milliseconds timeout;
    int cancelDescriptor = -1;
};
enum class SendOutcome {
    Answered,     // result holds the handler's result
    NotDelivered, // the target is not open, refused or ended the connection
    TimedOut,     // the target did not answer in time
    Cancelled,    // the cancel descriptor became readable first
};
struct SendReport
{
    SendOutcome outcome;
    qint64 result; // 0 unless answered
};
SendReport sendCopyDataWithin(const WindowRef &target, const WindowEndpoint *sender, quint64 dwData,
                              const QByteArray &data, const SendLimits &limits);

// SendMessage(WM_CLOSE): runs the target's close handling and returns once it has
// run; false when the target could not be reached or ended before it answered.
bool sendClose(const WindowRef &target);

} // namespace ferry::window
