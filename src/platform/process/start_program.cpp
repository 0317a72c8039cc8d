#include "platform/process/start_program.h"

#include "platform/process/starter_link.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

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

StartResult startDetached(QProcess &process, const QString &program, const QStringList &arguments)
{
    StartResult result;
    result.error = programProblem(program);
    if (!result.error.isEmpty())
        return result;
    process.setProgram(program);
    process.setArguments(arguments);
    result.ok = process.startDetached(&result.pid);
    if (!result.ok)
        result.error = QStringLiteral("Cannot start \"%1\": %2").arg(program, process.errorString());
    return result;
}

} // namespace

std::unique_lock<std::mutex> holdProgramStarts()
{
    static std::mutex starts;
    return std::unique_lock<std::mutex>(starts);
}

StartResult startProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    const std::unique_lock<std::mutex> held = holdProgramStarts();
    return startDetached(process, program, arguments);
}

StartResult startProgram(const QString &program, const QStringList &arguments, StarterLink &link)
{
    StartResult result;
    const int end = link.startedEnd();
    // Inheritable for this start only: no other start of this process runs meanwhile.
    const std::unique_lock<std::mutex> held = holdProgramStarts();
    if (end < 0 || ::fcntl(end, F_SETFD, 0) != 0) {
        result.error = QStringLiteral("Cannot start \"%1\": its link cannot be handed over: %2")
                           .arg(program, QString::fromLocal8Bit(std::strerror(end < 0 ? EBADF : errno)));
        link.handedOver();
        return result;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kStarterLinkVariable), QString::number(end));
    QProcess process;
    process.setProcessEnvironment(environment);
    result = startDetached(process, program, arguments);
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
    {
        const std::unique_lock<std::mutex> held = holdProgramStarts();
        process.start(program, arguments);
        if (!process.waitForStarted(-1)) {
            result.error = QStringLiteral("Cannot start \"%1\": %2").arg(program, process.errorString());
            return result;
        }
    }
    result.started = true;
    process.waitForFinished(-1);
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    return result;
}

} // namespace ferry
