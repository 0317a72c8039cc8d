#include "platform/folders/work_file.h"

#include "platform/folders/descriptor_io.h"
#include "platform/folders/file_kind.h"

#include <QScopeGuard>

#include <utility>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ferry {

namespace {

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString tooLarge(const QString &path, qint64 size, qint64 sizeLimit)
{
    return QStringLiteral("\"%1\" holds %2 bytes, more than the %3 bytes a work file may hold")
        .arg(path)
        .arg(size)
        .arg(sizeLimit);
}

enum class Failure { Error, Missing, Refused, TooLarge };

// Why a file of this status is no work file (to be read, with at most
// sizeLimit bytes), with the kind of the refusal in *failure; empty when it
// is one.
QString refusal(const QString &path, const struct stat &info, WorkFileMode mode, qint64 sizeLimit, Failure *failure)
{
    *failure = Failure::Refused;
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("\"%1\" is %2, not a regular file").arg(path, fileKindName(info.st_mode));
    if (info.st_nlink != 1)
        return QStringLiteral("\"%1\" has %2 links; a work file has only one").arg(path).arg(qulonglong(info.st_nlink));
    *failure = Failure::TooLarge;
    if (mode == WorkFileMode::Read && info.st_size > sizeLimit)
        return tooLarge(path, info.st_size, sizeLimit);
    return QString();
}

bool fail(WorkFileError *error, const QString &reason, Failure failure = Failure::Error)
{
    if (error) {
        error->missing = failure == Failure::Missing;
        error->refused = failure == Failure::Refused || failure == Failure::TooLarge;
        error->tooLarge = failure == Failure::TooLarge;
        error->reason = reason;
    }
    return false;
}

// The open descriptor of the work file (its status in *opened), or -1.
int openDescriptor(const QString &path, WorkFileMode mode, qint64 sizeLimit, struct stat *opened,
                   WorkFileError *error)
{
    const auto failWith = [&](const QString &reason, Failure failure) {
        fail(error, reason, failure);
        return -1;
    };
    const auto refuse = [&](const QString &reason, Failure failure = Failure::Refused) {
        return failWith(reason, failure);
    };
    const auto cannotOpen = [&](int code) {
        return failWith(QStringLiteral("\"%1\" cannot be opened: %2").arg(path, systemReason(code)),
                        code == ENOENT ? Failure::Missing : Failure::Error);
    };
    const QByteArray native = QFile::encodeName(path);
    // A look first, so that a device or a FIFO is not even opened.
    struct stat before {};
    if (::lstat(native.constData(), &before) == 0) {
        Failure failure = Failure::Refused;
        if (const QString reason = refusal(path, before, mode, sizeLimit, &failure); !reason.isEmpty())
            return refuse(reason, failure);
    } else if (errno == ENOENT && mode == WorkFileMode::Read) {
        return failWith(QStringLiteral("\"%1\" does not exist").arg(path), Failure::Missing);
    } else if (errno != ENOENT) {
        return cannotOpen(errno);
    }
    int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (mode == WorkFileMode::Read)
        flags |= O_RDONLY;
    else
        flags |= O_WRONLY | O_CREAT | (mode == WorkFileMode::Append ? O_APPEND : 0);
    const int fd = ::open(native.constData(), flags, 0600);
    if (fd < 0)
        return errno == ELOOP ? refuse(QStringLiteral("\"%1\" is a symbolic link").arg(path)) : cannotOpen(errno);
    // The name may have been replaced since the look: what counts is the file opened.
    QString reason;
    Failure failure = Failure::Error;
    if (::fstat(fd, opened) != 0) {
        reason = QStringLiteral("\"%1\" cannot be opened: %2").arg(path, systemReason(errno));
    } else {
        reason = refusal(path, *opened, mode, sizeLimit, &failure);
    }
    // Only a file that holds bytes is emptied: a truncation of an empty file
    // changes nothing, and on ext4 it would have the close write the new
    // file to the disk at once (the file systems' guard for files replaced by
    // truncation), though the programs delete most work files a moment later.
    if (reason.isEmpty() && mode == WorkFileMode::Replace && opened->st_size > 0 && ::ftruncate(fd, 0) != 0) {
        reason = QStringLiteral("\"%1\" cannot be emptied: %2").arg(path, systemReason(errno));
        failure = Failure::Error;
    }
    if (!reason.isEmpty()) {
        ::close(fd);
        return failWith(reason, failure);
    }
    return fd;
}

} // namespace

bool openWorkFile(QFile &file, const QString &path, WorkFileMode mode, WorkFileError *error)
{
    struct stat info {};
    const int fd = openDescriptor(path, mode, kWorkFileSizeLimit, &info, error);
    if (fd < 0)
        return false;
    QIODevice::OpenMode openMode = QIODevice::ReadOnly;
    if (mode != WorkFileMode::Read)
        openMode = QIODevice::WriteOnly | QIODevice::Unbuffered
            | (mode == WorkFileMode::Append ? QIODevice::Append : QIODevice::NotOpen);
    if (!file.open(fd, openMode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(error, QStringLiteral("\"%1\" cannot be opened: %2").arg(path, file.errorString()));
    }
    return true;
}

// The reading and writing of whole files go to the system directly: a file is
// opened, read or written, and closed, with no further calls.

namespace {

// The bytes of an open work file of `size` bytes, to sizeLimit.
std::optional<QByteArray> readOpened(int fd, const QString &path, qint64 size, qint64 sizeLimit, WorkFileError *error)
{
    // A file that grows is read on up to one byte past the limit, which refuses it.
    const qsizetype bound = qsizetype(sizeLimit) + 1;
    int code = 0;
    std::optional<QByteArray> bytes = readToEnd(fd, qsizetype(size), bound, &code);
    if (!bytes) {
        fail(error, QStringLiteral("\"%1\" cannot be read: %2").arg(path, systemReason(code)));
        return std::nullopt;
    }
    if (bytes->size() == bound) {
        fail(error, tooLarge(path, bound, sizeLimit), Failure::TooLarge);
        return std::nullopt;
    }
    return bytes;
}

} // namespace

std::optional<QByteArray> readWorkFile(const QString &path, WorkFileError *error, qint64 sizeLimit)
{
    Q_ASSERT(sizeLimit >= 0 && sizeLimit <= kWorkFileSizeLimit);
    struct stat info {};
    const int fd = openDescriptor(path, WorkFileMode::Read, sizeLimit, &info, error);
    if (fd < 0)
        return std::nullopt;
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    return readOpened(fd, path, info.st_size, sizeLimit, error);
}

OpenedWorkFile::OpenedWorkFile(const QString &path, WorkFileError *error) : m_path(path)
{
    struct stat info {};
    m_fd = openDescriptor(path, WorkFileMode::Read, kWorkFileSizeLimit, &info, error);
    if (m_fd >= 0)
        m_size = info.st_size;
}

OpenedWorkFile::~OpenedWorkFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<QByteArray> OpenedWorkFile::readAll(WorkFileError *error)
{
    if (m_fd < 0) {
        fail(error, QStringLiteral("\"%1\" is not open").arg(m_path));
        return std::nullopt;
    }
    std::optional<QByteArray> bytes = readOpened(m_fd, m_path, m_size, kWorkFileSizeLimit, error);
    ::close(std::exchange(m_fd, -1));
    return bytes;
}

bool writeWorkFile(const QString &path, QByteArrayView bytes, WorkFileMode mode, WorkFileError *error)
{
    struct stat info {};
    const int fd = openDescriptor(path, mode, kWorkFileSizeLimit, &info, error);
    if (fd < 0)
        return false;
    if (const int code = writeAllAndClose(fd, bytes))
        return fail(error, QStringLiteral("\"%1\" cannot be written: %2").arg(path, systemReason(code)));
    return true;
}

} // namespace ferry
