#pragma once

#include "platform/window/frame.h"

#include <QByteArray>
#include <QString>

#include <sys/socket.h>
#include <sys/un.h>

#include <optional>

namespace ferry::window::detail {

// Owns one file descriptor and closes it.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(FileDescriptor &&other) noexcept : m_fd(other.release()) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept;
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor() { reset(); }

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    int release();
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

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

// A new stream socket connected to the socket file at path, or an invalid
// descriptor with the errno of the failure in *error (ENOENT: no such window,
// ECONNREFUSED: a socket file that nobody listens on).
FileDescriptor connectToSocket(const QString &path, int *error);

// Blocking transfer of exactly the given bytes, also on non-blocking sockets.
// False when the peer has gone or the connection failed.
bool writeAll(int fd, const QByteArray &bytes);
bool readExact(int fd, char *buffer, qsizetype size);

// Writes one frame / reads one whole, checked frame; nullopt when the connection
// ended or the peer sent something that is not a valid frame.
bool writeFrame(int fd, const Frame &frame);
std::optional<Frame> readFrame(int fd);

} // namespace ferry::window::detail
