/*
 * Opens a connection kept to one titled window and sends frames over it. open turns the title into
 * a socket path and records that file's identity with lstat. It then connects and checks the peer.
 * send tries three ways in order: a window of the calling thread, then an exchange already under
 * way with the target, and only then the kept descriptor, waiting for the result inside a
 * ConversationScope. m_broken remembers a failed write or exchange, so later sends return Failed
 * without touching the socket.
 */
#include "platform/window/window_connection.h"

#include "platform/folders/user_folders.h"
#include "platform/window/channel.h"
#include "platform/window/frame.h"
#include "platform/window/peer_check.h"
#include "platform/window/socket_io.h"
#include "platform/window/window_endpoint.h"
#include "platform/window/window_names.h"

#include <QFile>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ferry::window {

using namespace detail;

namespace {

bool sameFile(const struct stat &a, const struct stat &b)
{
    // Compares identity by device and inode, because the path can be linked to a different socket
    // file between two lstat calls.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

WindowConnection::Result answered(std::optional<quint64> value)
{
    // No result maps to the default Result, which is Failed with value 0.
    if (!value)
        return {};
    return { WindowConnection::Outcome::Answered, *value };
}

} // namespace

std::unique_ptr<WindowConnection> WindowConnection::open(const QString &title)
{
    if (title.isEmpty())
        return nullptr;
    const QByteArray id = windowIdForTitle(title);
    const QString path = windowSocketPath(ferry::runtimeFolder().path, id);
    const QByteArray native = QFile::encodeName(path);
    struct stat before {};
    // A missing path means no window has this title. The recorded identity is what a later unlink
    // must still match.
    if (::lstat(native.constData(), &before) != 0)
        return nullptr;
    int error = 0;
    FileDescriptor fd = connectToSocket(path, &error);
    if (fd.isValid()) {
        if (!peerIsAccepted(fd.get()))
            return nullptr;
        // release hands the descriptor to the connection, and the destructor closes it.
        return std::unique_ptr<WindowConnection>(new WindowConnection(title, WindowRef(id), fd.release()));
    }
    if (error == ECONNREFUSED) {
        // Nobody listens: the program that opened this window has ended.
        struct stat now {};
        // Unlinks only a socket that is still the same file seen before the connect. A window that
        // published a new socket under this name in the meantime keeps it.
        if (S_ISSOCK(before.st_mode) && ::lstat(native.constData(), &now) == 0 && sameFile(before, now))
            ::unlink(native.constData());
    }
    return nullptr;
}

std::unique_ptr<WindowConnection> WindowConnection::openWithRetries(const QString &title, Sleeper &sleeper,
                                                                    int retries, std::chrono::milliseconds interval)
{
    std::unique_ptr<WindowConnection> connection = open(title);
    // With retries 3, open runs up to four times, sleeping the interval before each retry and
    // stopping at the first success.
    for (int retry = 0; !connection && retry < retries; ++retry) {
        sleeper.sleep(interval);
        connection = open(title);
    }
    return connection;
}

WindowConnection::WindowConnection(QString title, WindowRef window, int fd)
    : m_title(std::move(title))
    , m_window(std::move(window))
    , m_fd(fd)
{
}

WindowConnection::~WindowConnection()
{
    ::close(m_fd);
}

WindowConnection::Result WindowConnection::sendCopyData(const WindowEndpoint *sender, quint64 dwData,
                                                        const QByteArray &data)
{
    if (!fitsCopyData(data))
        return {};
    // The sender's handler becomes the local window of the conversation, so answers the target
    // sends back during the exchange reach it.
    return send(sender ? &sender->handler() : nullptr, copyDataFrame(sender, dwData, data));
}

WindowConnection::Result WindowConnection::sendClose()
{
    Frame frame;
    frame.type = FrameType::Close;
    return send(nullptr, frame);
}

WindowConnection::Result WindowConnection::send(WindowHandler *senderWindow, const Frame &frame)
{
    // The same ways as a message sent without a kept connection: a window of this
    // thread is called directly, and a message sent during an exchange with the
    // window goes over the connection of that exchange.
    if (WindowHandler *own = windowOfCurrentThread(m_window.id()))
        return answered(deliver(own, frame));
    if (Conversation *conversation = conversationWith(m_window.id()))
        return answered(exchange(*conversation, frame));
    // After a failure nothing more is written, and each send reports Failed.
    if (m_broken)
        return {};
    Conversation conversation;
    conversation.fd = m_fd;
    conversation.peerId = m_window.id();
    conversation.local = senderWindow;
    // The scope lasts through the write and the wait, so sends made from handlers meanwhile can go
    // over this descriptor.
    const ConversationScope scope(conversation);
    if (!writeFrame(m_fd, frame)) {
        // The window handles a message only when it is whole, so a part that got
        // through is dropped with the connection.
        m_broken = true;
        ::shutdown(m_fd, SHUT_RDWR);
        // Unsent tells the caller it may connect again and resend the message.
        return { Outcome::Unsent, 0 };
    }
    const std::optional<quint64> result = awaitResult(conversation);
    // A failure noticed while waiting breaks the connection, while a clean answer keeps it usable
    // for the next message.
    m_broken = conversation.broken;
    return answered(result);
}

} // namespace ferry::window
