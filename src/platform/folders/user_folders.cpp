/*
 * Derives each per-user folder from the environment and passes it through ensurePrivateFolder, so
 * every call makes and checks its folder anew. A subfolder first secures the data folder and
 * returns that folder's error unchanged when it fails.
 */
#include "platform/folders/user_folders.h"

#include <QDir>

namespace ferry {

namespace {

// An XDG variable counts only when it holds an absolute path.
QString xdgFolder(const char *variable)
{
    const QString value = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(value) ? value : QString();
}

FolderResult dataSubFolder(const QString &name)
{
    const FolderResult data = dataFolder();
    return data.ok() ? ensurePrivateFolder(data.path + name) : data;
}

} // namespace

FolderResult dataFolder()
{
    // A set but empty or relative FERRYMAIL_HOME is an error. The XDG variables, in contrast, fall
    // back quietly to the default.
    if (qEnvironmentVariableIsSet("FERRYMAIL_HOME")) {
        const QString home = qEnvironmentVariable("FERRYMAIL_HOME");
        if (!QDir::isAbsolutePath(home))
            return FolderResult{QString(), QStringLiteral("FERRYMAIL_HOME must name an absolute path, not \"%1\".").arg(home)};
        return ensurePrivateFolder(home);
    }
    QString base = xdgFolder("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return ensurePrivateFolder(base + QStringLiteral("/Ferrymail"));
}

FolderResult workFolder()
{
    return dataSubFolder(QStringLiteral("Temp"));
}

FolderResult logFolder()
{
    return dataSubFolder(QStringLiteral("Log"));
}

FolderResult qTempFolder()
{
    return dataSubFolder(QStringLiteral("qTemp"));
}

FolderResult systemTempFolder()
{
    return dataSubFolder(QStringLiteral("SystemTemp"));
}

FolderResult runtimeFolder()
{
    // The runtime folder is the only one that may lie outside the data folder; without
    // XDG_RUNTIME_DIR it becomes <data>/Runtime/.
    const QString runtime = xdgFolder("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return ensurePrivateFolder(runtime + QStringLiteral("/Ferrymail"));
    return dataSubFolder(QStringLiteral("Runtime"));
}

} // namespace ferry
