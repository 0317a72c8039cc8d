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

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace ferry {

class StarterLink;

struct StartResult {
    bool ok = false;
    qint64 pid = 0; // process id of the started program
    QString error;  // why it could not be started
};

// A descriptor handed to the started program: the program inherits it, and
// the variable of its environment names its number. The descriptor stays
// close-on-exec in this process; only the new process clears the flag,
// between its fork and the start of the program, so no other program that
// this process starts meanwhile (through this layer, QProcess or the desktop's
// URL opener) ever inherits it.
struct HandedDescriptor {
    QByteArray variable;
    int fd = -1;
};

// Starts the program and returns at once; the program runs on by itself (it is
// not a child that this process must wait for).
StartResult startProgram(const QString &program, const QStringList &arguments,
                         const std::vector<HandedDescriptor> &handed = {});
// The same, handing the program the other end of the link (starter_link.h),
// which this process then holds no more.
StartResult startProgram(const QString &program, const QStringList &arguments, StarterLink &link);

struct RunResult {
    bool started = false; // false: see error; the program did not run
    bool crashed = false; // ended by a signal; exitCode is then meaningless
    int exitCode = -1;
    QString error;
};

// Starts the program and waits, without time limit, until it has ended.
// Blocks the calling thread; call it from a worker.
RunResult runProgram(const QString &program, const QStringList &arguments);

} // namespace ferry
