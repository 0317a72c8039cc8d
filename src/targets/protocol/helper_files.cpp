/*
 * Resolves the full paths of the helpers' answer and request files, and writes and removes those
 * files with POSIX calls. Each path function passes on the folder's error message when the folder
 * cannot be had. WritePrivateFile calls RemoveHelperFile first, so its exclusive create does not
 * fail on a file left from an earlier run.
 */
#include "targets/protocol/helper_files.h"

#include "platform/folders/plain_file_name.h"
#include "platform/folders/user_folders.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

HelperFilePath inFolder(const ferry::FolderResult &folder, const QString &fileName)
{
    if (!folder.ok())
        return HelperFilePath{QString(), folder.error};
    // The name is appended with no separator, so folder.path is taken to end with one.
    return HelperFilePath{folder.path + fileName, QString()};
}

QString systemError(const QString &what, const QString &path)
{
    // errno is read here, so this must be called straight after the failing call.
    return QStringLiteral("Cannot %1 \"%2\": %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

HelperFilePath DirListAnswerPath()
{
    return inFolder(ferry::dataFolder(), kDirListAnswerFileName);
}

HelperFilePath MailboxAnswerPath()
{
    return inFolder(ferry::systemTempFolder(), kMailboxAnswerFileName);
}

HelperFilePath ExchShellFilePath(const QString &fileName)
{
    // This check comes before the folder lookup, so a name such as "../x" is refused even when the
    // folder is available.
    if (!ferry::isPlainFileName(fileName))
        return HelperFilePath{QString(), QStringLiteral("\"%1\" is not the name of a request file.").arg(fileName)};
    return inFolder(ferry::dataFolder(), fileName);
}

bool RemoveHelperFile(const QString &path, QString *error)
{
    // unlink removes a symbolic link itself, never its target; ENOENT counts as success.
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return true;
    if (error)
        *error = systemError(QStringLiteral("remove"), path);
    return false;
}

bool WritePrivateFile(const QString &path, QByteArrayView bytes, QString *error)
{
    if (!RemoveHelperFile(path, error))
        return false;
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL and O_NOFOLLOW make the open fail if anything, a link included, reappears at the path
    // after the removal; the umask can only narrow mode 0600.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = systemError(QStringLiteral("create"), path);
        return false;
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, size_t(bytes.size() - written));
        // An interrupted write is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        // A zero return also counts as failure, so the loop cannot spin without progress; a partly
        // written file is unlinked.
        if (n <= 0) {
            if (error)
                *error = systemError(QStringLiteral("write"), path);
            ::close(fd);
            ::unlink(name.constData());
            return false;
        }
        written += n;
    }
    // close can report a delayed write error, so its result also decides success.
    if (::close(fd) != 0) {
        if (error)
            *error = systemError(QStringLiteral("write"), path);
        ::unlink(name.constData());
        return false;
    }
    return true;
}
