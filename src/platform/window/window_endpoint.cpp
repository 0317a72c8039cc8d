#include "platform/window/window_endpoint.h"

#include "platform/window/channel.h"
#include "platform/window/frame.h"
#include "platform/window/peer_check.h"
#include "platform/folders/user_folders.h"
#include "platform/window/socket_io.h"
#include "platform/window/window_names.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ferry::window {

using namespace detail;

// A connection from a sender: being read, then waiting for its turn, and read
// again for the sender's next message once the last one is answered.
struct WindowEndpoint::Inbound
{
    FileDescriptor fd;
    QSocketNotifier *notifier = nullptr;
    QByteArray buffer;
    qsizetype held = 0; // the memory its message takes, counted in m_heldBytes
    std::optional<FrameHeader> header;
    std::optional<Frame> frame;

    ~Inbound()
    {
        // The notifier may be the one whose signal is being handled.
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
};

namespace {

constexpr qsizetype kReadChunk = 64 * 1024;
// How long the window waits before it takes up messages again when no file
// descriptor was free for the last one.
constexpr std::chrono::milliseconds kAcceptRetryInterval { 200 };

QString tr(const char *text)
{
    return QCoreApplication::translate("ferry::window", text);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString titleInUse(const QString &title)
{
    return tr("Another window with the title \"%1\" is already open.").arg(title);
}

QString cannotOpen(int error)
{
    return tr("The window for the messages between the programs cannot be opened: %1")
        .arg(systemReason(error));
}

// Gives the bound socket at newPath its real name. A socket file under that name
// that nobody listens on any more is replaced; a live one is left alone.
bool publishSocket(const QString &newPath, const QString &finalPath, const QString &title,
                   QString *error)
{
    const QByteArray from = QFile::encodeName(newPath);
    const QByteArray to = QFile::encodeName(finalPath);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (::link(from.constData(), to.constData()) == 0)
            return true;
        if (errno != EEXIST) {
            *error = cannotOpen(errno);
            return false;
        }
        int probeError = 0;
        const FileDescriptor probe = connectToSocket(finalPath, &probeError);
        if (probe.isValid() || (probeError != ECONNREFUSED && probeError != ENOENT)) {
            *error = titleInUse(title);
            return false;
        }
        if (probeError == ECONNREFUSED)
            ::unlink(to.constData());
    }
    *error = titleInUse(title);
    return false;
}

} // namespace

std::unique_ptr<WindowEndpoint> WindowEndpoint::open(WindowHandler &handler, const QString &title,
                                                     QString *error)
{
    const FolderResult folder = runtimeFolder();
    if (!folder.ok()) {
        if (error)
            *error = folder.error;
        return nullptr;
    }
    const QByteArray id = title.isEmpty() ? newUntitledWindowId() : windowIdForTitle(title);
    const QString finalPath = windowSocketPath(folder.path, id);
    // Bound and listening under a name nobody looks for, then linked to its real
    // name: a finder never meets the file before it accepts connections.
    const QString newPath = finalPath + QStringLiteral(".new-")
        + QString::number(QRandomGenerator::system()->generate64(), 16);

    FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listener.isValid()) {
        *error = cannotOpen(errno);
        return nullptr;
    }
    const std::optional<SocketAddress> address = SocketAddress::forPath(newPath);
    if (!address || ::bind(listener.get(), address->address(), address->length()) != 0) {
        *error = cannotOpen(errno);
        return nullptr;
    }
    const QByteArray newNative = QFile::encodeName(newPath);
    struct stat info {};
    if (::listen(listener.get(), SOMAXCONN) != 0 || ::lstat(newNative.constData(), &info) != 0) {
        *error = cannotOpen(errno);
        ::unlink(newNative.constData());
        return nullptr;
    }
    const bool published = publishSocket(newPath, finalPath, title, error);
    ::unlink(newNative.constData());
    if (!published)
        return nullptr;

    return std::unique_ptr<WindowEndpoint>(new WindowEndpoint(
        handler, title, id, finalPath, listener.release(), info.st_dev, info.st_ino));
}

WindowEndpoint::WindowEndpoint(WindowHandler &handler, QString title, QByteArray id,
                               QString socketPath, int listenFd, dev_t device, ino_t inode)
    : m_handler(handler)
    , m_title(std::move(title))
    , m_id(std::move(id))
    , m_socketPath(std::move(socketPath))
    , m_listenFd(listenFd)
    , m_device(device)
    , m_inode(inode)
    , m_readChunk(std::make_unique<char[]>(size_t(kReadChunk)))
{
    m_listenNotifier = new QSocketNotifier(m_listenFd, QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this, &WindowEndpoint::acceptConnections);
    registerWindow(m_id, &m_handler);
}

WindowEndpoint::~WindowEndpoint()
{
    unregisterWindow(m_id);
    const QByteArray native = QFile::encodeName(m_socketPath);
    struct stat info {};
    if (::lstat(native.constData(), &info) == 0 && info.st_dev == m_device && info.st_ino == m_inode)
        ::unlink(native.constData());
    delete m_listenNotifier;
    ::close(m_listenFd);
    // Not inside any notifier's signal here, so the notifiers can go at once.
    for (const auto &inbound : m_reading)
        delete std::exchange(inbound->notifier, nullptr);
    for (const auto &inbound : m_waiting)
        delete std::exchange(inbound->notifier, nullptr);
}

void WindowEndpoint::acceptConnections()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                pauseAccepting(errno);
            return;
        }
        auto inbound = std::make_unique<Inbound>();
        inbound->fd.reset(fd);
        if (!peerIsAccepted(fd))
            continue; // closed with inbound
        inbound->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        Inbound *raw = inbound.get();
        connect(inbound->notifier, &QSocketNotifier::activated, this, [this, raw] { readFrom(raw); });
        m_reading.push_back(std::move(inbound));
    }
}

void WindowEndpoint::pauseAccepting(int error)
{
    // The waiting connection keeps the socket readable: taking it up again at
    // once would spin until a descriptor is free.
    qWarning("A message cannot be taken now (%s); the window tries again shortly.", std::strerror(error));
    m_listenNotifier->setEnabled(false);
    QTimer::singleShot(kAcceptRetryInterval, this, [this] { m_listenNotifier->setEnabled(true); });
}

void WindowEndpoint::holdBuffer(Inbound *inbound)
{
    const qsizetype bytes = inbound->buffer.capacity();
    m_heldBytes += bytes - inbound->held;
    inbound->held = bytes;
}

void WindowEndpoint::release(Inbound *inbound)
{
    m_heldBytes -= inbound->held;
    inbound->held = 0;
}

bool WindowEndpoint::keepWithinHoldLimit(Inbound *reading)
{
    // The connection that holds the most goes first: a sender of small
    // messages, as the wizard is, keeps its connection while others flood.
    while (m_heldBytes > kMaxHeldMessageBytes) {
        const auto larger = [](const auto &a, const auto &b) { return a->held < b->held; };
        const auto mostReading = std::max_element(m_reading.begin(), m_reading.end(), larger);
        const auto mostWaiting = std::max_element(m_waiting.begin(), m_waiting.end(), larger);
        const bool fromWaiting =
            mostWaiting != m_waiting.end() && (mostReading == m_reading.end() || (*mostWaiting)->held > (*mostReading)->held);
        if (fromWaiting) {
            release(mostWaiting->get());
            m_waiting.erase(mostWaiting);
            continue;
        }
        const bool dropsReading = mostReading->get() == reading;
        dropReading(mostReading->get());
        if (dropsReading)
            return false;
    }
    return true;
}

void WindowEndpoint::readFrom(Inbound *inbound)
{
    for (;;) {
        const qsizetype wanted = inbound->header
            ? kFrameHeaderSize + inbound->header->payloadSize()
            : kFrameHeaderSize;
        const qsizetype have = inbound->buffer.size();
        if (have == wanted) {
            if (!inbound->header) {
                inbound->header = parseFrameHeader(inbound->buffer.constData());
                // A sender starts with WM_COPYDATA or WM_CLOSE, never with a result.
                if (!inbound->header || inbound->header->type == FrameType::Result) {
                    dropReading(inbound);
                    return;
                }
                continue;
            }
            inbound->frame = frameFromPayload(*inbound->header, inbound->buffer.mid(kFrameHeaderSize));
            inbound->buffer = QByteArray();
            if (!inbound->frame) {
                dropReading(inbound);
                return;
            }
            inbound->notifier->setEnabled(false);
            const auto it = std::find_if(m_reading.begin(), m_reading.end(),
                                         [inbound](const auto &p) { return p.get() == inbound; });
            m_waiting.push_back(std::move(*it));
            m_reading.erase(it);
            QMetaObject::invokeMethod(this, [this] { deliverWaiting(); }, Qt::QueuedConnection);
            return;
        }
        // Read into the window's chunk first: the message's buffer grows only
        // with the bytes that came, whatever size its header announces.
        const qsizetype chunk = std::min(wanted - have, kReadChunk);
        const ssize_t n = ::recv(inbound->fd.get(), m_readChunk.get(), size_t(chunk), 0);
        if (n > 0) {
            if (have + n > inbound->buffer.capacity())
                inbound->buffer.reserve(std::min(wanted, std::max(have + n, 2 * inbound->buffer.capacity())));
            inbound->buffer.append(m_readChunk.get(), n);
            holdBuffer(inbound);
            if (!keepWithinHoldLimit(inbound))
                return;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // The sender went away, or the connection failed, before the message was whole.
        dropReading(inbound);
        return;
    }
}

void WindowEndpoint::dropReading(Inbound *inbound)
{
    release(inbound);
    const auto it = std::find_if(m_reading.begin(), m_reading.end(),
                                 [inbound](const auto &p) { return p.get() == inbound; });
    m_reading.erase(it);
}

void WindowEndpoint::deliverWaiting()
{
    // A handler that runs an event loop (a modal dialog) must not be entered again
    // by the next message; that one waits for the loop below.
    if (m_delivering)
        return;
    m_delivering = true;
    const QPointer<WindowEndpoint> alive(this);
    while (!m_waiting.empty()) {
        std::unique_ptr<Inbound> inbound = std::move(m_waiting.front());
        m_waiting.pop_front();
        release(inbound.get());

        Conversation conversation;
        conversation.fd = inbound->fd.get();
        conversation.peerId = inbound->frame->senderId;
        conversation.local = &m_handler;
        quint64 result = 0;
        {
            const ConversationScope scope(conversation);
            result = deliver(&m_handler, *inbound->frame);
        }
        const bool answered =
            !conversation.broken && writeFrame(conversation.fd, Frame { FrameType::Result, result, {}, {} });
        if (!alive)
            return;
        if (answered) {
            // The sender may keep the connection for its next message.
            inbound->header.reset();
            inbound->frame.reset();
            inbound->notifier->setEnabled(true);
            m_reading.push_back(std::move(inbound));
        }
    }
    m_delivering = false;
}

} // namespace ferry::window
