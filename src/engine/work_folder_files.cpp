#include "engine/work_folder_files.h"

#include "platform/folders/no_follow_file.h"
#include "platform/text/utf16_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool IsPlainWorkFileName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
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

std::optional<QByteArray> ReadFileBytes(const QString &path)
{
    QFile file;
    if (!ferry::openNoFollow(file, path, QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<QString> ReadUtf16Text(const QString &path)
{
    return ferry::readUtf16File(path);
}

std::optional<QString> ReadUtf8Text(const QString &path)
{
    const std::optional<QByteArray> bytes = ReadFileBytes(path);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}
