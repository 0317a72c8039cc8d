#include "platform/process/child_program.h"

#include "platform/process/program_image.h"
#include "platform/process/starter_link.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ferry {

namespace {

// The end of a child that waitid reported.
ProgramEnd endOf(const siginfo_t &info)
{
    ProgramEnd end;
    switch (info.si_code) {
    case CLD_EXITED:
        end.kind = ProgramEnd::Kind::Exited;
        break;
    case CLD_KILLED:
    case CLD_DUMPED:
        end.kind = ProgramEnd::Kind::Signaled;
        end.coreDumped = info.si_code == CLD_DUMPED;
        break;
    default:
        return end;
    }
    end.code = info.si_status;
    return end;
}

} // namespace

QString programEndText(const ProgramEnd &end)
{
    switch (end.kind) {
    case ProgramEnd::Kind::Exited:
        return QStringLiteral("it exited with status %1").arg(end.code);
    case ProgramEnd::Kind::Signaled: {
        const char *name = ::sigabbrev_np(end.code);
        QString text = name ? QStringLiteral("it was killed by signal %1 (SIG%2)").arg(end.code).arg(QLatin1String(name))
                            : QStringLiteral("it was killed by signal %1").arg(end.code);
        if (end.coreDumped)
            text += QStringLiteral(" and left a core dump");
        return text;
    }
    case ProgramEnd::Kind::Unknown:
        break;
    }
    return QStringLiteral("how it ended cannot be learned");
}

std::unique_ptr<ChildProgram> ChildProgram::start(const QString &program, const QStringList &arguments,
                                                  StarterLink &link, QString *error)
{
    const int end = link.startedEnd();
    if (end < 0) {
        *error = QStringLiteral("Cannot start \"%1\": its link cannot be handed over: %2")
                     .arg(program, QString::fromLocal8Bit(std::strerror(EBADF)));
        return nullptr;
    }
    // The link's end goes to the program only: this process lets go of its
    // copy however the start goes.
    struct HandOver {
        StarterLink &link;
        ~HandOver() { link.handedOver(); }
    } handOver{link};
    *error = detail::programProblem(program);
    if (!error->isEmpty())
        return nullptr;
    const detail::ProgramImage image(program, arguments, {HandedDescriptor{QByteArray(kStarterLinkVariable), end}});
    // Close-on-exec: the pipe reads as ended once the program runs, or with a
    // report when it could not be started.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        *error = detail::startError(program, errno);
        return nullptr;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        ::setsid();
        image.exec(report[1]);
    }
    const int forkError = errno;
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        *error = detail::startError(program, forkError);
        return nullptr;
    }
    qint64 started = 0;
    if (const int failure = detail::readReports(report[0], &started); failure != 0) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        *error = detail::startError(program, failure);
        return nullptr;
    }
    // The child is not reaped before this handle reaps it, so its number names
    // no other process meanwhile.
    const int processFd = int(::syscall(SYS_pidfd_open, pid, 0));
    return std::unique_ptr<ChildProgram>(new ChildProgram(pid, processFd));
}

ChildProgram::~ChildProgram()
{
    if (!m_end && !reap()) {
        // Still running: reaped once it ends, without holding anyone up.
        const pid_t pid = pid_t(m_pid);
        std::thread([pid] {
            siginfo_t info {};
            while (::waitid(P_PID, id_t(pid), &info, WEXITED) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    if (m_processFd >= 0)
        ::close(m_processFd);
}

bool ChildProgram::reap()
{
    siginfo_t info {};
    int rc;
    while ((rc = ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG)) < 0 && errno == EINTR) {
    }
    if (rc < 0) {
        // Reaped elsewhere (or never this process's child): it has ended all the same.
        m_end = ProgramEnd {};
        return true;
    }
    if (info.si_pid == 0)
        return false;
    m_end = endOf(info);
    return true;
}

bool ChildProgram::waitForEnd(std::chrono::milliseconds limit)
{
    if (m_end)
        return true;
    if (m_processFd >= 0 && limit.count() > 0) {
        // A process descriptor reads as ready once the process has ended.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd p { m_processFd, POLLIN, 0 };
            const int rc = ::poll(&p, 1, int(std::min<std::chrono::milliseconds::rep>(left.count(), INT_MAX)));
            if (rc < 0 && errno == EINTR)
                continue;
            break;
        }
    }
    return reap();
}

} // namespace ferry
