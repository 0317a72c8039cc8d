#include "engine/log_manager.h"

#include "platform/folders/work_file.h"
#include "platform/text/utf16_file.h"

#include <cstdio>
#include <utility>

CLogManager::~CLogManager()
{
    Flush();
}

void CLogManager::SetSessionLogPath(const QString &path)
{
    m_session.SetPath(path);
}

void CLogManager::SetGeneratorLogPath(const QString &path)
{
    m_generator.SetPath(path);
}

void CLogManager::WriteSessionLog(const QString &text)
{
    m_session.Write(text);
}

void CLogManager::WriteGeneratorLog(const QString &text)
{
    m_generator.Write(text);
}

void CLogManager::WriteBothLogs(const QString &text)
{
    WriteSessionLog(text);
    WriteGeneratorLog(text);
}

void CLogManager::WriteItemLoss(const QString &reason)
{
    WriteBothLogs(reason);
    m_itemLosses.append(reason);
}

void CLogManager::Flush()
{
    m_session.Flush();
    m_generator.Flush();
}

void CLogManager::Log::SetPath(const QString &newPath)
{
    Flush();
    file.close();
    path = newPath;
    failureReported = false;
}

void CLogManager::Log::Write(const QString &text)
{
    if (path.isEmpty())
        return;
    pending += ferry::toUtf16Le(text + QStringLiteral("\r\n"));
}

void CLogManager::Log::Flush()
{
    if (pending.isEmpty())
        return;
    const QByteArray lines = std::exchange(pending, QByteArray());
    QString error;
    // Unbuffered: the gathered lines go to the system in one append. The log is
    // opened as a work file: private (0600) when it is created, and never a
    // link, a FIFO or a device that another process put under its name.
    if (!file.isOpen()) {
        ferry::WorkFileError failure;
        if (!ferry::openWorkFile(file, path, ferry::WorkFileMode::Append, &failure))
            error = failure.reason;
    }
    if (file.isOpen()) {
        if (file.write(lines) == lines.size())
            return;
        error = QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
        file.close();
    }
    if (failureReported)
        return;
    failureReported = true;
    std::fprintf(stderr, "Ferrypost: the log \"%s\" cannot be written: %s\n", qPrintable(path), qPrintable(error));
    std::fflush(stderr);
}
