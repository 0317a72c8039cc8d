#include "platform/outlook/mailbox_folders.h"

#include "platform/folders/file_descriptor.h"
#include "platform/outlook/directory.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace outlook {
namespace {

bool sameFile(dev_t device, ino_t inode, const struct stat &info)
{
    return info.st_dev == device && info.st_ino == inode;
}

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Looks at the mailbox folder or store at path: false with *error when it is
// there but cannot be looked at. One that this user may not search up to is
// none of the user's: no name of the user's leads to it, and the user cannot
// write into it (a mailbox folder is private to the user who made it).
bool look(const QString &path, bool *exists, dev_t *device, ino_t *inode, QString *error)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        *exists = true;
        *device = info.st_dev;
        *inode = info.st_ino;
        return true;
    }
    if (errno == ENOENT || errno == ENOTDIR || errno == EACCES)
        return true;
    *error = QStringLiteral("\"%1\": %2").arg(path, systemText(errno));
    return false;
}

} // namespace

MailboxPlaces MailboxPlaces::ofSite()
{
    MailboxPlaces places;
    QString error;
    bool missing = false;
    const std::shared_ptr<const Directory> directory = Directory::load(&error, &missing);
    if (!directory) {
        // A site without a site file has no mailboxes; one whose site file is
        // there but cannot be read or used may have any, so nothing can be
        // decided against them.
        if (!missing)
            places.m_unreadable = error;
        return places;
    }
    for (const DirectoryMailbox &mailbox : directory->mailboxes()) {
        Place place;
        place.folderName = QFileInfo(mailbox.storePath).absolutePath();
        if (!look(place.folderName, &place.folderExists, &place.folderDevice, &place.folderInode, &places.m_unreadable)
            || !look(mailbox.storePath, &place.storeExists, &place.storeDevice, &place.storeInode, &places.m_unreadable))
            return places;
        places.m_places.append(place);
    }
    return places;
}

QString MailboxPlaces::refusal(const QString &path, const Place &place) const
{
    return QStringLiteral("The PST file \"%1\" lies in the folder \"%2\" of the site's mailboxes: a mailbox is "
                          "opened only through an Exchange logon, never as a PST file")
        .arg(path, place.folderName);
}

QString MailboxPlaces::folderRefusal(const QString &path, int folder) const
{
    const auto unchecked = [&](const QString &reason) {
        return QStringLiteral("The PST file \"%1\" cannot be checked against the folders of the site's mailboxes: %2")
            .arg(path, reason);
    };
    if (!m_unreadable.isEmpty())
        return unchecked(m_unreadable);
    if (std::none_of(m_places.begin(), m_places.end(), [](const Place &place) { return place.folderExists; }))
        return QString(); // no mailbox folder to be in
    // From the folder up to the root, each level reached from the one below
    // by "..", as the kernel goes up from it.
    int level = folder;
    ferry::FileDescriptor owned;
    QString answer;
    for (;;) {
        struct stat info {};
        if (::fstat(level, &info) != 0) {
            answer = unchecked(systemText(errno));
            break;
        }
        bool found = false;
        for (const Place &place : m_places) {
            if (place.folderExists && sameFile(place.folderDevice, place.folderInode, info)) {
                answer = refusal(path, place);
                found = true;
                break;
            }
        }
        if (found)
            break;
        ferry::FileDescriptor parent(::openat(level, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!parent.isValid()) {
            answer = unchecked(systemText(errno));
            break;
        }
        struct stat above {};
        const bool atRoot =
            ::fstat(parent.get(), &above) == 0 && above.st_dev == info.st_dev && above.st_ino == info.st_ino;
        owned = std::move(parent);
        level = owned.get();
        if (atRoot)
            break;
    }
    return answer;
}

QString MailboxPlaces::fileRefusal(const QString &path, const struct stat &file) const
{
    for (const Place &place : m_places)
        if (place.storeExists && sameFile(place.storeDevice, place.storeInode, file))
            return refusal(path, place);
    return QString();
}

} // namespace outlook
