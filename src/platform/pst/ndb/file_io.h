#pragma once

#include "platform/pst/bytes.h"

#include <cstdint>
#include <string>

namespace pst {

// A file opened for positioned reads and writes with 64-bit offsets. A file
// opened for writing is locked exclusively (as Outlook opens PST files), with
// flock() and with a POSIX record lock: a second writer, in this process or
// another, and a program that holds either kind of lock are refused.
class FileIo {
public:
    enum class Mode { Read, ReadWrite, CreateNew };

    FileIo(const std::string& path, Mode mode);
    // Takes over fd, a file already opened (or made) in the mode; path names
    // it in messages. Locked as above when the mode writes; closed on failure.
    FileIo(int fd, const std::string& path, Mode mode);
    ~FileIo();
    FileIo(const FileIo&) = delete;
    FileIo& operator=(const FileIo&) = delete;

    void read(uint64_t offset, void* data, size_t size) const;
    Bytes read(uint64_t offset, size_t size) const;
    // Writes are gathered while they are contiguous; reads, sync() and
    // flush() send them on.
    void write(uint64_t offset, const void* data, size_t size);
    void flush();
    void resize(uint64_t size);
    void sync();
    uint64_t size() const;
    // Where the file next holds data from offset on (its size when only a
    // hole follows), and where the next hole starts (its size when none
    // does). A file system that does not tell holes calls everything data.
    uint64_t nextData(uint64_t offset) const;
    uint64_t nextHole(uint64_t offset) const;
    const std::string& path() const { return m_path; }

private:
    void lockForWriting();
    void writeNow(uint64_t offset, const void* data, size_t size);

    std::string m_path;
    int m_fd = -1;
    Bytes m_pending;
    uint64_t m_pendingOffset = 0;
};

} // namespace pst
