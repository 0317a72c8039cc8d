/*
 * Builds Unix socket addresses, connects to window sockets and moves whole frames over them.
 * Without a WaitLimit every call blocks. With one, the socket and each send and recv are
 * non-blocking, and every wait polls the socket together with the limit's cancel descriptor until
 * the deadline. readFrame reads the fixed header, checks it, and only then reads exactly the
 * payload it announces.
 */
#include "platform/window/socket_io.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace ferry::window::detail {

std::optional<SocketAddress> SocketAddress::forPath(const QString &path)
{
    SocketAddress result;
    result.m_address.sun_family = AF_UNIX;
    QByteArray native = QFile::encodeName(path);
    // sun_path must also hold the terminating zero, hence the >= comparison.
    if (native.size() >= qsizetype(sizeof result.m_address.sun_path)) {
        const QFileInfo info(path);
        // The folder descriptor stays inside the address, so the /proc/self/fd path remains valid
        // for as long as the address lives.
        result.m_folder.reset(::open(QFile::encodeName(info.path()).constData(),
                                     O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!result.m_folder.isValid())
            return std::nullopt;
        // For example, descriptor 7 and the file name w1 give /proc/self/fd/7/w1, which is short
        // however long the folder's own path is.
        native = "/proc/self/fd/" + QByteArray::number(result.m_folder.get()) + '/'
            + QFile::encodeName(info.fileName());
        if (native.size() >= qsizetype(sizeof result.m_address.sun_path)) {
            errno = ENAMETOOLONG;
            return std::nullopt;
        }
    }
    // m_address starts zeroed and native is shorter than sun_path, so the byte after the copy is
    // already the terminating zero.
    std::memcpy(result.m_address.sun_path, native.constData(), size_t(native.size()));
    // The length counts that terminating zero.
    result.m_length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(native.size()) + 1);
    return result;
}

namespace {

// The first and the longest pause between the tries of a connect that a full
// queue refused: a socket that is not connected tells no event to wait for.
constexpr std::chrono::milliseconds kFirstConnectPause { 1 };
constexpr std::chrono::milliseconds kLongestConnectPause { 50 };

// Waits the pause, or less: until the limit's deadline or its cancel
// descriptor becomes readable.
void pauseWithin(std::chrono::milliseconds pause, const WaitLimit &limit)
{
    // Rounded up, so a remainder below one millisecond still waits one millisecond; a passed
    // deadline makes the timeout 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(limit.deadline - std::chrono::steady_clock::now());
    // The cancel descriptor only cuts the pause short; poll ignores the entry when it is -1.
    pollfd p { limit.cancelDescriptor, POLLIN, 0 };
    ::poll(&p, 1, int(std::max<std::chrono::milliseconds::rep>(0, std::min(pause.count(), left.count()))));
}

} // namespace

FileDescriptor connectToSocket(const QString &path, int *error, const WaitLimit *limit)
{
    const std::optional<SocketAddress> address = SocketAddress::forPath(path);
    if (!address) {
        *error = errno;
        return {};
    }
    // The socket is non-blocking only with a limit, so that a connect to a full queue returns
    // EAGAIN instead of blocking.
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (limit ? SOCK_NONBLOCK : 0), 0));
    if (!fd.isValid()) {
        *error = errno;
        return {};
    }
    std::chrono::milliseconds pause = kFirstConnectPause;
    for (;;) {
        if (::connect(fd.get(), address->address(), address->length()) == 0)
            break;
        if (errno == EINTR)
            continue;
        // Non-blocking, a Unix socket gives EAGAIN while the window's queue is full.
        if (!limit || errno != EAGAIN) {
            *error = errno;
            return {};
        }
        // Checked after each refused try, so a cancelled or expired limit ends the retries with
        // the matching error.
        if (limit->cancelled() || limit->timedOut()) {
            *error = limit->cancelled() ? ECANCELED : ETIMEDOUT;
            return {};
        }
        pauseWithin(pause, *limit);
        // The pauses double from 1 ms: 1, 2, 4, 8, 16, 32, and then 50 ms for every later try.
        pause = std::min(pause * 2, kLongestConnectPause);
    }
    *error = 0;
    return fd;
}

namespace {

bool readable(int fd)
{
    pollfd p { fd, POLLIN, 0 };
    // A zero timeout makes this a check, never a wait; a hang-up or an error on the descriptor
    // also counts as readable.
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// Waits until fd is ready for the events; false when the connection failed, the
// limit's deadline passed or its cancel descriptor became readable.
bool waitFor(int fd, short events, const WaitLimit *limit)
{
    // Without a limit the second entry is -1, which poll ignores, and the timeout of -1 waits
    // without end.
    pollfd p[2] = { { fd, events, 0 }, { limit ? limit->cancelDescriptor : -1, POLLIN, 0 } };
    for (;;) {
        int timeout = -1;
        if (limit) {
            if (limit->cancelled())
                return false;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(limit->deadline - std::chrono::steady_clock::now());
            // The time left is recomputed on each round, so a retry after EINTR does not restart
            // the full wait.
            if (left.count() <= 0)
                return false;
            timeout = int(std::min<std::chrono::milliseconds::rep>(left.count(), INT_MAX));
        }
        const int rc = ::poll(p, 2, timeout);
        // Any event on fd, an error or a hang-up included, returns true, and the next send or recv
        // reports a failure. When only the cancel descriptor fired, the loop goes round and the
        // cancelled() check ends it.
        if (rc > 0 && p[0].revents != 0)
            return true;
        if (rc < 0 && errno != EINTR)
            return false;
    }
}

} // namespace

bool WaitLimit::cancelled() const
{
    // A descriptor of -1 means no cancelling at all.
    return cancelDescriptor >= 0 && readable(cancelDescriptor);
}

bool WaitLimit::timedOut() const
{
    return std::chrono::steady_clock::now() >= deadline;
}

bool writeAll(int fd, const QByteArray &bytes, const WaitLimit *limit)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE;
    // MSG_DONTWAIT is used only when a limit can bound the wait.
    const int flags = MSG_NOSIGNAL | (limit ? MSG_DONTWAIT : 0);
    while (left > 0) {
        const ssize_t n = ::send(fd, p, size_t(left), flags);
        if (n > 0) {
            p += n;
            left -= n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Without a limit, waitFor blocks until the socket can take more bytes.
            if (!waitFor(fd, POLLOUT, limit))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

bool readExact(int fd, char *buffer, qsizetype size, const WaitLimit *limit)
{
    const int flags = limit ? MSG_DONTWAIT : 0;
    while (size > 0) {
        const ssize_t n = ::recv(fd, buffer, size_t(size), flags);
        if (n > 0) {
            buffer += n;
            size -= n;
        } else if (n == 0) {
            // A return of zero means the peer closed the connection before all the bytes arrived.
            return false;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(fd, POLLIN, limit))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

bool writeFrame(int fd, const Frame &frame, const WaitLimit *limit)
{
    return writeAll(fd, encodeFrame(frame), limit);
}

std::optional<Frame> readFrame(int fd, const WaitLimit *limit)
{
    char headerBytes[kFrameHeaderSize];
    if (!readExact(fd, headerBytes, kFrameHeaderSize, limit))
        return std::nullopt;
    const std::optional<FrameHeader> header = parseFrameHeader(headerBytes);
    if (!header)
        return std::nullopt;
    // Allocated only after parseFrameHeader has capped the lengths: at most 64 bytes of id plus 16
    // MiB of data.
    QByteArray payload(header->payloadSize(), Qt::Uninitialized);
    if (!readExact(fd, payload.data(), payload.size(), limit))
        return std::nullopt;
    return frameFromPayload(*header, payload);
}

} // namespace ferry::window::detail
