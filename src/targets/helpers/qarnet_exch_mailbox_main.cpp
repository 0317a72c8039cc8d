// QarnetExchMailbox: lists the mailboxes of a domain; the parameter text comes
// on standard input (targets/protocol/mailbox_directory.h).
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
    QString error = answer.error;
    if (!answer.ok() || !ferry::writeUtf16File(answer.path, result.line + QStringLiteral("\r\n"),
                                               ferry::WriteMode::Truncate, &error))
        return FinishHelper(program, HelperExit{3, error}, result.leftOut);
    return FinishHelper(program, result.exit, result.leftOut);
}
