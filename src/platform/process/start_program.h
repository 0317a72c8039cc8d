#pragma once
// Starting other programs: the Windows programs used ShellExecuteW and
// CreateProcessW to start the engine (with its window title as the whole
// command line) and the helper programs (with a prepared argument string),
// either without waiting or waiting until the program ended.
//
// Here a program is started from its absolute path with an argument list,
// directly, never through a shell: no argument is split, quoted, expanded or
// interpreted. Where the Windows code passed one command-line text, callers
// pass that text whole as the first argument. The started program inherits the
// working folder, the environment and the standard streams.

#include <QString>
#include <QStringList>

#include <mutex>

namespace ferry {

class StarterLink;

struct StartResult {
    bool ok = false;
    qint64 pid = 0; // process id of the started program
    QString error;  // why it could not be started
};

// Starts the program and returns at once; the program runs on by itself (it is
// not a child that this process must wait for).
StartResult startProgram(const QString &program, const QStringList &arguments);
// The same, handing the program the other end of the link (starter_link.h),
// which this process then holds no more.
StartResult startProgram(const QString &program, const QStringList &arguments, StarterLink &link);

struct RunResult {
    bool started = false; // false: see error; the program did not run
    bool crashed = false; // ended by a signal; exitCode is then meaningless
    int exitCode = -1;
    QString error;
};

// Keeps every other start of a program by this process apart from the start of
// a program that is handed a link: that link's end is inheritable while it is
// started, and no other program may inherit it. Every start of this layer holds
// it; code that starts a program through QProcess itself holds it around the
// start (not while the program runs).
std::unique_lock<std::mutex> holdProgramStarts();

// Starts the program and waits, without time limit, until it has ended.
// Blocks the calling thread; call it from a worker.
RunResult runProgram(const QString &program, const QStringList &arguments);

} // namespace ferry
