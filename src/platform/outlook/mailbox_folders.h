#pragma once
// The folders of the site that hold the message stores of its mailboxes
// (directory.h). A store there is a mailbox, which only an Exchange logon opens,
// with the rights of the account that logs on; opened as a PST file it would be
// written without any. So no PST file is opened or created in such a folder,
// nor a mailbox store under another name (a link or a hard link to it).

#include <QString>

namespace outlook {

// Why the PST file at path may not be used ("" when it may): it lies in the
// folder of a mailbox store of the site, or it is one of those stores. The path
// is taken as an open of it would take it: every symbolic link on its way is
// followed where it stands (also one that leads to nothing yet), before a ".."
// after it, and each of its folders is compared with the mailbox folder by
// device and inode, so no spelling of the folder leads past the check.
QString mailboxFolderRefusal(const QString &path);

// Throws the refusal above as E_ACCESSDENIED.
void refuseMailboxFolder(const QString &path);

} // namespace outlook
