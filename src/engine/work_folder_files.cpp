#include "engine/work_folder_files.h"

#include "platform/folders/no_follow_file.h"
#include "platform/folders/plain_file_name.h"

#include <QDir>
#include <QFileInfo>

bool IsPlainWorkFileName(const QString &name)
{
    if (!ferry::isPlainFileName(name))
        return false;
    for (const QChar c : name)
        if (c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

QString WorkFolderFile(const QString &folder, const QString &name)
{
    return IsPlainWorkFileName(name) ? folder + name : QString();
}

bool IsWorkFolderPath(const QString &folder, const QString &path)
{
    const QFileInfo info(path);
    return IsPlainWorkFileName(info.fileName()) && QDir::cleanPath(info.path()) == QDir::cleanPath(folder);
}

std::optional<QString> ReadUtf8Text(const QString &path)
{
    const std::optional<QByteArray> bytes = ferry::readFileNoFollow(path);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}
