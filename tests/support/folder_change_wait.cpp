/*
 * Keeps an inotify watch on a folder's creations, removals and renames. until() asks the caller's
 * condition and sleeps in poll until the next change or the deadline. It then drains the queued
 * events and asks again.
 */
#include "folder_change_wait.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

FolderChangeWait::FolderChangeWait(const QString &folder)
    : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_fd < 0
        || ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                               IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)
            < 0) {
        const std::string reason = std::strerror(errno);
        if (m_fd >= 0)
            ::close(m_fd);
        throw std::runtime_error("cannot watch " + folder.toStdString() + ": " + reason);
    }
}

FolderChangeWait::~FolderChangeWait()
{
    ::close(m_fd);
}

bool FolderChangeWait::until(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    while (!done()) {
        pollfd changes{m_fd, POLLIN, 0};
        const int ready = ::poll(&changes, 1, int(deadline.remainingTime()));
        // On timeout the condition gets one last look, in case it came true without a change
        // waking the poll.
        if (ready == 0)
            return done();
        if (ready < 0 && errno != EINTR)
            throw std::runtime_error(std::string("waiting for folder changes failed: ") + std::strerror(errno));
        // Only the wake-up matters; the events themselves are dropped.
        char events[4096];
        // The descriptor is non-blocking, so this loop ends when the queue is empty. An
        // interrupted poll also lands here and then checks again.
        while (::read(m_fd, events, sizeof events) > 0) {
        }
    }
    return true;
}
