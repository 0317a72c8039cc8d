// FerryDirList: answers one question about the directory or the Outlook
// profiles; the argument string comes on standard input
// (targets/protocol/dir_list_protocol.h).
#include "platform/folders/replaced_work_file.h"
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
    if (!answer.ok())
        return FinishHelper(program, HelperExit{3, answer.error}, result.leftOut);
    QString text;
    for (const QString &line : result.lines)
        text += line + u'\n';
    // A new file renamed into place: what stands under the answer's name (a
    // link of a file elsewhere, a FIFO) is replaced, never written through.
    ferry::WorkFileError error;
    if (!ferry::replaceWorkFile(answer.path, ferry::toTextModeOneBytePerChar(text), &error))
        return FinishHelper(program, HelperExit{3, error.reason}, result.leftOut);
    return FinishHelper(program, result.exit, result.leftOut);
}
