#include "platform/folders/file_lock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

namespace ferry {

namespace {

// How long a waiter sleeps between two tries: short, as a holder keeps the lock
// for one read and write of a small file.
constexpr long kRetryNanoseconds = 1000000;

} // namespace

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // drops the lock
}

bool FileLock::acquire(const QString &path, std::chrono::milliseconds limit, QString *error)
{
    if (m_fd < 0)
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        *error = QStringLiteral("The lock file \"%1\" cannot be opened: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            *error = QStringLiteral("The lock file \"%1\" cannot be locked: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            *error = QStringLiteral("The lock file \"%1\" is held by another program").arg(path);
            return false;
        }
        const timespec pause{0, kRetryNanoseconds};
        ::nanosleep(&pause, nullptr);
    }
}

} // namespace ferry
