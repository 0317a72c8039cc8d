/*
 * Creates the runtime folder and checks that it is a real directory owned by this user with mode
 * 0700. Each failure becomes a translated message that names the folder.
 */
#include "platform/window/private_folder.h"

#include "platform/window/runtime_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace ferry::window::detail {

namespace {

QString folderError(const QString &path, const QString &reason)
{
    return QCoreApplication::translate("ferry::window",
                                       "The folder \"%1\" for the messages between the programs "
                                       "cannot be used: %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString systemReason(int error)
{
    // The strerror text is decoded with the local 8-bit encoding.
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

std::optional<QString> preparePrivateRuntimeFolder(QString *error)
{
    const QString path = runtimeFolderPath();
    const QString parent = QFileInfo(path).path();
    if (!QDir().mkpath(parent)) {
        *error = folderError(path, QCoreApplication::translate("ferry::window",
                                                               "its parent folder cannot be created"));
        return std::nullopt;
    }
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is accepted because the folder may already be there; the checks below then decide
    // whether it may be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        *error = folderError(path, systemReason(errno));
        return std::nullopt;
    }
    struct stat info {};
    // lstat rather than stat, so a symbolic link at the path is seen as a link and fails the
    // folder check instead of being followed.
    if (::lstat(native.constData(), &info) != 0) {
        *error = folderError(path, systemReason(errno));
        return std::nullopt;
    }
    if (!S_ISDIR(info.st_mode)) {
        *error = folderError(path, QCoreApplication::translate("ferry::window", "it is not a folder"));
        return std::nullopt;
    }
    // A folder owned by another user is refused, never taken over.
    if (info.st_uid != ::getuid()) {
        *error = folderError(path, QCoreApplication::translate("ferry::window",
                                                               "it belongs to another user"));
        return std::nullopt;
    }
    // All permission bits, including set-id and sticky, are compared; a folder already at exactly
    // 0700 gets no chmod.
    if ((info.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        *error = folderError(path, systemReason(errno));
        return std::nullopt;
    }
    return path;
}

} // namespace ferry::window::detail
