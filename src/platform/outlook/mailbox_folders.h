#pragma once
// The folders of the site that hold the message stores of its mailboxes
// (directory.h). A store there is a mailbox, which only an Exchange logon opens,
// with the rights of the account that logs on; opened as a PST file it would be
// written without any. So no PST file is opened or made in such a folder (or a
// folder below it), nor a mailbox store under another name (a hard link of it).
//
// The decision is taken on what was opened, never on a path's text: the folder
// of the PST file as an open descriptor, each folder above it reached from it
// by "..", and the opened file, all compared with the mailbox folders and
// stores by device and inode. pst_file.h opens PST files this way.

#include <QList>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

namespace outlook {

class MailboxPlaces {
public:
    // The mailbox folders and stores of the site's directory as they are now;
    // none when the site has no site file (it has no mailboxes then). A site
    // file that is there but cannot be read, or holds no directory that can be
    // used, leaves every PST file unchecked: each one is refused, with the
    // site file's name and the reason.
    static MailboxPlaces ofSite();

    // Why a PST file at path whose folder is the open descriptor `folder` may
    // not be used ("" when it may): that folder, or one above it, is a mailbox
    // folder; or the walk up to the root failed (a level that may not be
    // searched), so that it cannot be told.
    QString folderRefusal(const QString &path, int folder) const;
    // Why the file opened (or found) for path may not be used ("" when it may):
    // it is a mailbox store under another name.
    QString fileRefusal(const QString &path, const struct stat &file) const;

private:
    struct Place {
        QString folderName;           // the mailbox folder as the site names it
        bool folderExists = false;
        dev_t folderDevice = 0;
        ino_t folderInode = 0;
        bool storeExists = false;
        dev_t storeDevice = 0;
        ino_t storeInode = 0;
    };

    QString refusal(const QString &path, const Place &place) const;

    QList<Place> m_places;
    QString m_unreadable; // why the site file, a mailbox folder or a store could not be looked at
};

} // namespace outlook
