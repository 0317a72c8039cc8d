/*
 * Runs the QarnetExchMailbox look-up and turns its answer into a mailbox list. closeMailboxCreator
 * clears the way, RunHelperForAnswer runs the helper and reads the answer file, and the answer's
 * first line is parsed into a CDirMailboxList.
 */
#include "targets/mailbox_lister_client.h"

#include "platform/window/window_messages.h"
#include "targets/protocol/helper_files.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {

// Asks the mailbox creator to close; false when its window is still there. A
// program that agrees takes its window down once its close handling has
// returned, so the window is given a few seconds to go.
bool closeMailboxCreator()
{
    const std::optional<ferry::window::WindowRef> creator = ferry::window::findWindow(kMailboxCreatorWindowTitle);
    if (!creator)
        return true;
    ferry::window::sendClose(*creator);
    // Polls every 50 ms for up to three seconds. A window that is still found after that counts as
    // a refusal.
    QDeadlineTimer deadline(std::chrono::seconds(3));
    while (ferry::window::findWindow(kMailboxCreatorWindowTitle)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

MailboxListerReply RunMailboxLister(const HelperSetup &setup, const QString &server, const QString &user,
                                    const QString &password, const std::atomic<bool> *cancel)
{
    MailboxListerReply reply;
    if (!closeMailboxCreator()) {
        reply.error = QStringLiteral("The mailbox creator program is still open. Please close it and try again.");
        return reply;
    }
    const HelperAnswer answer = RunHelperForAnswer(
        setup,
        HelperRun{kMailboxListerProgramName, {}, BuildMailboxListerParameters(server, user, password).toUtf8()},
        MailboxAnswerPath(), cancel);
    reply.outcome = answer.outcome;
    reply.error = answer.error;
    if (answer.outcome != HelperOutcome::Succeeded)
        return reply;

    // A helper that ran still counts as a failure until its line yields a mailbox, so the outcome
    // is set back to Failed here.
    reply.outcome = HelperOutcome::Failed;
    const QString line = MailboxAnswerFirstLine(answer.bytes);
    auto directory = std::make_unique<CDirMailboxList>();
    // A line with no records is taken as the helper's own reason; an empty line gets a sentence
    // naming the program instead.
    if (ParseMailboxAnswerLine(line, *directory) == 0) {
        const QString helperText = line.trimmed();
        reply.error = helperText.isEmpty()
            ? QStringLiteral("The helper program \"%1\" found no mailbox.").arg(kMailboxListerProgramName)
            : helperText;
        return reply;
    }
    reply.outcome = HelperOutcome::Succeeded;
    reply.directory = std::move(directory);
    return reply;
}
