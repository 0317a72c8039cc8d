#include "platform/outlook/mailbox_folders.h"

#include "platform/outlook/directory.h"
#include "platform/outlook/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace outlook {
namespace {

constexpr int kMostLinks = 40; // as many as the kernel follows in one path

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// What the symbolic link at path holds, as it holds it; nothing when it cannot be read.
std::optional<QString> linkText(const QString &path)
{
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t size = ::readlink(native(path).constData(), target.data(), size_t(target.size()));
    if (size <= 0 || size >= target.size())
        return std::nullopt;
    target.truncate(size);
    return QFile::decodeName(target);
}

// The path as the kernel walks it: one level after the other from the root,
// each symbolic link followed where it stands, so that a ".." after a link
// leads to the parent of the link's target, as an open of the path would,
// not back over the link's name as a cleaning of the text would. From the
// first level that does not exist on (a file still to be created) the rest
// follows as text. Empty for a loop of links or a link that cannot be read.
QString resolved(const QString &path)
{
    const QString absolute = path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path;
    QStringList rest = absolute.split(u'/', Qt::SkipEmptyParts);
    QString walked; // the levels so far, each existing and no link; "" is the root
    for (int links = 0; !rest.isEmpty();) {
        const QString level = rest.takeFirst();
        if (level == QLatin1String("."))
            continue;
        if (level == QLatin1String("..")) {
            walked.truncate(std::max<qsizetype>(walked.lastIndexOf(u'/'), 0));
            continue;
        }
        const QString next = walked + u'/' + level;
        struct stat info {};
        if (::lstat(native(next).constData(), &info) != 0)
            return QDir::cleanPath((QStringList(next) + rest).join(u'/'));
        if (!S_ISLNK(info.st_mode)) {
            walked = next;
            continue;
        }
        const std::optional<QString> target = linkText(next);
        if (!target || ++links > kMostLinks)
            return QString();
        if (target->startsWith(u'/'))
            walked.clear();
        rest = target->split(u'/', Qt::SkipEmptyParts) + rest;
    }
    return walked.isEmpty() ? QStringLiteral("/") : walked;
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat first {}, second {};
    return ::stat(native(a).constData(), &first) == 0 && ::stat(native(b).constData(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// True when path lies inside folder (or is it), however either is spelled: the
// path's levels as the kernel walks them, each compared by device and inode
// with the folder (so a second mount of the folder counts too), and for a
// folder that does not exist yet, its text as the kernel would walk it.
bool liesInside(const QString &folder, const QString &path)
{
    const QString target = resolved(path);
    if (target.isEmpty())
        return false;
    struct stat folderInfo {};
    if (::stat(native(folder).constData(), &folderInfo) == 0) {
        for (QString level = target;; level = QFileInfo(level).path()) {
            struct stat info {};
            if (::stat(native(level).constData(), &info) == 0 && info.st_dev == folderInfo.st_dev
                && info.st_ino == folderInfo.st_ino)
                return true;
            if (level == QLatin1String("/"))
                return false;
        }
    }
    const QString root = resolved(folder);
    return !root.isEmpty() && (target == root || target.startsWith(root + u'/'));
}

} // namespace

QString mailboxFolderRefusal(const QString &path)
{
    QString error;
    const std::shared_ptr<const Directory> directory = Directory::load(&error);
    if (!directory)
        return QString(); // a site without a directory has no mailboxes
    for (const DirectoryMailbox &mailbox : directory->mailboxes()) {
        const QString folder = QFileInfo(mailbox.storePath).absolutePath();
        if (liesInside(folder, path) || sameFile(path, mailbox.storePath))
            return QStringLiteral("The PST file \"%1\" lies in the folder \"%2\" of the site's mailboxes: a mailbox is "
                                  "opened only through an Exchange logon, never as a PST file")
                .arg(path, folder);
    }
    return QString();
}

void refuseMailboxFolder(const QString &path)
{
    if (const QString refusal = mailboxFolderRefusal(path); !refusal.isEmpty())
        throw DispatchException(scode::AccessDenied, refusal);
}

} // namespace outlook
