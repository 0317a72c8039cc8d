/*
 * Wraps one inotify descriptor that watches a path, or a folder filtered to one entry's name.
 * wait() polls it until a matching event arrives or the limit passes. A seen entry event is
 * remembered, so later waits return at once.
 */
#include "file_event_wait.h"

#include <QFile>

#include <algorithm>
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

FileEventWait::FileEventWait(const QString &folder, const QString &entry, std::uint32_t events)
    : FileEventWait(folder, events)
{
    // The watch is on the whole folder, so wait() must read the folder's events and keep only
    // those naming m_entry.
    m_entry = QFile::encodeName(entry);
}

FileEventWait::~FileEventWait()
{
    ::close(m_fd);
}

bool FileEventWait::wait(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!m_seen) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd events{m_fd, POLLIN, 0};
        // A passed deadline gives a negative remainder, clamped to 0 so poll only looks at what is
        // already queued.
        const int ready = ::poll(&events, 1, int(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            throw std::runtime_error(std::string("waiting for a file event failed: ") + std::strerror(errno));
        if (ready == 0)
            return false;
        // Without an entry any readable event counts; it is left unread, so every later wait also
        // returns true at once.
        if (m_entry.isEmpty())
            return true;
        // The events name the folder's entries: only the watched one counts.
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + 256)];
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // event->name is padded with NULs, so the comparison stops at the name's end. len
            // counts the padding too, giving the step to the next event.
            if (event->len > 0 && m_entry == event->name)
                m_seen = true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return true;
}
