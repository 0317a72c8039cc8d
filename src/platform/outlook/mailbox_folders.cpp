#include "platform/outlook/mailbox_folders.h"

#include "platform/outlook/directory.h"
#include "platform/outlook/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace outlook {
namespace {

// The path with every symbolic link followed, also one that leads to nothing
// yet; the levels that do not exist follow as they are. Empty for a loop of links.
QString resolved(const QString &path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    for (int links = 0; !QFileInfo::exists(existing);) {
        const QFileInfo info(existing);
        if (info.isSymLink()) {
            if (++links > 40)
                return QString();
            existing = QDir::cleanPath(info.symLinkTarget());
            continue;
        }
        const QString parent = info.path();
        if (parent == existing)
            return QString();
        rest = info.fileName() + (rest.isEmpty() ? QString() : u'/' + rest);
        existing = parent;
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return QString();
    return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + u'/' + rest);
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat first {}, second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// True when path lies inside folder (or is it) once every symbolic link on the
// way is followed; a folder that does not exist is taken as it is.
bool liesInside(const QString &folder, const QString &path)
{
    QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString target = resolved(path);
    return !target.isEmpty() && (target == root || target.startsWith(root + u'/'));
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
