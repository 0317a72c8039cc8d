#include "platform/process/start_program.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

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

} // namespace

StartResult startProgram(const QString &program, const QStringList &arguments)
{
    StartResult result;
    result.error = programProblem(program);
    if (!result.error.isEmpty())
        return result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    result.ok = process.startDetached(&result.pid);
    if (!result.ok)
        result.error = QStringLiteral("Cannot start \"%1\": %2").arg(program, process.errorString());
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
