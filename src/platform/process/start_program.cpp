#include "platform/process/start_program.h"

#include "platform/process/starter_link.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace ferry {

namespace {

// A clear reason why `program` cannot be started, or "" when it looks startable.
// QProcess would search PATH for a bare name; only absolute paths are taken.
QString programProblem(const QString &program)
{
    if (!QDir::isAbsolutePath(program))
        return QStringLiteral("Cannot start \"%1\": the program must be given by its absolute path.").arg(program);
    const QFileInfo info(program);
    if (!info.exists())
        return QStringLiteral("Cannot start \"%1\": the program does not exist.").arg(program);
    if (!info.isFile() || !info.isExecutable())
        return QStringLiteral("Cannot start \"%1\": it is not an executable program file.").arg(program);
    return QString();
}

// What the processes of a start tell the starter through the report pipe.
struct StartReport {
    enum Kind : int { Started, ForkFailed, HandOverFailed, ExecFailed };
    int kind;
    int value; // Started: the process id; otherwise the error code
};

// Writes a report whole (a pipe takes a write this small in one piece).
void sendReport(int pipe, StartReport::Kind kind, int value)
{
    const StartReport report{kind, value};
    while (::write(pipe, &report, sizeof report) < 0 && errno == EINTR) {
    }
}

// The bytes a process needs to start a program, made before the fork: between
// the fork and the start only async-signal-safe calls run.
class ProgramImage
{
public:
    ProgramImage(const QString &program, const QStringList &arguments, const std::vector<HandedDescriptor> &handed)
    {
        m_strings.push_back(QFile::encodeName(program));
        for (const QString &argument : arguments)
            m_strings.push_back(QFile::encodeName(argument));
        m_argumentCount = m_strings.size();
        // This process's environment, with the variables of the handed
        // descriptors set to their numbers.
        for (char **entry = environ; *entry; ++entry) {
            const QByteArrayView variable(*entry);
            const bool replaced = std::any_of(handed.begin(), handed.end(), [&](const HandedDescriptor &h) {
                return variable.startsWith(h.variable) && variable.size() > h.variable.size()
                    && variable[h.variable.size()] == '=';
            });
            if (!replaced)
                m_strings.push_back(QByteArray(*entry));
        }
        for (const HandedDescriptor &h : handed) {
            m_strings.push_back(h.variable + '=' + QByteArray::number(h.fd));
            m_descriptors.push_back(h.fd);
        }
        for (size_t i = 0; i < m_strings.size(); ++i) {
            if (i == m_argumentCount)
                m_pointers.push_back(nullptr);
            m_pointers.push_back(m_strings[i].data());
        }
        m_pointers.push_back(nullptr);
    }

    // In the new process: the handed descriptors become inheritable, the
    // signal mask and SIGPIPE are as a program expects them, and the program
    // replaces the process. Never returns.
    [[noreturn]] void exec(int reportPipe) const
    {
        for (const int fd : m_descriptors) {
            if (::fcntl(fd, F_SETFD, 0) != 0) {
                sendReport(reportPipe, StartReport::HandOverFailed, errno);
                ::_exit(127);
            }
        }
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &standard, nullptr);
        char *const *arguments = m_pointers.data();
        char *const *environment = m_pointers.data() + m_argumentCount + 1;
        ::execve(arguments[0], arguments, environment);
        sendReport(reportPipe, StartReport::ExecFailed, errno);
        ::_exit(127);
    }

private:
    std::vector<QByteArray> m_strings; // the program, the arguments, then the environment
    size_t m_argumentCount = 0;
    std::vector<char *> m_pointers;    // the arguments, null, the environment, null
    std::vector<int> m_descriptors;
};

// Starts the program in a process of its own session, which is not a child of
// this one: a first process forks it and ends at once (a double fork), so this
// process never has to reap it.
StartResult startDetached(const QString &program, const QStringList &arguments,
                          const std::vector<HandedDescriptor> &handed)
{
    StartResult result;
    result.error = programProblem(program);
    if (!result.error.isEmpty())
        return result;
    const auto failed = [&](int code) {
        result.error = QStringLiteral("Cannot start \"%1\": %2").arg(program, QString::fromLocal8Bit(std::strerror(code)));
        return result;
    };
    const ProgramImage image(program, arguments, handed);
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
        sendReport(report[1], started > 0 ? StartReport::Started : StartReport::ForkFailed,
                   started > 0 ? started : errno);
        ::_exit(0);
    }
    const int forkError = errno;
    ::close(report[1]);
    if (first < 0) {
        ::close(report[0]);
        return failed(forkError);
    }
    QByteArray bytes;
    for (;;) {
        char buffer[64];
        const ssize_t n = ::read(report[0], buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(report[0]);
    while (::waitpid(first, nullptr, 0) < 0 && errno == EINTR) {
    }
    int failure = 0;
    for (qsizetype at = 0; at + qsizetype(sizeof(StartReport)) <= bytes.size(); at += sizeof(StartReport)) {
        StartReport r;
        std::memcpy(&r, bytes.constData() + at, sizeof r);
        if (r.kind == StartReport::Started)
            result.pid = r.value;
        else if (failure == 0)
            failure = r.value;
    }
    if (failure != 0)
        return failed(failure);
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
    if (end < 0) {
        result.error = QStringLiteral("Cannot start \"%1\": its link cannot be handed over: %2")
                           .arg(program, QString::fromLocal8Bit(std::strerror(EBADF)));
        return result;
    }
    result = startDetached(program, arguments, {HandedDescriptor{QByteArray(kStarterLinkVariable), end}});
    link.handedOver();
    return result;
}

RunResult runProgram(const QString &program, const QStringList &arguments)
{
    RunResult result;
    result.error = programProblem(program);
    if (!result.error.isEmpty())
        return result;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(program, arguments);
    if (!process.waitForStarted(-1)) {
        result.error = QStringLiteral("Cannot start \"%1\": %2").arg(program, process.errorString());
        return result;
    }
    result.started = true;
    process.waitForFinished(-1);
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    return result;
}

} // namespace ferry
