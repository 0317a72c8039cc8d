/*
 * Runs the directory-listing helper once, passing the argument string as its input bytes, and
 * turns the answer into a reply.
 */
#include "targets/dir_list_client.h"

#include "targets/protocol/dir_list_protocol.h"
#include "targets/protocol/helper_files.h"

DirListReply AskDirList(const HelperSetup &setup, const QString &server, const QString &user,
                        const QString &password, const QString &command, const std::atomic<bool> *cancel)
{
    const HelperAnswer answer = RunHelperForAnswer(
        setup, HelperRun{kDirListProgramName, {}, BuildDirListArguments(server, user, password, command).toUtf8()},
        DirListAnswerPath(), cancel);
    // The lines are filled only when the helper succeeded, so Failed and Cancelled replies carry
    // only the outcome and the error.
    DirListReply reply{answer.outcome, answer.error, {}};
    if (answer.outcome == HelperOutcome::Succeeded)
        reply.lines = AnswerFileLines(answer.bytes);
    return reply;
}
