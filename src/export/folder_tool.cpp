#include "export/folder_tool.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool CFolderTool::CreateFolderPath(const QString &path)
{
    if (!path.contains(u'/'))
        return false;
    // A folder that is there has every level already.
    std::error_code exists;
    if (fs::is_directory(fs::path(QFile::encodeName(path).toStdString()), exists))
        return true;
    // An absolute path keeps its root, so its levels are not created relative to
    // the current folder; empty levels (doubled or trailing separators) add nothing.
    QString built = path.startsWith(u'/') ? QStringLiteral("/") : QString();
    const QStringList levels = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString &level : levels) {
        if (!built.isEmpty() && !built.endsWith(u'/'))
            built += u'/';
        built += level;
        std::error_code ignored;  // an existing level is no failure
        fs::create_directory(fs::path(QFile::encodeName(built).toStdString()), ignored);
    }
    return true;
}

namespace {

void removeContents(const fs::path &folder)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        const fs::path entry = it->path();
        if (fs::symlink_status(entry, ignored).type() == fs::file_type::directory) {
            removeContents(entry);
            fs::remove(entry, ignored);
        } else {
            fs::remove(entry, ignored);  // files and links; what cannot go stays
        }
    }
}

} // namespace

int CFolderTool::DeleteFolderTree(const QString &path)
{
    if (path.isEmpty())
        return 0;
    const fs::path folder(QFile::encodeName(path).toStdString());
    std::error_code error;
    if (fs::symlink_status(folder, error).type() != fs::file_type::directory)
        return 0;
    removeContents(folder);
    return fs::remove(folder, error) && !error ? 1 : 0;
}

QString ParentFolder(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.left(slash);
}
