/*
 * Turns the platform's work and log folder results into paths, copying the failure text into
 * *error only when the caller passed one.
 */
#include "engine/engine_folders.h"

#include "platform/folders/user_folders.h"

namespace {

QString pathOf(const ferry::FolderResult &folder, QString *error)
{
    if (!folder.ok() && error)
        *error = folder.error;
    return folder.path;
}

} // namespace

QString GetEngineWorkFolder(QString *error)
{
    return pathOf(ferry::workFolder(), error);
}

QString GetEngineLogFolder(QString *error)
{
    return pathOf(ferry::logFolder(), error);
}
