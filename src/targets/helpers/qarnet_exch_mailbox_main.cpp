// QarnetExchMailbox: lists the mailboxes of a domain; the parameter text comes
// on standard input (targets/protocol/mailbox_directory.h).
#include "platform/folders/replaced_work_file.h"
#include "platform/text/utf16_file.h"
#include "targets/helpers/helper_io.h"
#include "targets/protocol/helper_files.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    const char *program = "QarnetExchMailbox";
    KeepOutOfCoreDumps(program);
    QCoreApplication application(argc, argv);
    const auto directory = LoadDirectory(program);
    if (!directory)
        return 3;
    const MailboxListerResult result = AnswerMailboxLister(*directory, QString::fromUtf8(ReadStandardInput()));
    if (result.exit.code != 0)
        return FinishHelper(program, result.exit);
    const HelperFilePath answer = MailboxAnswerPath();
    if (!answer.ok())
        return FinishHelper(program, HelperExit{3, answer.error}, result.leftOut);
    // A new file renamed into place: what stands under the answer's name (a
    // link of a file elsewhere, a FIFO) is replaced, never written through.
    ferry::WorkFileError error;
    if (!ferry::replaceWorkFile(answer.path, ferry::toUtf16Le(result.line + QStringLiteral("\r\n")), &error))
        return FinishHelper(program, HelperExit{3, error.reason}, result.leftOut);
    return FinishHelper(program, result.exit, result.leftOut);
}
