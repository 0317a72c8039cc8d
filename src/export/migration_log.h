#pragma once

// CMigrationLog: the wizard's lines in the migration log, which is the engine's
// session log that "View Migration Logs" opens. The engine writes its own lines
// there; the wizard adds, for every source file, a line naming the file, one
// line for each item or folder of it that did not arrive whole (the Notes
// source's loss lines: folder, item number, note id and reason) and the file's
// status. The lines go into the session log the engine named last (reply 1131):
// a PST file's own engine, or the one engine of a single-target mailbox run.
// At the end of a run of several files the last log also gets a summary: every
// file with its status and, for a file whose lines went into another log or
// into none (its engine never started), those lines too, so that the log the
// window opens names every item of the run that did not arrive whole.
//
// Each line is appended as the engine appends its own: UTF-16LE, the text and
// CR LF in one write, so the lines of the two programs never mix. Lines are
// written only into an existing regular file of the log folder, opened as a
// work file (platform/folders/work_file.h): never through a symbolic link,
// never a hard link of a file elsewhere or a FIFO, as the path comes from a
// window message and the folder is shared with the engine. A line that cannot
// be written is left out; the Notes source's program log keeps it, and the
// first refusal of a run is kept for the end of the run to name.
//
// Threads: the saving worker writes, and the replies arrive on the thread that
// sends the command; a lock guards the state.

#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

class CMigrationLog
{
public:
    // A new run: its files so far are forgotten; the session log stays until
    // the engine names another.
    void StartRun();
    // The engine named its session log (reply 1131).
    void SetSessionLog(const QString &path);
    // A new source file of the run.
    void StartFile(const QString &sourcePath);
    // The current file's target is open, or the running engine is about to be
    // pointed at it: the line naming the file goes into its engine's log now,
    // before the engine's lines about that target (a refusal too), its folders
    // and items. Otherwise it comes before the file's first line of its own.
    void TargetOpened();
    // One line of the current file: an item or a folder that did not arrive whole.
    void WriteLine(const QString &line);
    // The end of the current file, with its status.
    void EndFile(const QString &status);
    // A line about a file that has ended, from the engine of that file, which
    // is closed later (at the next job or the wizard's end): it goes into that
    // engine's session log, after the file's status, and with the lines of the
    // run's file whose lines went there, which the run's summary names.
    void WriteLineAfterFile(const QString &sessionLog, const QString &line);
    // The end of the run: the summary, when the run had more than one file.
    void EndRun();
    // Why a line of this run could not be written into its session log, naming
    // the log (the first such reason); empty when every line went in.
    QString Refusal() const;

private:
    struct FileLines {
        QString source;
        QString status;
        QString logPath;     // where its lines went ("" when nowhere)
        QStringList lines;
        bool headerWritten = false;
    };

    // Writes the line into the session log; false when it could not.
    bool Append(const QString &path, const QString &line);
    // The current file's header, once, before its first line.
    void WriteHeader(FileLines &file);

    mutable std::mutex m_mutex;
    QString m_strLogPath;
    QString m_strRefusal;
    std::vector<FileLines> m_files;
};
