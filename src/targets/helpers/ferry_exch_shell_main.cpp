// FerryExchShell: lists the mailboxes of the Office 365 tenant. Its one
// argument names the request file, which the answer replaces
// (targets/protocol/exch_shell_protocol.h).
#include "platform/folders/work_file.h"
#include "platform/text/text_mode_file.h"
#include "targets/helpers/helper_io.h"
#include "targets/protocol/exch_shell_protocol.h"
#include "targets/protocol/helper_files.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    const char *program = "FerryExchShell";
    KeepOutOfCoreDumps(program);
    QCoreApplication application(argc, argv);
    const std::optional<QString> fileName =
        argc == 2 ? ExchShellFileFromCommandLine(QString::fromLocal8Bit(argv[1])) : std::nullopt;
    if (!fileName)
        return FinishHelper(program, HelperExit{2, QStringLiteral("The command line names no request file.")});
    const HelperFilePath file = ExchShellFilePath(*fileName);
    if (!file.ok())
        return FinishHelper(program, HelperExit{2, file.error});
    // A work file: a FIFO, a link or a file past the request's bound under its
    // name is refused at once.
    ferry::WorkFileError error;
    const std::optional<QByteArray> request = ferry::readWorkFile(file.path, &error, kExchShellRequestSizeLimit);
    if (!request)
        return FinishHelper(program, HelperExit{2, QStringLiteral("The request file cannot be read: %1.").arg(error.reason)});
    const auto directory = LoadDirectory(program);
    if (!directory)
        return 3;
    const ExchShellResult result = AnswerExchShell(*directory, *request);
    if (result.exit.code != 0)
        return FinishHelper(program, result.exit);
    QString writeError;
    if (!WritePrivateFile(file.path, ferry::toTextModeOneBytePerChar(result.answer), &writeError))
        return FinishHelper(program, HelperExit{3, writeError});
    return FinishHelper(program, result.exit, result.leftOut);
}
