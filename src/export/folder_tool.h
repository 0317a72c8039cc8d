#pragma once

// The two file-system operations the wizard needs for its work folder: creating a
// folder path level by level, and deleting a folder with everything in it.
// Callers make a local object, call the operation and let it go.

#include <QString>

class CFolderTool {
public:
    virtual ~CFolderTool() = default;

    // Creates every level of path in turn; levels that exist are left alone.
    // False (nothing created) when the path has no "/" at all.
    bool CreateFolderPath(const QString &path);

    // Deletes the folder and everything in it. Symbolic links inside are removed
    // as links, never followed, and a path that is itself a link is left alone.
    // Non-zero when the folder is gone; 0 for an empty path, a missing folder or
    // one that still holds something that could not be removed.
    int DeleteFolderTree(const QString &path);
};

// The text before the path's last "/", or the whole path when it has none.
QString ParentFolder(const QString &path);
