/*
 * A move-only owner of one file descriptor, which the destructor closes through reset; -1 means
 * none is held.
 */
#pragma once

namespace ferry {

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
    // Hands the descriptor to the caller without closing it, leaving -1 behind.
    int release();
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

} // namespace ferry
