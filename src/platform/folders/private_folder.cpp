#include "platform/folders/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ferry {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

FolderResult failure(const QString &message)
{
    return FolderResult{QString(), message};
}

// Makes the folder `path`, whose parent exists, with mode 0700 whatever the
// umask (which may have taken any bit, the owner's too): made in the parent
// folder as opened, then given its mode there without following a link at its
// name. *existed tells that something had the name already: it is left as it
// is. False with errno set when the folder cannot be made or given its mode.
bool makePrivateFolder(const QString &path, bool *existed)
{
    *existed = false;
    const QFileInfo info(path);
    const int parent = ::open(QFile::encodeName(info.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return false;
    const QByteArray name = QFile::encodeName(info.fileName());
    bool made = ::mkdirat(parent, name.constData(), 0700) == 0;
    if (!made)
        *existed = errno == EEXIST;
    else
        made = ::fchmodat(parent, name.constData(), 0700, AT_SYMLINK_NOFOLLOW) == 0;
    const int code = errno;
    ::close(parent);
    errno = code;
    return made;
}

} // namespace

bool makeMissingFolders(const QString &path, QString *error)
{
    if (QFileInfo::exists(path))
        return true;
    const QString parent = QFileInfo(path).path();
    if (parent != path && !makeMissingFolders(parent, error))
        return false;
    bool existed = false;
    if (!makePrivateFolder(path, &existed) && !existed) {
        *error = QStringLiteral("Cannot create the folder \"%1\": %2").arg(path, systemError(errno));
        return false;
    }
    return true;
}

FolderResult ensurePrivateFolder(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return failure(QStringLiteral("The folder \"%1\" is not an absolute path.").arg(path));
    const QString clean = QDir::cleanPath(path);
    const QByteArray native = QFile::encodeName(clean);

    const QString usable = clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');

    // A private folder of ours, as it is after its first use, passes at one look.
    struct stat seen {};
    if (::lstat(native.constData(), &seen) == 0 && S_ISDIR(seen.st_mode) && seen.st_uid == ::geteuid()
        && (seen.st_mode & 07777) == 0700)
        return FolderResult{usable, QString()};

    QString error;
    if (!makeMissingFolders(QFileInfo(clean).path(), &error))
        return failure(error);
    bool existed = false;
    if (!makePrivateFolder(clean, &existed) && !existed)
        return failure(QStringLiteral("Cannot create the folder \"%1\": %2").arg(clean, systemError(errno)));

    // Open the folder itself without following a link, then check and repair
    // through that descriptor, so the path cannot be swapped between the checks.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        struct stat linkInfo {};
        if (::lstat(native.constData(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode))
            return failure(QStringLiteral("The folder \"%1\" is a symbolic link; it is not used for private files.").arg(clean));
        if (code == ENOTDIR)
            return failure(QStringLiteral("\"%1\" exists but is not a folder.").arg(clean));
        return failure(QStringLiteral("Cannot open the folder \"%1\": %2").arg(clean, systemError(code)));
    }
    struct stat info {};
    FolderResult result;
    if (::fstat(fd, &info) != 0) {
        result = failure(QStringLiteral("Cannot examine the folder \"%1\": %2").arg(clean, systemError(errno)));
    } else if (info.st_uid != ::geteuid()) {
        result = failure(QStringLiteral("The folder \"%1\" belongs to another user; it is not used for private files.").arg(clean));
    } else if ((info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        result = failure(QStringLiteral("Cannot make the folder \"%1\" private: %2").arg(clean, systemError(errno)));
    } else {
        result.path = usable;
    }
    ::close(fd);
    return result;
}

} // namespace ferry
