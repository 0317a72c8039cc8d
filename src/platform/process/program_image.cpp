/*
 * Builds, before a fork, the byte arrays and pointer tables a new process needs to run a program
 * with execve, and carries start reports over a pipe from the forked processes to their starter.
 * The constructor lays out the program, the arguments and the environment in one vector, so that
 * exec, in the new process, works only on memory prepared beforehand. sendReport writes fixed-size
 * records into the pipe, and readReports gathers them in the starter until every writer has gone.
 */
#include "platform/process/program_image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

extern char **environ;

namespace ferry::detail {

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

QString startError(const QString &program, int code)
{
    return QStringLiteral("Cannot start \"%1\": %2").arg(program, QString::fromLocal8Bit(std::strerror(code)));
}

void sendReport(int pipe, StartReport::Kind kind, int value)
{
    const StartReport report{kind, value};
    // Only an interruption is retried; on any other failure the report is dropped, and the reader
    // then gets none from this process.
    while (::write(pipe, &report, sizeof report) < 0 && errno == EINTR) {
    }
}

int readReports(int pipe, qint64 *pid)
{
    QByteArray bytes;
    for (;;) {
        char buffer[64];
        const ssize_t n = ::read(pipe, buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(pipe);
    int failure = 0;
    // Only whole records are read; a partial record at the end is skipped. With 4-byte ints, 20
    // bytes hold two reports and their last 4 bytes are ignored.
    for (qsizetype at = 0; at + qsizetype(sizeof(StartReport)) <= bytes.size(); at += sizeof(StartReport)) {
        StartReport r;
        std::memcpy(&r, bytes.constData() + at, sizeof r);
        if (r.kind == StartReport::Started)
            *pid = r.value;
        else if (failure == 0)
            failure = r.value;
    }
    return failure;
}

ProgramImage::ProgramImage(const QString &program, const QStringList &arguments,
                           const std::vector<HandedDescriptor> &handed)
{
    m_strings.push_back(QFile::encodeName(program));
    for (const QString &argument : arguments)
        m_strings.push_back(QFile::encodeName(argument));
    // Counts the program itself plus its arguments, e.g. 3 for two arguments; it marks where the
    // argument list ends.
    m_argumentCount = m_strings.size();
    // This process's environment, with the variables of the handed
    // descriptors set to their numbers.
    for (char **entry = environ; *entry; ++entry) {
        const QByteArrayView variable(*entry);
        // An inherited entry is dropped when it sets a handed variable. It must begin with the
        // name and have '=' right after it, so A_FD=1 matches A_FD but A_FDX=1 does not.
        const bool replaced = std::any_of(handed.begin(), handed.end(), [&](const HandedDescriptor &h) {
            return variable.startsWith(h.variable) && variable.size() > h.variable.size()
                && variable[h.variable.size()] == '=';
        });
        if (!replaced)
            m_strings.push_back(QByteArray(*entry));
    }
    for (const HandedDescriptor &h : handed) {
        // The handed variables are added last, each set to its descriptor number, e.g. NAME=5.
        m_strings.push_back(h.variable + '=' + QByteArray::number(h.fd));
        m_descriptors.push_back(h.fd);
    }
    for (size_t i = 0; i < m_strings.size(); ++i) {
        // The null that ends the argument list is placed just before the first environment string.
        // m_pointers then holds argv, null, envp and null in one array.
        if (i == m_argumentCount)
            m_pointers.push_back(nullptr);
        m_pointers.push_back(m_strings[i].data());
    }
    m_pointers.push_back(nullptr);
}

void ProgramImage::exec(int reportPipe) const
{
    for (const int fd : m_descriptors) {
        // Flags 0 clears FD_CLOEXEC in this process alone, so the descriptor survives execve here,
        // while the starter's copy keeps the flag.
        if (::fcntl(fd, F_SETFD, 0) != 0) {
            sendReport(reportPipe, StartReport::HandOverFailed, errno);
            ::_exit(127);
        }
    }
    // A signal mask survives both fork and execve, so every signal is unblocked before the program
    // starts.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    // An ignored SIGPIPE would carry over through execve, while a caught one is reset by it, so
    // the default is set explicitly.
    standard.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &standard, nullptr);
    char *const *arguments = m_pointers.data();
    // The environment begins one past the null that ends the arguments, at index m_argumentCount +
    // 1.
    char *const *environment = m_pointers.data() + m_argumentCount + 1;
    ::execve(arguments[0], arguments, environment);
    // execve returns only when it fails; the error code goes to the starter before the process
    // exits with 127.
    sendReport(reportPipe, StartReport::ExecFailed, errno);
    ::_exit(127);
}

} // namespace ferry::detail
