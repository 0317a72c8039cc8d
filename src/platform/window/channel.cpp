/*
 * Keeps, for each thread, a stack of the conversations it takes part in, and runs the request and
 * result exchange over a conversation's socket. exchange writes a request, and awaitResult then
 * reads frames until a Result arrives. Meanwhile it delivers each CopyData or Close that the peer
 * sends to the local handler and answers it with a Result. Any failed read or write breaks the
 * conversation. A registry shared by the whole process and guarded by a mutex maps window ids to
 * handlers and the threads that registered them.
 */
#include "platform/window/channel.h"

#include "platform/window/socket_io.h"
#include "platform/window/window_handler.h"

#include <QHash>
#include <QThread>

#include <mutex>
#include <vector>

#include <sys/socket.h>

namespace ferry::window::detail {

namespace {

// The innermost conversation is at the back; ConversationScope pushes and pops it, so scopes must
// end in the reverse order of their creation.
thread_local std::vector<Conversation *> t_conversations;

struct RegisteredWindow
{
    WindowHandler *handler = nullptr;
    QThread *owner = nullptr;
};

std::mutex g_windowsMutex;
QHash<QByteArray, RegisteredWindow> g_windows;

void breakConversation(Conversation &conversation)
{
    if (!conversation.broken) {
        // The flag is set before the shutdown, so a second call does nothing; from then on
        // exchange refuses the conversation and conversationWith skips it.
        conversation.broken = true;
        // The peer, which may be waiting on this connection, learns at once.
        ::shutdown(conversation.fd, SHUT_RDWR);
    }
}

} // namespace

ConversationScope::ConversationScope(Conversation &conversation)
{
    t_conversations.push_back(&conversation);
}

ConversationScope::~ConversationScope()
{
    t_conversations.pop_back();
}

Conversation *conversationWith(const QByteArray &peerId)
{
    if (peerId.isEmpty())
        return nullptr;
    for (auto it = t_conversations.rbegin(); it != t_conversations.rend(); ++it) {
        // Searching from the back finds the innermost live conversation; a broken one is passed
        // over, so an outer one with the same peer can still be found.
        if ((*it)->peerId == peerId && !(*it)->broken)
            return *it;
    }
    return nullptr;
}

std::optional<quint64> exchange(Conversation &conversation, const Frame &request, const WaitLimit *limit)
{
    if (conversation.broken)
        return std::nullopt;
    if (!writeFrame(conversation.fd, request, limit)) {
        breakConversation(conversation);
        return std::nullopt;
    }
    return awaitResult(conversation, limit);
}

std::optional<quint64> awaitResult(Conversation &conversation, const WaitLimit *limit)
{
    for (;;) {
        const std::optional<Frame> incoming = readFrame(conversation.fd, limit);
        if (!incoming) {
            breakConversation(conversation);
            return std::nullopt;
        }
        if (incoming->type == FrameType::Result)
            return incoming->value;
        // The handler may start nested exchanges on this same conversation; if one of them broke
        // it, no Result is written for this frame.
        const quint64 result = deliver(conversation.local, *incoming);
        if (conversation.broken)
            return std::nullopt;
        // The peer's message is answered before this loop waits again for the Result of our own
        // request.
        if (!writeFrame(conversation.fd, Frame { FrameType::Result, result, {}, {} }, limit)) {
            breakConversation(conversation);
            return std::nullopt;
        }
    }
}

quint64 deliver(WindowHandler *handler, const Frame &frame)
{
    if (!handler)
        return 0;
    switch (frame.type) {
    case FrameType::CopyData:
        return quint64(handler->onCopyData(WindowRef(frame.senderId), frame.value, frame.data));
    case FrameType::Close:
        handler->onClose();
        return 1;
    case FrameType::Result:
        break;
    }
    return 0;
}

void registerWindow(const QByteArray &id, WindowHandler *handler)
{
    const std::lock_guard lock(g_windowsMutex);
    // insert replaces any earlier entry under the same id, along with its owning thread.
    g_windows.insert(id, RegisteredWindow { handler, QThread::currentThread() });
}

void unregisterWindow(const QByteArray &id)
{
    const std::lock_guard lock(g_windowsMutex);
    g_windows.remove(id);
}

WindowHandler *windowOfCurrentThread(const QByteArray &id)
{
    const std::lock_guard lock(g_windowsMutex);
    const auto it = g_windows.constFind(id);
    // A window registered by another thread yields null, just like an unknown id.
    if (it == g_windows.cend() || it->owner != QThread::currentThread())
        return nullptr;
    return it->handler;
}

} // namespace ferry::window::detail
