#pragma once

#include "platform/folders/file_descriptor.h"
#include "platform/window/frame.h"

#include <QByteArray>
#include <QString>

#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <optional>

namespace ferry::window::detail {

// The address of a Unix socket file. A path too long for sockaddr_un is reached
// through /proc/self/fd/<folder> while the object lives.
class SocketAddress
{
public:
    // nullopt, with errno set, when the folder of the path cannot be opened.
    static std::optional<SocketAddress> forPath(const QString &path);

    const sockaddr *address() const { return reinterpret_cast<const sockaddr *>(&m_address); }
    socklen_t length() const { return m_length; }

private:
    sockaddr_un m_address {};
    socklen_t m_length = 0;
    FileDescriptor m_folder;
};

// The bound on the waits of an exchange: they end at the deadline, or as soon
// as the cancel descriptor (when not -1) becomes readable. The descriptor is
// only watched, never read.
struct WaitLimit
{
    std::chrono::steady_clock::time_point deadline;
    int cancelDescriptor = -1;

    // Why a wait under this limit ended without its data: the descriptor is
    // readable (cancelled), else the deadline has passed (timed out).
    bool cancelled() const;
    bool timedOut() const;
};

// A new stream socket connected to the socket file at path, or an invalid
// descriptor with the errno of the failure in *error (ENOENT: no such window,
// ECONNREFUSED: a socket file that nobody listens on). A window that takes no
// connections (its thread busy) and whose queue of them is full keeps the
// connect waiting: with a limit, it waits only as the limit allows (ETIMEDOUT,
// ECANCELED) and the socket is left non-blocking.
FileDescriptor connectToSocket(const QString &path, int *error, const WaitLimit *limit = nullptr);

// Blocking transfer of exactly the given bytes, also on non-blocking sockets.
// False when the peer has gone or the connection failed, or when a wait runs
// past the limit (when one is given).
bool writeAll(int fd, const QByteArray &bytes, const WaitLimit *limit = nullptr);
bool readExact(int fd, char *buffer, qsizetype size, const WaitLimit *limit = nullptr);

// Writes one frame / reads one whole, checked frame; nullopt when the connection
// ended, the peer sent something that is not a valid frame, or the limit ran out.
bool writeFrame(int fd, const Frame &frame, const WaitLimit *limit = nullptr);
std::optional<Frame> readFrame(int fd, const WaitLimit *limit = nullptr);

} // namespace ferry::window::detail
