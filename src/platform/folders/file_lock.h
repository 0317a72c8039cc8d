#pragma once
// An exclusive lock on a lock file, shared by every process of the user that
// changes the same data (the Outlook profile store, say). It is the kernel's
// flock(): a waiter gets the lock as soon as the holder lets go, and the lock is
// dropped when its holder ends in any way, so a killed program never leaves a
// stale lock behind. The lock file itself stays; it is opened without following
// a symbolic link and created readable and writable by the user alone.

#include <QString>

#include <chrono>

namespace ferry {

class FileLock
{
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Waits at most `limit` for the lock on the file at `path`. False, with
    // *error set, when the file cannot be opened or the wait ran out.
    bool acquire(const QString &path, std::chrono::milliseconds limit, QString *error);

private:
    int m_fd = -1;
};

} // namespace ferry
