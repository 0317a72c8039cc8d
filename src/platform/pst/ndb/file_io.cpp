#include "platform/pst/ndb/file_io.h"

#include "platform/pst/pst_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pst {

namespace {

std::string systemError(const std::string& what, const std::string& path)
{
    return what + " \"" + path + "\": " + std::strerror(errno);
}

} // namespace

FileIo::FileIo(const std::string& path, Mode mode)
    : m_path(path)
{
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    m_fd = ::open(path.c_str(), flags, 0600); // a new file is as private as the mail it holds
    if (m_fd < 0)
        throw Error(systemError(mode == Mode::CreateNew ? "Cannot create" : "Cannot open", path));
    if (mode == Mode::Read)
        return;
    lockForWriting();
}

FileIo::FileIo(int fd, const std::string& path, Mode mode)
    : m_path(path), m_fd(fd)
{
    if (mode != Mode::Read)
        lockForWriting();
}

namespace {

enum class Lock { Taken, HeldByReader, HeldByWriter, Failed };

// Programs lock files in one of two ways that do not see each other: flock()
// and POSIX record locks (fcntl, lockf). A writer takes both, each tied to
// this open file description, so another open of the same file conflicts
// with it even in this process.
Lock takeBothLocks(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            return Lock::Failed;
        // Only shared holders: readers.
        return ::flock(fd, LOCK_SH | LOCK_NB) == 0 ? Lock::HeldByReader : Lock::HeldByWriter;
    }
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET; // from 0 to the end, however far the file grows
    if (::fcntl(fd, F_OFD_SETLK, &whole) == 0)
        return Lock::Taken;
    if (errno != EAGAIN && errno != EACCES)
        return Lock::Failed;
    struct flock holder {};
    holder.l_type = F_WRLCK;
    holder.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &holder) == 0 && holder.l_type == F_RDLCK)
        return Lock::HeldByReader;
    return Lock::HeldByWriter;
}

} // namespace

void FileIo::lockForWriting()
{
    const Lock lock = takeBothLocks(m_fd);
    if (lock == Lock::Taken)
        return;
    const int error = errno;
    ::close(m_fd); // gives up whatever this open took
    m_fd = -1;
    switch (lock) {
    case Lock::HeldByWriter:
        throw Error("\"" + m_path + "\" is already open for writing in another program or window; close it there and try again");
    case Lock::HeldByReader:
        throw Error("\"" + m_path + "\" is open for reading in another program; close it there and try again");
    default:
        errno = error;
        throw Error(systemError("Cannot lock", m_path));
    }
}

FileIo::~FileIo()
{
    if (m_fd >= 0) {
        if (!m_pending.empty())
            ::pwrite(m_fd, m_pending.data(), m_pending.size(), off_t(m_pendingOffset));
        ::close(m_fd);
    }
}

void FileIo::read(uint64_t offset, void* data, size_t size) const
{
    const_cast<FileIo*>(this)->flush();
    auto* p = static_cast<uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::pread(m_fd, p, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Error(systemError("Cannot read", m_path));
        if (n == 0)
            throw Error("Unexpected end of file in \"" + m_path + "\" (the file is truncated or damaged)");
        p += n;
        offset += uint64_t(n);
        size -= size_t(n);
    }
}

Bytes FileIo::read(uint64_t offset, size_t size) const
{
    Bytes b(size);
    read(offset, b.data(), size);
    return b;
}

void FileIo::write(uint64_t offset, const void* data, size_t size)
{
    constexpr size_t kGather = 1 << 20;
    if (!m_pending.empty() && offset == m_pendingOffset + m_pending.size() && m_pending.size() + size <= kGather) {
        const auto* c = static_cast<const uint8_t*>(data);
        m_pending.insert(m_pending.end(), c, c + size);
        return;
    }
    flush();
    if (size >= kGather) {
        writeNow(offset, data, size);
        return;
    }
    const auto* c = static_cast<const uint8_t*>(data);
    m_pending.assign(c, c + size);
    m_pendingOffset = offset;
}

void FileIo::flush()
{
    if (m_pending.empty())
        return;
    // Gone whether or not the write succeeds (clear() keeps the room for the
    // next run of writes): a write that failed belongs to a transaction that
    // fails with it, and is not tried again.
    struct Clear {
        Bytes& pending;
        ~Clear() { pending.clear(); }
    } clear{m_pending};
    writeNow(m_pendingOffset, m_pending.data(), m_pending.size());
}

void FileIo::writeNow(uint64_t offset, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(m_fd, p, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw Error(systemError("Cannot write", m_path));
        p += n;
        offset += uint64_t(n);
        size -= size_t(n);
    }
}

void FileIo::resize(uint64_t size)
{
    flush();
    if (::ftruncate(m_fd, off_t(size)) != 0)
        throw Error(systemError("Cannot extend", m_path));
}

void FileIo::sync()
{
    flush();
    if (::fdatasync(m_fd) != 0)
        throw Error(systemError("Cannot flush", m_path));
}

uint64_t FileIo::size() const
{
    const_cast<FileIo*>(this)->flush();
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        throw Error(systemError("Cannot query", m_path));
    return uint64_t(st.st_size);
}

uint64_t FileIo::nextData(uint64_t offset) const
{
    const_cast<FileIo*>(this)->flush();
    const off_t at = ::lseek(m_fd, off_t(offset), SEEK_DATA);
    if (at >= 0)
        return uint64_t(at);
    if (errno == ENXIO)
        return std::max(offset, size()); // a hole up to the end
    return offset;
}

uint64_t FileIo::nextHole(uint64_t offset) const
{
    const_cast<FileIo*>(this)->flush();
    const off_t at = ::lseek(m_fd, off_t(offset), SEEK_HOLE);
    return at >= 0 ? uint64_t(at) : std::max(offset, size());
}

} // namespace pst
