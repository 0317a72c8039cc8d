#include "targets/helper_run.h"

#include "platform/folders/work_file.h"
#include "platform/folders/program_folder.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

namespace {

// How often a waiting worker looks at its cancel flag.
constexpr int kCancelCheckMilliseconds = 50;
// The end of a helper's standard error that is kept: enough for its reason.
constexpr qsizetype kKeptErrorBytes = 4096;
constexpr qsizetype kMaxReasonLength = 500;

QString missingProgramProblem(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("the program is missing (%1)").arg(path);
    if (!info.isFile() || !info.isExecutable())
        return QStringLiteral("%1 is not an executable program file").arg(path);
    return QString();
}

HelperRunResult failure(const QString &programName, const QString &reason)
{
    return HelperRunResult{HelperOutcome::Failed,
                           QStringLiteral("The helper program \"%1\" %2.").arg(programName, reason)};
}

void killAndReap(QProcess &process)
{
    process.kill();
    process.waitForFinished(-1);
}

// Takes what the helper wrote to standard error so far: it goes on to this
// program's standard error, and its end is kept for the reason of a failure.
void takeStandardError(QProcess &process, QByteArray &kept)
{
    const QByteArray bytes = process.readAllStandardError();
    if (bytes.isEmpty())
        return;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    kept += bytes;
    if (kept.size() > kKeptErrorBytes)
        kept = kept.right(kKeptErrorBytes);
}

// The helper's reason for its failure: the last line it wrote to standard
// error, without the "Program: " in front of it; "" when it wrote none.
QString failureReason(const QString &programName, const QByteArray &standardError)
{
    const QList<QByteArray> lines = standardError.trimmed().split('\n');
    QString reason = QString::fromUtf8(lines.last()).trimmed();
    const QString prefix = programName + QStringLiteral(": ");
    if (reason.startsWith(prefix))
        reason = reason.mid(prefix.size());
    // The message that carries the reason ends in a full stop of its own.
    while (reason.endsWith(u'.'))
        reason.chop(1);
    return reason.left(kMaxReasonLength);
}

} // namespace

HelperSetup::HelperSetup() : programFolder(ferry::programFolder()) {}

HelperRunResult RunHelper(const HelperSetup &setup, const HelperRun &run, const std::atomic<bool> *cancel)
{
    const QString path = setup.programFolder + run.programName;
    const QString problem = missingProgramProblem(path);
    if (!problem.isEmpty())
        return failure(run.programName, QStringLiteral("could not be started: ") + problem);

    QProcess process;
    process.setProgram(path);
    process.setArguments(run.arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    if (!process.waitForStarted(-1))
        return failure(run.programName, QStringLiteral("could not be started: ") + process.errorString());
    process.write(run.input);
    process.closeWriteChannel();

    const QDeadlineTimer deadline(setup.timeLimit);
    QByteArray standardError;
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(kCancelCheckMilliseconds)) {
        takeStandardError(process, standardError);
        if (cancel && cancel->load()) {
            killAndReap(process);
            return HelperRunResult{HelperOutcome::Cancelled, QString()};
        }
        if (deadline.hasExpired()) {
            killAndReap(process);
            return failure(run.programName, QStringLiteral("did not finish in time and was stopped"));
        }
    }
    takeStandardError(process, standardError);
    if (process.exitStatus() == QProcess::CrashExit)
        return failure(run.programName, QStringLiteral("ended abnormally"));
    if (process.exitCode() != 0) {
        const QString reason = failureReason(run.programName, standardError);
        return failure(run.programName, QStringLiteral("ended with the error code %1").arg(process.exitCode())
                                            + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
    }
    return HelperRunResult{HelperOutcome::Succeeded, QString()};
}

HelperAnswer RunHelperForAnswer(const HelperSetup &setup, const HelperRun &run, const HelperFilePath &answerFile,
                                const std::atomic<bool> *cancel)
{
    HelperAnswer answer;
    if (!answerFile.ok()) {
        answer.error = answerFile.error;
        return answer;
    }
    if (!RemoveHelperFile(answerFile.path, &answer.error))
        return answer;
    const HelperRunResult result = RunHelper(setup, run, cancel);
    answer.outcome = result.outcome;
    answer.error = result.error;
    if (result.outcome != HelperOutcome::Succeeded)
        return answer;
    // The answer is read as a work file: another process may have put a FIFO,
    // a device or a link under its name meanwhile.
    ferry::WorkFileError error;
    const std::optional<QByteArray> bytes = ferry::readWorkFile(answerFile.path, &error);
    if (!bytes) {
        answer.outcome = HelperOutcome::Failed;
        answer.error = error.missing ? HelperLeftNoAnswerText(run.programName)
                                     : HelperAnswerRefusedText(run.programName, error.reason);
        return answer;
    }
    answer.bytes = *bytes;
    return answer;
}

QString HelperLeftNoAnswerText(const QString &programName)
{
    return QStringLiteral("The helper program \"%1\" left no answer.").arg(programName);
}

QString HelperAnswerRefusedText(const QString &programName, const QString &reason)
{
    return QStringLiteral("The answer of the helper program \"%1\" cannot be read: %2.").arg(programName, reason);
}

QString HelperAnswerUnreadableText(const QString &programName)
{
    return QStringLiteral("The answer of the helper program \"%1\" cannot be read.").arg(programName);
}
