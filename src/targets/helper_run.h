#pragma once

// Running one directory helper program and waiting for it, from a worker
// thread: never from the user-interface thread, whose dialogs must stay alive
// while a helper works.
//
// The wait has a time limit, and a cancel flag (the dialog that asked is
// closing) ends it early; either way the helper is killed and reaped. A helper
// that cannot be started, ends by a signal or with a non-zero exit code, or
// outlasts its time is a failure with a message for the user. The message names
// the helper and, for an error code, the helper's own reason (the last line it
// wrote to standard error, which is passed on to this program's standard error
// too), never what it was given on its standard input.

#include "targets/protocol/helper_files.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>

inline constexpr std::chrono::milliseconds kHelperTimeLimit{std::chrono::minutes(2)};

// Where the helpers are and how long they may take; tests point the folder at
// stand-ins and shorten the limit.
struct HelperSetup {
    HelperSetup();

    QString programFolder; // ends in "/"
    std::chrono::milliseconds timeLimit = kHelperTimeLimit;
};

struct HelperRun {
    QString programName;   // file name in the program folder
    QStringList arguments;
    QByteArray input;      // written to standard input, which is then closed
};

enum class HelperOutcome { Succeeded, Failed, Cancelled };

struct HelperRunResult {
    HelperOutcome outcome = HelperOutcome::Failed;
    QString error; // for Failed: what the user is told
};

HelperRunResult RunHelper(const HelperSetup &setup, const HelperRun &run, const std::atomic<bool> *cancel);

struct HelperAnswer {
    HelperOutcome outcome = HelperOutcome::Failed;
    QString error;     // for Failed: what the user is told
    QByteArray bytes;  // for Succeeded: the answer file
};

// Runs a helper that answers in a file of its own: the old answer file is
// removed first, so an answer the helper did not write this time is never
// read; a run that leaves no answer file fails. The answer is read as a work
// file (platform/folders/work_file.h): a FIFO, a device or a link under its
// name fails the run with the reason instead of holding the worker.
HelperAnswer RunHelperForAnswer(const HelperSetup &setup, const HelperRun &run, const HelperFilePath &answerFile,
                                const std::atomic<bool> *cancel);

// The message of a helper that ended without leaving its answer.
QString HelperLeftNoAnswerText(const QString &programName);
// The message of a helper whose answer cannot be read.
QString HelperAnswerUnreadableText(const QString &programName);
// The message of a helper whose answer file was refused or could not be read,
// with the reason, which names the file.
QString HelperAnswerRefusedText(const QString &programName, const QString &reason);
