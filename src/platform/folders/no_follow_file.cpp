#include "platform/folders/no_follow_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ferry {

namespace {

int openFlags(QIODevice::OpenMode mode)
{
    const bool reading = mode.testFlag(QIODevice::ReadOnly);
    const bool writing = mode.testFlag(QIODevice::WriteOnly) || mode.testFlag(QIODevice::Append);
    int flags = O_NOFOLLOW | O_CLOEXEC;
    flags |= reading && writing ? O_RDWR : writing ? O_WRONLY : O_RDONLY;
    if (writing && !mode.testFlag(QIODevice::ExistingOnly))
        flags |= O_CREAT;
    if (mode.testFlag(QIODevice::NewOnly))
        flags |= O_CREAT | O_EXCL;
    if (mode.testFlag(QIODevice::Append))
        flags |= O_APPEND;
    // QFile empties a file opened for writing alone unless told otherwise.
    const bool keep = reading || mode.testFlag(QIODevice::Append) || mode.testFlag(QIODevice::NewOnly);
    if (mode.testFlag(QIODevice::Truncate) || (writing && !keep))
        flags |= O_TRUNC;
    return flags;
}

} // namespace

bool openNoFollow(QFile &file, const QString &path, QIODevice::OpenMode mode, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), openFlags(mode), 0666);
    if (fd < 0) {
        const int code = errno;
        if (error) {
            *error = code == ELOOP
                ? QStringLiteral("Cannot open \"%1\": it is a symbolic link.").arg(path)
                : QStringLiteral("Cannot open \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(code)));
        }
        return false;
    }
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        if (error)
            *error = QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString());
        ::close(fd);
        return false;
    }
    return true;
}

std::optional<QByteArray> readFileNoFollow(const QString &path, QString *error)
{
    QFile file;
    if (!openNoFollow(file, path, QIODevice::ReadOnly, error))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

} // namespace ferry
