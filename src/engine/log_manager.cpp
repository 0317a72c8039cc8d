#include "engine/log_manager.h"

#include "platform/text/utf16_file.h"

#include <cstdio>

void CLogManager::SetSessionLogPath(const QString &path)
{
    m_strSessionLogPath = path;
    m_bSessionFailureReported = false;
}

void CLogManager::SetGeneratorLogPath(const QString &path)
{
    m_strGeneratorLogPath = path;
    m_bGeneratorFailureReported = false;
}

void CLogManager::WriteSessionLog(const QString &text)
{
    Write(m_strSessionLogPath, m_bSessionFailureReported, text);
}

void CLogManager::WriteGeneratorLog(const QString &text)
{
    Write(m_strGeneratorLogPath, m_bGeneratorFailureReported, text);
}

void CLogManager::WriteBothLogs(const QString &text)
{
    WriteSessionLog(text);
    WriteGeneratorLog(text);
}

void CLogManager::Write(const QString &path, bool &failureReported, const QString &text)
{
    if (path.isEmpty())
        return;
    QString error;
    // One append of the text and its line end: lines of engines that share the
    // step log never interleave.
    if (ferry::writeUtf16File(path, text + QStringLiteral("\r\n"), ferry::WriteMode::Append, &error)
        || failureReported)
        return;
    failureReported = true;
    std::fprintf(stderr, "Ferrypost: the log \"%s\" cannot be written: %s\n", qPrintable(path), qPrintable(error));
    std::fflush(stderr);
}
