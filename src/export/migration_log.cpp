/*
 * Records the wizard's lines for each source file of a run and appends them to the session log the
 * engine named last. Each file's header line is written once, on TargetOpened, its first WriteLine
 * or EndFile; when it is written, that log becomes the file's logPath and its later lines go there
 * too. Lines are also kept in memory, so EndRun can repeat, in the current log, the lines of files
 * that went to another log or none. Every public method takes the mutex; Append and WriteHeader
 * expect it held.
 */
#include "export/migration_log.h"

#include "platform/folders/user_folders.h"
#include "platform/folders/work_file.h"
#include "platform/text/utf16_file.h"

#include <QFileInfo>

namespace {

// The session log is an existing file of the log folder, not a link; that it
// is a regular file of one link is checked on the file opened.
bool IsSessionLog(const QString &path)
{
    const QFileInfo file(path);
    // A relative path, a symbolic link or a missing file is refused before the log folder is
    // looked up.
    if (path.isEmpty() || !file.isAbsolute() || file.isSymLink() || !file.exists())
        return false;
    const ferry::FolderResult logs = ferry::logFolder();
    if (!logs.ok())
        return false;
    const QString folder = QFileInfo(logs.path).canonicalFilePath();
    // Canonical paths on both sides let a path spelled differently still match the folder; an
    // unresolvable folder yields an empty path and refuses.
    return !folder.isEmpty() && QFileInfo(file.canonicalPath()).canonicalFilePath() == folder;
}

} // namespace

void CMigrationLog::StartRun()
{
    std::lock_guard lock(m_mutex);
    m_files.clear();
    m_strRefusal.clear();
}

QString CMigrationLog::Refusal() const
{
    std::lock_guard lock(m_mutex);
    return m_strRefusal;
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

bool CMigrationLog::Append(const QString &path, const QString &line)
{
    if (!IsSessionLog(path))
        return false;
    ferry::WorkFileError error;
    if (ferry::writeWorkFile(path, ferry::toUtf16Le(line + QStringLiteral("\r\n")), ferry::WorkFileMode::Append, &error))
        return true;
    // A path refused by IsSessionLog records no refusal; only the first failed write of a run is
    // kept.
    if (m_strRefusal.isEmpty())
        m_strRefusal = QStringLiteral("The migration log could not be written: ") + error.reason;
    return false;
}

void CMigrationLog::WriteHeader(FileLines &file)
{
    if (file.headerWritten)
        return;
    // The flag is set before the attempt, so a header that fails is not retried and the file's
    // lines stay only in memory.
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
    // A line with no file started gets an unnamed entry, so it still reaches the summary.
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

void CMigrationLog::WriteLineAfterFile(const QString &sessionLog, const QString &line)
{
    std::lock_guard lock(m_mutex);
    if (sessionLog.isEmpty())
        return;
    // Only the newest file whose lines went to this log gets the line, so the summary has it when
    // that log is not the last one.
    for (auto file = m_files.rbegin(); file != m_files.rend(); ++file) {
        if (file->logPath == sessionLog) {
            file->lines << line;
            break;
        }
    }
    Append(sessionLog, line);
}

void CMigrationLog::EndRun()
{
    std::lock_guard lock(m_mutex);
    // A run of one file gets no summary.
    if (m_files.size() < 2)
        return;
    const QString log = m_strLogPath;
    // When the summary's first line cannot be written, nothing further is tried.
    if (!Append(log, QStringLiteral("Migration summary : %1 source files").arg(m_files.size())))
        return;
    for (const FileLines &file : m_files) {
        Append(log, QStringLiteral("Status of %1 : %2").arg(file.source, file.status));
        // A file whose lines are already in this log gets only its status; others have their lines
        // written again here.
        if (file.logPath == log)
            continue;
        if (!file.logPath.isEmpty())
            Append(log, QStringLiteral("Its session log : ") + file.logPath);
        for (const QString &line : file.lines)
            Append(log, line);
    }
}
