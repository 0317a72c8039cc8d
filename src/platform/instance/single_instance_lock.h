#pragma once
// Keeping a program to one running copy: the Windows wizard created the named
// mutex "Global\{991267F0-DCC6-49b5-9C61-DE92275C3188}" at start and ended when
// it already existed. Here the name becomes a lock file in the user's runtime
// folder (see user_folders.h), held with flock(). The kernel drops the lock when
// its holder ends in any way, so a lock left behind by a crashed or killed
// process is simply taken over; the file itself stays and is reused.
//
// Differences from the Windows mutex: the lock is per user (the runtime folder
// is private), not machine-wide, so each user may run one copy; it is not
// inherited by programs this process starts.

#include <QString>

namespace ferry {

// The name under which the wizard keeps itself to one copy.
inline const QString kFerrymailInstanceName = QStringLiteral("Global\\{991267F0-DCC6-49b5-9C61-DE92275C3188}");

class SingleInstanceLock {
public:
    enum class Result {
        Acquired,       // this object holds the lock now (or held it already)
        AlreadyRunning, // another holder has it
        Failed,         // the lock file could not be used; errorString() says why
    };

    // A lock in the user's runtime folder, or in `folder` when given.
    explicit SingleInstanceLock(const QString &name, const QString &folder = QString());
    ~SingleInstanceLock(); // releases the lock
    SingleInstanceLock(const SingleInstanceLock &) = delete;
    SingleInstanceLock &operator=(const SingleInstanceLock &) = delete;

    Result tryAcquire();
    QString errorString() const { return m_error; }

    // The lock file's name for a lock name: any text gives a plain file name
    // (no separators, no dot files, at most 255 bytes); different names give
    // different files.
    static QString lockFileName(const QString &name);

private:
    QString m_name;
    QString m_folder;
    QString m_error;
    int m_fd = -1;
};

} // namespace ferry
