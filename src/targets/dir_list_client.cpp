#include "targets/dir_list_client.h"

#include "targets/protocol/dir_list_protocol.h"
#include "targets/protocol/helper_files.h"

DirListReply AskDirList(const HelperSetup &setup, const QString &server, const QString &user,
                        const QString &password, const QString &command, const std::atomic<bool> *cancel)
{
    DirListReply reply;
    const HelperFilePath answer = DirListAnswerPath();
    if (!answer.ok()) {
        reply.error = answer.error;
        return reply;
    }
    if (!RemoveHelperFile(answer.path, &reply.error))
        return reply;
    const HelperRunResult run = RunHelper(
        setup, HelperRun{kDirListProgramName, {}, BuildDirListArguments(server, user, password, command).toUtf8()},
        cancel);
    reply.outcome = run.outcome;
    reply.error = run.error;
    if (run.outcome != HelperOutcome::Succeeded)
        return reply;
    const std::optional<QByteArray> bytes = ReadHelperFile(answer.path);
    if (!bytes) {
        reply.outcome = HelperOutcome::Failed;
        reply.error = HelperLeftNoAnswerText(kDirListProgramName);
        return reply;
    }
    reply.lines = AnswerFileLines(*bytes);
    return reply;
}
