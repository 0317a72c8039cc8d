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
// them to the wizard with its answer (docs/engine-link.md), one reply each.
// An item lists at most kMaxItemLossesOfAKind losses of one kind, in the logs
// and to the wizard alike: a record may name a million attachment files that
// are not there, and each would be a line and a reply. The others of the kind
// are counted, and CountItemLossesLeftOut makes one loss of each such count.

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// The losses of one kind that one item lists; a real item has a few at most.
inline constexpr int kMaxItemLossesOfAKind = 100;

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
    void ClearItemLosses();
    // A loss whose kind is its text, with the arguments in place of %1, %2...
    // (QString::arg, all at once): written to both logs, as one line, and kept,
    // unless the item has as many of the kind already; then only counted.
    template <typename... Args>
    void WriteItemLoss(const QString &text, const Args &...args)
    {
        if (!TakesItemLoss(text))
            return;
        if constexpr (sizeof...(Args) == 0)
            KeepItemLoss(text, text);
        else
            KeepItemLoss(text, text.arg(args...));
    }
    // A loss whose text comes whole from elsewhere; kind names what losses of
    // the same kind share, and is never shown.
    void WriteItemLossOfKind(const QString &kind, const QString &reason)
    {
        if (TakesItemLoss(kind))
            KeepItemLoss(kind, reason);
    }
    // For each kind of which the item had more losses than it lists, one loss
    // that counts them, naming the kind by its first loss.
    void CountItemLossesLeftOut();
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

    // Counts the loss; false when the item lists no more of its kind.
    bool TakesItemLoss(const QString &kind);
    void KeepItemLoss(const QString &kind, const QString &reason);

    struct LossKind {
        QString first; // the first loss of the kind
        qsizetype count = 0;
    };

    Log m_session;
    Log m_generator;
    QStringList m_itemLosses;
    QHash<QString, qsizetype> m_lossKindIndex; // into m_lossKinds
    std::vector<LossKind> m_lossKinds;         // in the order they came
};
