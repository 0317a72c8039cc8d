// FerryDirList: answers one question about the directory or the Outlook
// profiles; the argument string comes on standard input
// (targets/protocol/dir_list_protocol.h).
#include "platform/text/one_byte_text.h"
#include "platform/text/text_mode_file.h"
#include "targets/helpers/helper_io.h"
#include "targets/protocol/helper_files.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    const char *program = "FerryDirList";
    KeepOutOfCoreDumps(program);
    QCoreApplication application(argc, argv);
    const auto directory = LoadDirectory(program);
    if (!directory)
        return 3;
    const DirListResult result = AnswerDirList(*directory, QString::fromUtf8(ReadStandardInput()));
    if (result.exit.code != 0)
        return FinishHelper(program, result.exit);
    const HelperFilePath answer = DirListAnswerPath();
    QString error = answer.error;
    QString text;
    for (const QString &line : result.lines)
        text += line + u'\n';
    if (!answer.ok() || !ferry::writeTextModeFile(answer.path, ferry::toOneBytePerChar(text).bytes,
                                                  ferry::WriteMode::Truncate, &error))
        return FinishHelper(program, HelperExit{3, error}, result.leftOut);
    return FinishHelper(program, result.exit, result.leftOut);
}
