/*
 * Opens, reads and writes files by path with O_NOFOLLOW, so a symbolic link as the last path
 * component makes the open fail with ELOOP, which openFailure names in words of its own.
 * openNoFollow turns a QIODevice open mode into open() flags and hands the descriptor to the
 * QFile. readFileNoFollow and writeFileNoFollow never touch a QFile: they work on the descriptor
 * alone, through readToEnd and writeAllAndClose.
 */
#include "platform/folders/no_follow_file.h"

#include "platform/folders/descriptor_io.h"

#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace ferry {

namespace {

// Maps the mode the way QFile reads it. WriteOnly alone gives O_WRONLY|O_CREAT|O_TRUNC, ReadWrite
// gives O_RDWR|O_CREAT with no truncation, and ReadOnly gives O_RDONLY.
int openFlags(QIODevice::OpenMode mode)
{
    const bool reading = mode.testFlag(QIODevice::ReadOnly);
    // Append counts as writing even without WriteOnly, so Append alone opens with
    // O_WRONLY|O_CREAT|O_APPEND.
    const bool writing = mode.testFlag(QIODevice::WriteOnly) || mode.testFlag(QIODevice::Append);
    int flags = O_NOFOLLOW | O_CLOEXEC;
    flags |= reading && writing ? O_RDWR : writing ? O_WRONLY : O_RDONLY;
    if (writing && !mode.testFlag(QIODevice::ExistingOnly))
        flags |= O_CREAT;
    // NewOnly creates the file even when ExistingOnly is set. With O_EXCL the open fails with
    // EEXIST when anything stands under the name, a link included.
    if (mode.testFlag(QIODevice::NewOnly))
        flags |= O_CREAT | O_EXCL;
    if (mode.testFlag(QIODevice::Append))
        flags |= O_APPEND;
    // QFile empties a file opened for writing alone unless told otherwise.
    const bool keep = reading || mode.testFlag(QIODevice::Append) || mode.testFlag(QIODevice::NewOnly);
    // Truncate always empties the file; otherwise only a write without read, Append or NewOnly
    // does.
    if (mode.testFlag(QIODevice::Truncate) || (writing && !keep))
        flags |= O_TRUNC;
    return flags;
}

// ELOOP is what O_NOFOLLOW reports for a final symbolic link, so the message names the link rather
// than giving the system text.
QString openFailure(const QString &path, int code)
{
    return code == ELOOP ? QStringLiteral("Cannot open \"%1\": it is a symbolic link.").arg(path)
                         : QStringLiteral("Cannot open \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(code)));
}

QString failure(const char *what, const QString &path, int code)
{
    return QStringLiteral("Cannot %1 \"%2\": %3")
        .arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(code)));
}

} // namespace

bool openNoFollow(QFile &file, const QString &path, QIODevice::OpenMode mode, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), openFlags(mode), 0666);
    if (fd < 0) {
        const int code = errno;
        if (error)
            *error = openFailure(path, code);
        return false;
    }
    // When the QFile takes the descriptor, AutoCloseHandle leaves its closing to the QFile. When
    // the QFile refuses it, the descriptor is closed here so it does not leak.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        if (error)
            *error = QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString());
        ::close(fd);
        return false;
    }
    return true;
}

// The reading and writing of whole files go to the system directly: a file is
// opened, read or written, and closed, with no further calls.

std::optional<QByteArray> readFileNoFollow(const QString &path, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        if (error)
            *error = openFailure(path, code);
        return std::nullopt;
    }
    // The guard closes fd on every return below, the successful one included.
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        if (error)
            *error = failure("read", path, errno);
        return std::nullopt;
    }
    // Read up to the end, which a file that grows meanwhile moves on.
    int code = 0;
    // The fstat size (a negative one counts as 0) is passed as the expected size, and the largest
    // qsizetype as the limit.
    std::optional<QByteArray> bytes = readToEnd(fd, qsizetype(std::max<off_t>(info.st_size, 0)),
                                                std::numeric_limits<qsizetype>::max(), &code);
    if (!bytes && error)
        *error = failure("read", path, code);
    return bytes;
}

bool writeFileNoFollow(const QString &path, QByteArrayView bytes, bool append, QString *error)
{
    // The flags carry either O_APPEND or O_TRUNC, never both, so appending keeps what the file
    // already held.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0666);
    if (fd < 0) {
        const int code = errno;
        if (error)
            *error = openFailure(path, code);
        return false;
    }
    // A nonzero result is an errno and is reported as a write failure of the path.
    if (const int code = writeAllAndClose(fd, bytes)) {
        if (error)
            *error = failure("write", path, code);
        return false;
    }
    return true;
}

} // namespace ferry
