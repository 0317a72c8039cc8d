/*
 * Sends WM_COPYDATA and WM_CLOSE to a window by reference, and finds windows by title. Every send
 * takes the same three ways in order: a window of the calling thread is called directly, an
 * exchange already open with the target carries the frame, and otherwise a fresh connection to the
 * target's socket is made, its peer checked, and one exchange run inside a ConversationScope.
 * Finding a window opens a WindowConnection only to keep its WindowRef. sendCopyDataWithin adds a
 * deadline and a cancel descriptor, and it tells apart the reasons no answer came.
 */
#include "platform/window/window_messages.h"

#include "platform/window/channel.h"
#include "platform/window/frame.h"
#include "platform/window/peer_check.h"
#include "platform/folders/user_folders.h"
#include "platform/window/socket_io.h"
#include "platform/window/window_connection.h"
#include "platform/window/window_endpoint.h"
#include "platform/window/window_names.h"

#include <thread>

namespace ferry::window {

using namespace detail;

namespace {

// Delivers one frame to the target and waits for its result; nullopt when it did
// not get there or the target did not answer (within the limit, when given).
std::optional<quint64> send(const WindowRef &target, WindowHandler *senderWindow, const Frame &frame,
                            const WaitLimit *limit = nullptr)
{
    // An id that fails validation is never turned into a socket path.
    if (!isValidWindowId(target.id()))
        return std::nullopt;
    if (WindowHandler *own = windowOfCurrentThread(target.id()))
        return deliver(own, frame);
    if (Conversation *conversation = conversationWith(target.id()))
        return exchange(*conversation, frame, limit);

    int error = 0;
    // The limit is passed to the connect as well.
    const FileDescriptor fd = connectToSocket(windowSocketPath(ferry::runtimeFolder().path, target.id()), &error, limit);
    if (!fd.isValid() || !peerIsAccepted(fd.get()))
        return std::nullopt;
    Conversation conversation;
    conversation.fd = fd.get();
    conversation.peerId = target.id();
    conversation.local = senderWindow;
    // The scope lasts for the exchange, so sends made from handlers during it reuse this
    // descriptor.
    const ConversationScope scope(conversation);
    return exchange(conversation, frame, limit);
}

} // namespace

namespace detail {

Frame copyDataFrame(const WindowEndpoint *sender, quint64 dwData, const QByteArray &data)
{
    Frame frame;
    frame.type = FrameType::CopyData;
    frame.value = dwData;
    frame.data = data;
    if (sender)
        frame.senderId = sender->id();
    return frame;
}

bool fitsCopyData(const QByteArray &data)
{
    // A payload of exactly kMaxCopyDataSize bytes fits, but one byte more is refused with a
    // warning and never sent.
    if (quint64(data.size()) <= kMaxCopyDataSize)
        return true;
    qWarning("A WM_COPYDATA message of %lld bytes was not sent: at most %u bytes are allowed.",
             static_cast<long long>(data.size()), kMaxCopyDataSize);
    return false;
}

} // namespace detail

std::optional<WindowRef> findWindow(const QString &title)
{
    // The connection is opened only to prove the window answers. It is destroyed at the end of the
    // statement, which closes its descriptor.
    if (const std::unique_ptr<WindowConnection> connection = WindowConnection::open(title))
        return connection->window();
    return std::nullopt;
}

void ThreadSleeper::sleep(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

std::optional<WindowRef> findWindowWithRetries(const QString &title, Sleeper &sleeper, int retries,
                                               std::chrono::milliseconds interval)
{
    if (const std::unique_ptr<WindowConnection> connection =
            WindowConnection::openWithRetries(title, sleeper, retries, interval))
        return connection->window();
    return std::nullopt;
}

std::optional<WindowRef> findWindowWithRetries(const QString &title)
{
    ThreadSleeper sleeper;
    // Uses the default retry count and interval from the declaration.
    return findWindowWithRetries(title, sleeper);
}

qint64 sendCopyData(const WindowRef &target, const WindowEndpoint *sender, quint64 dwData,
                    const QByteArray &data)
{
    if (!fitsCopyData(data))
        return 0;
    // value_or(0) means a message that was not delivered or not answered returns 0, the same as a
    // handler that returned 0.
    return qint64(send(target, sender ? &sender->handler() : nullptr, copyDataFrame(sender, dwData, data)).value_or(0));
}

SendReport sendCopyDataWithin(const WindowRef &target, const WindowEndpoint *sender, quint64 dwData,
                              const QByteArray &data, const SendLimits &limits)
{
    if (!fitsCopyData(data))
        return { SendOutcome::NotDelivered, 0 };
    // The deadline is fixed once, so connecting, writing and waiting share one timeout. For
    // example, with a 500 ms timeout and a 200 ms connect, 300 ms are left for the answer.
    const WaitLimit limit { std::chrono::steady_clock::now() + limits.timeout, limits.cancelDescriptor };
    // Once cancelled, nothing more is sent.
    if (limit.cancelled())
        return { SendOutcome::Cancelled, 0 };
    const std::optional<quint64> result =
        send(target, sender ? &sender->handler() : nullptr, copyDataFrame(sender, dwData, data), &limit);
    if (result)
        return { SendOutcome::Answered, qint64(*result) };
    // Cancellation is checked before the deadline, so a send both cancelled and late reports
    // Cancelled.
    if (limit.cancelled())
        return { SendOutcome::Cancelled, 0 };
    if (limit.timedOut())
        return { SendOutcome::TimedOut, 0 };
    return { SendOutcome::NotDelivered, 0 };
}

bool sendClose(const WindowRef &target)
{
    Frame frame;
    frame.type = FrameType::Close;
    const std::optional<quint64> result = send(target, nullptr, frame);
    // A result of 0 reports false, just as no answer does.
    return result && *result != 0;
}

} // namespace ferry::window
