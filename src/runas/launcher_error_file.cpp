/*
 * Manages the launcher's error file in the qTemp folder. GetErrorFolder yields that folder only
 * when it already exists as a real directory in the data folder. When it yields empty, both the
 * writer and the remover do nothing and report success.
 */
#include "runas/launcher_error_file.h"

#include "platform/folders/user_folders.h"
#include "platform/folders/work_file.h"
#include "platform/text/utf16_file.h"
#include "shared/work_files.h"

#include <QFile>
#include <QFileInfo>

namespace runas {

QString GetErrorFolder()
{
    const ferry::FolderResult data = ferry::dataFolder();
    if (!data.ok())
        return QString();
    const QFileInfo folder(data.path + shared::kLauncherTempFolderName.toString());
    // isDir follows links, so the extra link check is what refuses a qTemp that is a symbolic link
    // to a directory.
    if (!folder.isDir() || folder.isSymLink())
        return QString();
    // Checks that the folder is ours; it exists, so nothing is created.
    return ferry::qTempFolder().path;
}

bool writeLauncherError(const QString &message, QString *error)
{
    const QString folder = GetErrorFolder();
    if (folder.isEmpty())
        return true;
    // A work file: a FIFO, a device or a link under its name is refused at once.
    ferry::WorkFileError failure;
    if (ferry::writeWorkFile(folder + kLauncherErrorFile.toString(), ferry::toUtf16Le(message + QStringLiteral("\r\n")),
                             ferry::WorkFileMode::Replace, &failure))
        return true;
    *error = QStringLiteral("The error file cannot be written: %1").arg(failure.reason);
    return false;
}

bool removeLauncherError(QString *error)
{
    const QString folder = GetErrorFolder();
    if (folder.isEmpty())
        return true;
    const QString path = folder + kLauncherErrorFile.toString();
    const QFileInfo info(path);
    // A dangling link reports exists() as false, so the isSymLink test keeps such a leftover from
    // being skipped instead of removed.
    if (!info.exists() && !info.isSymLink())
        return true;
    QFile file(path);
    if (file.remove())
        return true;
    *error = QStringLiteral("The error file \"%1\" of an earlier run cannot be removed: %2")
                 .arg(path, file.errorString());
    return false;
}

} // namespace runas
