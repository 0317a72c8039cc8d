/*
 * Moves hand the descriptor over through release, and reset closes any descriptor already held
 * first; -1 marks an empty owner.
 */
#include "platform/folders/file_descriptor.h"

#include <unistd.h>

namespace ferry {

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

int FileDescriptor::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void FileDescriptor::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

} // namespace ferry
