/*
 * Records each request under one mutex and answers from the front of the queue, falling back to
 * the default answer when the queue is empty.
 */
#include "platform/msgbox/scripted_message_box.h"

namespace ferry {

void ScriptedMessageBoxService::queueAnswer(MessageAnswer answer)
{
    QMutexLocker lock(&m_mutex);
    m_answers.append(answer);
}

void ScriptedMessageBoxService::setDefaultAnswer(MessageAnswer answer)
{
    QMutexLocker lock(&m_mutex);
    m_defaultAnswer = answer;
}

QList<MessageBoxRequest> ScriptedMessageBoxService::shown() const
{
    QMutexLocker lock(&m_mutex);
    return m_shown;
}

MessageAnswer ScriptedMessageBoxService::present(const MessageBoxRequest &request)
{
    QMutexLocker lock(&m_mutex);
    m_shown.append(request);
    // Two boxes in a row with one queued answer get that answer, then the default.
    return m_answers.isEmpty() ? m_defaultAnswer : m_answers.takeFirst();
}

} // namespace ferry
