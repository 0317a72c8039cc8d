#pragma once

// Waits for an event on one file (inotify): its reader closing it
// (IN_CLOSE_NOWRITE), a write into it (IN_MODIFY). A test that must act while
// another process is in the middle of a step wakes at the step's own file event.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>

class FileEventWait
{
public:
    // Starts watching at once: no event after this is missed.
    FileEventWait(const QString &path, std::uint32_t events);
    // The same for the entry of that name in the folder, also one that does
    // not exist yet (a file another process is about to write and read).
    FileEventWait(const QString &folder, const QString &entry, std::uint32_t events);
    ~FileEventWait();
    FileEventWait(const FileEventWait &) = delete;
    FileEventWait &operator=(const FileEventWait &) = delete;

    // True once one of the events has happened since the watch began; false
    // when none has after limit.
    bool wait(std::chrono::milliseconds limit);

private:
    int m_fd = -1;
    QByteArray m_entry; // the entry whose events count; empty: every event
    bool m_seen = false;
};
