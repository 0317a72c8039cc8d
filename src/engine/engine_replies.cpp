#include "engine/engine_replies.h"

#include "platform/window/window_messages.h"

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
