#include "engine/log_manager.h"

#include "platform/folders/no_follow_file.h"
#include "platform/text/utf16_file.h"

#include <cstdio>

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

void CLogManager::Log::SetPath(const QString &newPath)
{
    file.close();
    path = newPath;
    failureReported = false;
}

void CLogManager::Log::Write(const QString &text)
{
    if (path.isEmpty())
        return;
    QString error;
    // Unbuffered: the line and its end go to the system in one append.
    if (!file.isOpen())
        ferry::openNoFollow(file, path, QIODevice::Append | QIODevice::Unbuffered, &error);
    if (file.isOpen()) {
        const QByteArray line = ferry::toUtf16Le(text + QStringLiteral("\r\n"));
        if (file.write(line) == line.size())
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
