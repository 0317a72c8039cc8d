#include "platform/folders/private_folder.h"

#include "platform/folders/file_descriptor.h"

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

// What became of a folder to be made.
struct FolderMaking {
    bool made = false;    // made here
    bool existed = false; // something had the name already: left as it is
    int code = 0;         // why it was not made; or, made, why it has not its mode
};

// Makes the folder `path`, whose parent exists, with mode 0700 whatever the
// umask (which may have taken any bit, the owner's too): made in the parent
// folder as opened, then given its mode through a descriptor of the folder
// made, opened at its name without following a link. (The C library's
// fchmodat(AT_SYMLINK_NOFOLLOW) needs /proc, which a mount namespace may
// lack.) Only a folder that the umask left unreadable to its owner cannot be
// opened so; it is given its mode at its name, not following a link there.
FolderMaking makePrivateFolder(const QString &path)
{
    FolderMaking making;
    const QFileInfo info(path);
    const FileDescriptor parent(::open(QFile::encodeName(info.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!parent.isValid()) {
        making.code = errno;
        return making;
    }
    const QByteArray name = QFile::encodeName(info.fileName());
    if (::mkdirat(parent.get(), name.constData(), 0700) != 0) {
        making.code = errno;
        making.existed = errno == EEXIST;
        return making;
    }
    making.made = true;
    const FileDescriptor folder(
        ::openat(parent.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const bool modeSet = folder.isValid()
        ? ::fchmod(folder.get(), 0700) == 0
        : errno == EACCES && ::fchmodat(parent.get(), name.constData(), 0700, AT_SYMLINK_NOFOLLOW) == 0;
    if (!modeSet)
        making.code = errno;
    return making;
}

} // namespace

bool makeMissingFolders(const QString &path, QString *error)
{
    if (QFileInfo::exists(path))
        return true;
    const QString parent = QFileInfo(path).path();
    if (parent != path && !makeMissingFolders(parent, error))
        return false;
    const FolderMaking making = makePrivateFolder(path);
    if (making.made ? making.code != 0 : !making.existed) {
        *error = (making.made ? QStringLiteral("Cannot make the folder \"%1\" private: %2")
                              : QStringLiteral("Cannot create the folder \"%1\": %2"))
                     .arg(path, systemError(making.code));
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
    // A folder made here whose mode could not be set is given it below, or
    // refused there with the reason.
    const FolderMaking making = makePrivateFolder(clean);
    if (!making.made && !making.existed)
        return failure(QStringLiteral("Cannot create the folder \"%1\": %2").arg(clean, systemError(making.code)));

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
