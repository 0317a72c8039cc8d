/*
 * Turns a lock name into a file name in a private folder and holds an exclusive, non-blocking
 * flock on that file through an open descriptor; the destructor's close releases it. tryAcquire
 * checks the name, gets the folder, opens the file and locks it, leaving a message in m_error on
 * each failure and clearing it on success.
 */
#include "platform/instance/single_instance_lock.h"

#include "platform/folders/private_folder.h"
#include "platform/folders/user_folders.h"

#include <QCryptographicHash>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ferry {

SingleInstanceLock::SingleInstanceLock(const QString &name, const QString &folder)
    : m_name(name), m_folder(folder)
{
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString SingleInstanceLock::lockFileName(const QString &name)
{
    // Percent-encoding leaves letters, digits, "-", "_" and "~"; "." is encoded
    // too, so no name can become "." or "..".
    const QByteArray encoded = QUrl::toPercentEncoding(name, QByteArray(), QByteArrayLiteral("."));
    // Up to 200 encoded bytes the name is used whole; a longer one keeps its first 64 encoded
    // bytes plus "-" and the 64 hex characters of its SHA-256, 134 bytes with ".lock".
    if (encoded.size() <= 200)
        return QString::fromLatin1(encoded) + QStringLiteral(".lock");
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(encoded.left(64)) + QLatin1Char('-') + QString::fromLatin1(digest) + QStringLiteral(".lock");
}

SingleInstanceLock::Result SingleInstanceLock::tryAcquire()
{
    if (m_fd >= 0)
        return Result::Acquired;
    if (m_name.isEmpty()) {
        m_error = QStringLiteral("A single-instance lock needs a name.");
        return Result::Failed;
    }
    const FolderResult folder = m_folder.isEmpty() ? runtimeFolder() : ensurePrivateFolder(m_folder);
    if (!folder.ok()) {
        m_error = folder.error;
        return Result::Failed;
    }
    const QString path = folder.path + lockFileName(m_name);
    // O_NOFOLLOW refuses a symbolic link put at the lock's name; a missing file is created with
    // mode 0600.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = QStringLiteral("Cannot open the lock file \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return Result::Failed;
    }
    // errno is saved before close can change it; EWOULDBLOCK means another descriptor holds the
    // lock already.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK)
            return Result::AlreadyRunning;
        m_error = QStringLiteral("Cannot lock \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(code)));
        return Result::Failed;
    }
    m_fd = fd;
    m_error.clear();
    return Result::Acquired;
}

} // namespace ferry
