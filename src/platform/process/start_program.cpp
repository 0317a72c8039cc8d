/*
 * Starts programs in two ways. One is detached, through a double fork, with a report pipe that
 * gives the caller the new pid or the reason the start failed. The other is a waited-for child
 * through QProcess that shares this process's standard streams. The overload that takes a
 * StarterLink hands the link's started end to the program under kStarterLinkVariable, then closes
 * this process's copy whether or not the start succeeded.
 */
#include "platform/process/start_program.h"

#include "platform/process/program_image.h"
#include "platform/process/starter_link.h"

#include <QProcess>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ferry {

namespace {

// Starts the program in a process of its own session, which is not a child of
// this one: a first process forks it and ends at once (a double fork), so this
// process never has to reap it.
StartResult startDetached(const QString &program, const QStringList &arguments,
                          const std::vector<HandedDescriptor> &handed)
{
    StartResult result;
    result.error = detail::programProblem(program);
    if (!result.error.isEmpty())
        return result;
    const auto failed = [&](int code) {
        result.error = detail::startError(program, code);
        return result;
    };
    const detail::ProgramImage image(program, arguments, handed);
    // Close-on-exec: the pipe reads as ended once the program runs (or both
    // processes have ended).
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return failed(errno);
    const pid_t first = ::fork();
    if (first == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t started = ::fork();
        if (started == 0)
            image.exec(report[1]);
        // The first process reports the grandchild's pid, or the fork error, and exits at once.
        // The grandchild is then reparented and never has to be reaped here.
        detail::sendReport(report[1], started > 0 ? detail::StartReport::Started : detail::StartReport::ForkFailed,
                           started > 0 ? started : errno);
        ::_exit(0);
    }
    // errno is saved before close can change it; it is used only when the fork failed.
    const int forkError = errno;
    ::close(report[1]);
    if (first < 0) {
        ::close(report[0]);
        return failed(forkError);
    }
    // Blocks until the pipe ends: the grandchild has started its program or exited, and the first
    // process has exited.
    const int failure = detail::readReports(report[0], &result.pid);
    // Reaps the first process, so that it does not stay behind as a zombie.
    while (::waitpid(first, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (failure != 0)
        return failed(failure);
    // A start with neither a failure nor a pid, such as when the first process ended before
    // reporting, is given ECHILD's text.
    if (result.pid <= 0)
        return failed(ECHILD);
    result.ok = true;
    result.error.clear();
    return result;
}

} // namespace

StartResult startProgram(const QString &program, const QStringList &arguments,
                         const std::vector<HandedDescriptor> &handed)
{
    return startDetached(program, arguments, handed);
}

StartResult startProgram(const QString &program, const QStringList &arguments, StarterLink &link)
{
    StartResult result;
    const int end = link.startedEnd();
    // Without a started end, as after an earlier handover, nothing is started and EBADF's text is
    // given.
    if (end < 0) {
        result.error = QStringLiteral("Cannot start \"%1\": its link cannot be handed over: %2")
                           .arg(program, QString::fromLocal8Bit(std::strerror(EBADF)));
        return result;
    }
    result = startDetached(program, arguments, {HandedDescriptor{QByteArray(kStarterLinkVariable), end}});
    // The copy here is closed even when the start failed, so that only the started program can
    // hold that end.
    link.handedOver();
    return result;
}

RunResult runProgram(const QString &program, const QStringList &arguments)
{
    RunResult result;
    result.error = detail::programProblem(program);
    if (!result.error.isEmpty())
        return result;
    QProcess process;
    // The forwarded channels let the program read and write this process's own stdin, stdout and
    // stderr.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(program, arguments);
    // A limit of -1 waits without end, here and for waitForFinished.
    if (!process.waitForStarted(-1)) {
        result.error = QStringLiteral("Cannot start \"%1\": %2").arg(program, process.errorString());
        return result;
    }
    result.started = true;
    process.waitForFinished(-1);
    // CrashExit means a signal ended the program; exitCode is still read, but then it is no exit
    // status.
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    return result;
}

} // namespace ferry
