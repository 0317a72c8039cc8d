#pragma once

#include "platform/window/frame.h"
#include "platform/window/socket_io.h"

#include <QByteArray>

#include <optional>

namespace ferry::window {
class WindowEndpoint;
class WindowHandler;
}

namespace ferry::window::detail {

// A connection on which this thread is taking part in a message exchange: it has
// sent a message and waits for the result, or it is handling a message that came
// in on it. While the conversation lasts, messages this thread sends to the peer's
// window travel over the same connection (so the peer, which is waiting for this
// very connection, handles them at once), and messages the peer sends back on it
// go to `local`. This is how replies reach a sender during its send call.
struct Conversation
{
    int fd = -1;
    QByteArray peerId;             // the peer's window; empty when it named none
    WindowHandler *local = nullptr; // our window on this connection; null: none
    bool broken = false;           // the connection failed; nothing more goes over it
};

// The WM_COPYDATA frame of a message from `sender` (none: null).
Frame copyDataFrame(const WindowEndpoint *sender, quint64 dwData, const QByteArray &data);
// Whether the data fits one WM_COPYDATA message; a warning says so when not.
bool fitsCopyData(const QByteArray &data);

// Makes a conversation known to the current thread for its lifetime.
class ConversationScope
{
public:
    explicit ConversationScope(Conversation &conversation);
    ~ConversationScope();
    ConversationScope(const ConversationScope &) = delete;
    ConversationScope &operator=(const ConversationScope &) = delete;
};

// The innermost conversation of the current thread with the given window, or null.
Conversation *conversationWith(const QByteArray &peerId);

// Sends request over the conversation and waits for its result, handing the
// messages that the peer sends meanwhile to the conversation's window. nullopt
// when the connection failed or a wait ran past the limit (when one is given);
// the conversation is then broken, so that a late answer is never read as the
// answer to another message.
std::optional<quint64> exchange(Conversation &conversation, const Frame &request,
                                const WaitLimit *limit = nullptr);

// The second half of exchange, for a request already written on the conversation.
std::optional<quint64> awaitResult(Conversation &conversation, const WaitLimit *limit = nullptr);

// Runs one WM_COPYDATA or WM_CLOSE frame through a window's handler and gives the
// result to answer with: the handler's result, 1 for WM_CLOSE, 0 without window.
quint64 deliver(WindowHandler *handler, const Frame &frame);

// The windows of this process, so that a message from a thread to a window that
// the same thread owns calls its handler directly: that thread's event loop cannot
// take the message while the thread waits for the answer.
void registerWindow(const QByteArray &id, WindowHandler *handler);
void unregisterWindow(const QByteArray &id);
WindowHandler *windowOfCurrentThread(const QByteArray &id);

} // namespace ferry::window::detail
