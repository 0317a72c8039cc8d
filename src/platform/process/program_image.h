#pragma once
// What the starts of start_program.h and child_program.h share: the check of a
// program path, the bytes a new process needs to start the program (made
// before the fork, since between the fork and the start only async-signal-safe
// calls may run), and the reports the new processes send their starter
// through a pipe.

#include "platform/process/start_program.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace ferry::detail {

// A clear reason why `program` cannot be started, or "" when it looks startable.
// QProcess would search PATH for a bare name; only absolute paths are taken.
QString programProblem(const QString &program);

// "Cannot start "program": <the system's text of code>".
QString startError(const QString &program, int code);

// What the processes of a start tell the starter through the report pipe.
struct StartReport {
    enum Kind : int { Started, ForkFailed, HandOverFailed, ExecFailed };
    int kind;
    int value; // Started: the process id; otherwise the error code
};

// Writes a report whole (a pipe takes a write this small in one piece).
void sendReport(int pipe, StartReport::Kind kind, int value);

// Reads the reports from the pipe until it ends (every process that holds its
// write end has ended or started its program) and closes it. The process id
// of a Started report goes to *pid; the result is the error code of the first
// other report, 0 when there is none.
int readReports(int pipe, qint64 *pid);

class ProgramImage
{
public:
    ProgramImage(const QString &program, const QStringList &arguments, const std::vector<HandedDescriptor> &handed);

    // In the new process: the handed descriptors become inheritable, the
    // signal mask and SIGPIPE are as a program expects them, and the program
    // replaces the process; a failure is reported through reportPipe and ends
    // the process with 127. Never returns.
    [[noreturn]] void exec(int reportPipe) const;

private:
    std::vector<QByteArray> m_strings; // the program, the arguments, then the environment
    size_t m_argumentCount = 0;
    std::vector<char *> m_pointers;    // the arguments, null, the environment, null
    std::vector<int> m_descriptors;
};

} // namespace ferry::detail
