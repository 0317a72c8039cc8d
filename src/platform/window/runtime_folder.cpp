/*
 * Derives the path of the runtime folder from environment variables, preferring XDG_RUNTIME_DIR
 * and otherwise using a Runtime subfolder of the data folder.
 */
#include "platform/window/runtime_folder.h"

#include <QDir>

namespace ferry::window::detail {

namespace {

QString dataFolderPath()
{
    // When FERRYMAIL_HOME is set it is the data folder itself, with nothing appended to it.
    const QString home = qEnvironmentVariable("FERRYMAIL_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(dataHome + QStringLiteral("/Ferrymail"));
}

} // namespace

QString runtimeFolderPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QDir::cleanPath(runtime + QStringLiteral("/Ferrymail"));
    return dataFolderPath() + QStringLiteral("/Runtime");
}

} // namespace ferry::window::detail
