/*
 * Sends the engine's replies as WM_COPYDATA to g_hReplyWnd, with a time limit and a descriptor
 * that can cancel the wait. A send that is given up is written to standard error and, once
 * SetReplyLog has set a log, to both logs. Each record helper fills an empty shared record, puts
 * its text in, and sends the record's bytes through SendEngineReplyData, which every other sender
 * calls.
 */
#include "engine/engine_replies.h"

#include "engine/log_manager.h"
#include "engine/termination_signals.h"
#include "platform/window/window_messages.h"
#include "shared/engine_messages.h"
#include "shared/engine_records.h"

#include <cstdio>

// While this is null, every reply is dropped and its send returns 0.
ferry::window::WindowRef g_hReplyWnd;

namespace {

CLogManager *g_replyLog = nullptr;

void tellGivenUp(const QString &text)
{
    std::fprintf(stderr, "Ferrypost: %s\n", qPrintable(text));
    std::fflush(stderr);
    // Standard error is flushed first, so the text is out even when no log has been set.
    if (g_replyLog)
        g_replyLog->WriteBothLogs(text);
}

} // namespace

void SetReplyLog(CLogManager *log)
{
    g_replyLog = log;
}

qint64 SendEngineReply(quint64 replyId)
{
    return SendEngineReplyData(replyId, QByteArray());
}

qint64 SendEngineReplyData(quint64 replyId, const QByteArray &data)
{
    using ferry::window::SendOutcome;
    if (g_hReplyWnd.isNull())
        return 0;
    const ferry::window::SendReport report = ferry::window::sendCopyDataWithin(
        g_hReplyWnd, nullptr, replyId, data, { kReplyTimeout, TerminationWakeDescriptor() });
    if (report.outcome == SendOutcome::TimedOut)
        tellGivenUp(QStringLiteral("Reply %1 was given up: the wizard did not take it within %2 seconds.")
                        .arg(replyId)
                        .arg(kReplyTimeout.count()));
    else if (report.outcome == SendOutcome::Cancelled)
        tellGivenUp(QStringLiteral("Reply %1 was given up: the engine is ending.").arg(replyId));
    return report.result;
}

qint64 SendEngineReason(const QString &reason)
{
    auto reply = shared::emptyRecord<shared::ReasonReply>();
    reply.reason.assignFitted(reason);
    return SendEngineReplyData(shared::EngineMsgReason, shared::recordBytes(reply));
}

qint64 SendPstFileOpened(const QString &path)
{
    auto reply = shared::emptyRecord<shared::PstFileReply>();
    // A path too long for its slot is not cut: nothing is sent and 0 is returned.
    if (!reply.path.assign(path))
        return 0;
    return SendEngineReplyData(shared::EngineMsgPstFile, shared::recordBytes(reply));
}

qint64 SendJobFailed(const QString &reason, bool targetRefused)
{
    auto reply = shared::emptyRecord<shared::JobFailedReply>();
    reply.reason.assignFitted(reason);
    reply.targetRefused = targetRefused ? 1 : 0;
    return SendEngineReplyData(shared::EngineMsgLoginFailed, shared::recordBytes(reply));
}
