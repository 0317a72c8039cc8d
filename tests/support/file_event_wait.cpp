#include "file_event_wait.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

FileEventWait::FileEventWait(const QString &path, std::uint32_t events)
    : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_fd < 0 || ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), events) < 0) {
        const std::string reason = std::strerror(errno);
        if (m_fd >= 0)
            ::close(m_fd);
        throw std::runtime_error("cannot watch " + path.toStdString() + ": " + reason);
    }
}

FileEventWait::~FileEventWait()
{
    ::close(m_fd);
}

bool FileEventWait::wait(std::chrono::milliseconds limit)
{
    pollfd events{m_fd, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&events, 1, int(limit.count()));
    while (ready < 0 && errno == EINTR);
    if (ready < 0)
        throw std::runtime_error(std::string("waiting for a file event failed: ") + std::strerror(errno));
    return ready == 1;
}
