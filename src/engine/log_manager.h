#pragma once

// CLogManager: the engine's two line logs, both UTF-16LE text without byte-order
// mark: the session log of the current job, whose path the engine reports to the
// wizard, and the step log "LogGenerator.txt" shared by every run. Each log stays
// open for appending while its path holds. The lines (each text and CR LF) are
// gathered, and Flush hands each log's gathered lines to the system in one write:
// the engine flushes after every command, before it answers, so an engine that
// ends abruptly loses at most the lines of the command in progress, the wizard
// reads every line of a command once it has the answer, and the lines of engines
// that share the step log never interleave. The lines gathered for a path are
// flushed before the path changes and when the manager goes. A log that cannot
// be written loses the lines of that flush and is opened again at the next one.
// An empty path switches that log off. A log is opened as a work file
// (platform/folders/work_file.h): a new one is created with mode 0600 whatever
// the umask, and a link, FIFO or device under its name is never written.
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
    virtual ~CLogManager();
    CLogManager(const CLogManager &) = delete;
    CLogManager &operator=(const CLogManager &) = delete;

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

    // Hands the gathered lines of both logs to the system.
    void Flush();

private:
    struct Log {
        QString path;
        QFile file;
        QByteArray pending; // UTF-16LE lines not yet written
        bool failureReported = false;
        void SetPath(const QString &newPath);
        void Write(const QString &text);
        void Flush();
    };

    Log m_session;
    Log m_generator;
    QStringList m_itemLosses;
};
