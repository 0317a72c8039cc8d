#include "engine/engine_replies.h"

#include "platform/window/window_messages.h"
#include "shared/engine_messages.h"
#include "shared/engine_records.h"

ferry::window::WindowRef g_hReplyWnd;

qint64 SendEngineReply(quint64 replyId)
{
    return SendEngineReplyData(replyId, QByteArray());
}

qint64 SendEngineReplyData(quint64 replyId, const QByteArray &data)
{
    if (g_hReplyWnd.isNull())
        return 0;
    return ferry::window::sendCopyData(g_hReplyWnd, nullptr, replyId, data);
}

qint64 SendEngineReason(const QString &reason)
{
    auto reply = shared::emptyRecord<shared::ReasonReply>();
    reply.reason.assignFitted(reason);
    return SendEngineReplyData(shared::EngineMsgReason, shared::recordBytes(reply));
}

qint64 SendJobFailed(const QString &reason, bool targetRefused)
{
    auto reply = shared::emptyRecord<shared::JobFailedReply>();
    reply.reason.assignFitted(reason);
    reply.targetRefused = targetRefused ? 1 : 0;
    return SendEngineReplyData(shared::EngineMsgLoginFailed, shared::recordBytes(reply));
}
