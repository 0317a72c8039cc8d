#include "export/migration_log.h"

#include "platform/folders/no_follow_file.h"
#include "platform/folders/user_folders.h"
#include "platform/text/utf16_file.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The session log is a regular file of the log folder, not a link.
bool IsSessionLog(const QString &path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isAbsolute() || file.isSymLink() || !file.isFile())
        return false;
    const ferry::FolderResult logs = ferry::logFolder();
    if (!logs.ok())
        return false;
    const QString folder = QFileInfo(logs.path).canonicalFilePath();
    return !folder.isEmpty() && QFileInfo(file.canonicalPath()).canonicalFilePath() == folder;
}

} // namespace

void CMigrationLog::StartRun()
{
    std::lock_guard lock(m_mutex);
    m_files.clear();
}

void CMigrationLog::SetSessionLog(const QString &path)
{
    std::lock_guard lock(m_mutex);
    m_strLogPath = path;
}

void CMigrationLog::StartFile(const QString &sourcePath)
{
    std::lock_guard lock(m_mutex);
    m_files.push_back(FileLines{sourcePath, QString(), QString(), QStringList(), false});
}

bool CMigrationLog::Append(const QString &path, const QString &line) const
{
    if (!IsSessionLog(path))
        return false;
    QFile file;
    if (!ferry::openNoFollow(file, path, QIODevice::Append | QIODevice::Unbuffered | QIODevice::ExistingOnly))
        return false;
    const QByteArray bytes = ferry::toUtf16Le(line + QStringLiteral("\r\n"));
    return file.write(bytes) == bytes.size();
}

void CMigrationLog::WriteHeader(FileLines &file)
{
    if (file.headerWritten)
        return;
    file.headerWritten = true;
    // The lines of the file go where its engine's lines go.
    if (Append(m_strLogPath, QStringLiteral("Source file : ") + file.source))
        file.logPath = m_strLogPath;
}

void CMigrationLog::TargetOpened()
{
    std::lock_guard lock(m_mutex);
    if (!m_files.empty())
        WriteHeader(m_files.back());
}

void CMigrationLog::WriteLine(const QString &line)
{
    std::lock_guard lock(m_mutex);
    if (m_files.empty())
        m_files.push_back(FileLines{});
    FileLines &file = m_files.back();
    WriteHeader(file);
    file.lines << line;
    if (!file.logPath.isEmpty())
        Append(file.logPath, line);
}

void CMigrationLog::EndFile(const QString &status)
{
    std::lock_guard lock(m_mutex);
    if (m_files.empty())
        return;
    FileLines &file = m_files.back();
    WriteHeader(file);
    file.status = status;
    if (!file.logPath.isEmpty())
        Append(file.logPath, QStringLiteral("Status of %1 : %2").arg(file.source, status));
}

void CMigrationLog::EndRun()
{
    std::lock_guard lock(m_mutex);
    if (m_files.size() < 2)
        return;
    const QString log = m_strLogPath;
    if (!Append(log, QStringLiteral("Migration summary : %1 source files").arg(m_files.size())))
        return;
    for (const FileLines &file : m_files) {
        Append(log, QStringLiteral("Status of %1 : %2").arg(file.source, file.status));
        if (file.logPath == log)
            continue;
        if (!file.logPath.isEmpty())
            Append(log, QStringLiteral("Its session log : ") + file.logPath);
        for (const QString &line : file.lines)
            Append(log, line);
    }
}
