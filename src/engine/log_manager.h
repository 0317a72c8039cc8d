#pragma once

// CLogManager: the engine's two line logs, both UTF-16LE text without byte-order
// mark: the session log of the current job, whose path the engine reports to the
// wizard, and the step log "LogGenerator.txt" shared by every run. Each write
// appends the text and CR LF and closes the file again, so every written line is
// on disk even when the engine ends abruptly and the wizard can read the log
// while the engine runs. An empty path switches that log off.
//
// A log that cannot be written is reported once on standard error (the engine
// has nobody to show a box to) and the caller carries on. No log ever holds a
// password: the callers write no text of the job record's password slot.

#include <QString>

class CLogManager
{
public:
    CLogManager() = default;
    virtual ~CLogManager() = default;

    void SetSessionLogPath(const QString &path);
    void SetGeneratorLogPath(const QString &path);

    void WriteSessionLog(const QString &text);
    void WriteGeneratorLog(const QString &text);

    // Writes the text to the session log and then to the step log.
    void WriteBothLogs(const QString &text);

private:
    static void Write(const QString &path, bool &failureReported, const QString &text);

    QString m_strSessionLogPath;
    QString m_strGeneratorLogPath;
    bool m_bSessionFailureReported = false;
    bool m_bGeneratorFailureReported = false;
};
