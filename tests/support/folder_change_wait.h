#pragma once

// Waits for a condition on a folder's entries by the folder's change events
// (inotify), not by looking again and again: a test that waits for another
// process's window to open or to go wakes at the change itself.

#include <QString>

#include <chrono>
#include <functional>

class FolderChangeWait
{
public:
    // Starts watching at once: no change after this is missed.
    explicit FolderChangeWait(const QString &folder);
    ~FolderChangeWait();
    FolderChangeWait(const FolderChangeWait &) = delete;
    FolderChangeWait &operator=(const FolderChangeWait &) = delete;

    // True as soon as done() holds (it is asked now and after each change of
    // the folder); false when it still does not after limit.
    bool until(const std::function<bool()> &done, std::chrono::milliseconds limit);

private:
    int m_fd = -1;
};
