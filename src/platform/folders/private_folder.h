#pragma once
// Private per-user folders. The Windows programs kept their writable files in
// folders beside their executables or in the user's temporary folder, protected
// by the user's profile permissions. Here every such folder is created with mode
// 0700 whatever the umask, and an existing one is only used when it really is
// ours: a folder (not a symbolic link) owned by the current user. Group or
// world access left on our own folder is removed.

#include <QString>

namespace ferry {

// A folder path that is ready for use, or the reason it is not.
struct FolderResult {
    QString path;  // absolute, ends in "/"; empty when the folder cannot be used
    QString error; // a message for the user when path is empty

    bool ok() const { return !path.isEmpty(); }
};

// mkdir -p with mode 0700 (whatever the umask) for every folder it creates;
// folders that exist are left as they are (they may be shared parents such as
// ~/.local/share). False with the reason when a folder cannot be created.
bool makeMissingFolders(const QString &path, QString *error);

// Creates `path` (and any missing parent, also with mode 0700) when it does not
// exist, then checks it as described above. `path` must be absolute.
FolderResult ensurePrivateFolder(const QString &path);

} // namespace ferry
