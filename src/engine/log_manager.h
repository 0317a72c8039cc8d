#pragma once

// CLogManager: the engine's two line logs, both UTF-16LE text without byte-order
// mark: the session log of the current job, whose path the engine reports to the
// wizard, and the step log "LogGenerator.txt" shared by every run. Each log stays
// open for appending while its path holds; each write hands the text and CR LF
// to the system in one write, so every written line is in the file even when the
// engine ends abruptly, the wizard can read the log while the engine runs, and
// lines of engines that share the step log never interleave. A log that cannot
// be written is opened again at its next write. An empty path switches that log
// off.
//
// A log that cannot be written is reported once on standard error (the engine
// has nobody to show a box to) and the caller carries on. No log ever holds a
// password: the callers write no text of the job record's password slot.
//
// It also keeps the losses of the item being saved: every step that leaves a
// part of the item out (an attachment that is refused or cannot be added, a
// field or body step that fails, an import that fails) writes its reason with
// WriteItemLoss. The save-item command clears them before the item and hands
// them to the wizard with its answer (docs/engine-link.md).

#include <QFile>
#include <QString>
#include <QStringList>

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

    // The losses of the item being saved.
    void ClearItemLosses() { m_itemLosses.clear(); }
    // Writes the reason to both logs, as one line, and keeps it as a loss.
    void WriteItemLoss(const QString &reason);
    const QStringList &ItemLosses() const { return m_itemLosses; }

private:
    struct Log {
        QString path;
        QFile file;
        bool failureReported = false;
        void SetPath(const QString &newPath);
        void Write(const QString &text);
    };

    Log m_session;
    Log m_generator;
    QStringList m_itemLosses;
};
