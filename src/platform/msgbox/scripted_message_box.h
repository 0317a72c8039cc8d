#pragma once
// A message-box service for tests and unattended runs: it shows nothing,
// records every box it is asked to show, and answers each from a queue of
// prepared answers, or with the default answer (initially Ok) once the queue
// is empty. The answer is given as queued, whatever the box's buttons, so a
// script is in full control. Safe to use from several threads.

#include "platform/msgbox/message_box.h"

#include <QList>
#include <QMutex>

namespace ferry {

class ScriptedMessageBoxService : public MessageBoxService {
public:
    void queueAnswer(MessageAnswer answer);
    void setDefaultAnswer(MessageAnswer answer);
    // Every box asked for so far, in order, with the caption filled in.
    QList<MessageBoxRequest> shown() const;

protected:
    MessageAnswer present(const MessageBoxRequest &request) override;

private:
    mutable QMutex m_mutex;
    QList<MessageBoxRequest> m_shown;
    QList<MessageAnswer> m_answers;
    MessageAnswer m_defaultAnswer = MessageAnswer::Ok;
};

} // namespace ferry
