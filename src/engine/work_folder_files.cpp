/*
 * Checks which names from the engine's item files may become paths in the work folder, and reads
 * and writes those files through the ferry work-file calls. ReadUtf16WorkFile and ReadUtf8Text
 * both go through ReadWorkFile, so a missing file gives nothing and no log line. Any other failure
 * to read or write writes one item loss, naming the reason, to the given log, and the caller then
 * goes on without that file's bytes.
 */
#include "engine/work_folder_files.h"

#include "engine/log_manager.h"
#include "platform/folders/plain_file_name.h"
#include "platform/text/utf16_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

bool IsPlainWorkFileName(const QString &name)
{
    if (!ferry::isPlainFileName(name))
        return false;
    // On top of ferry::isPlainFileName, this refuses a backslash, every character below U+0020,
    // and DEL. For example, "a\b" gives false whatever the shared check says.
    for (const QChar c : name)
        if (c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

QString WorkFolderFile(const QString &folder, const QString &name)
{
    // A refused name gives an empty string rather than a path, so a caller that joins names this
    // way never reaches a file outside folder.
    return IsPlainWorkFileName(name) ? folder + name : QString();
}

bool IsWorkFolderPath(const QString &folder, const QString &path)
{
    const QFileInfo info(path);
    // Both sides go through cleanPath, so "/w/" and "/w" compare equal. A plain name inside a
    // subfolder of folder still fails, because only the direct parent is compared.
    return IsPlainWorkFileName(info.fileName()) && QDir::cleanPath(info.path()) == QDir::cleanPath(folder);
}

bool WorkFileExists(const QString &path)
{
    // lstat looks at a link itself, so a dangling link still counts as existing, and reading it
    // then reports why it is refused.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

std::optional<QByteArray> ReadWorkFile(const QString &path, CLogManager *log)
{
    ferry::WorkFileError error;
    std::optional<QByteArray> bytes = ferry::readWorkFile(path, &error);
    // error.missing separates an absent file, which is expected and silent, from a refused or
    // unreadable one, which alone becomes a loss.
    if (!bytes && !error.missing && log)
        log->WriteItemLoss(QStringLiteral("Failed : the work file %1"), error.reason);
    return bytes;
}

std::optional<QString> ReadUtf16WorkFile(const QString &path, CLogManager *log)
{
    const std::optional<QByteArray> bytes = ReadWorkFile(path, log);
    if (!bytes)
        return std::nullopt;
    return ferry::fromUtf16Le(*bytes);
}

std::optional<QString> ReadUtf8Text(const QString &path, CLogManager *log)
{
    const std::optional<QByteArray> bytes = ReadWorkFile(path, log);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

bool WriteWorkFile(const QString &path, QByteArrayView bytes, ferry::WorkFileMode mode, CLogManager *log)
{
    ferry::WorkFileError error;
    if (ferry::writeWorkFile(path, bytes, mode, &error))
        return true;
    if (log)
        log->WriteItemLoss(QStringLiteral("Failed : the work file %1"), error.reason);
    return false;
}
