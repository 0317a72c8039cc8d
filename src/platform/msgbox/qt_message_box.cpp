/*
 * Shows each box as a QMessageBox on the application's own thread and maps the button pressed back
 * to a MessageAnswer. A call from another thread is handed to that thread and blocks until the box
 * closes. With no widget application, the box goes to the headless service.
 */
#include "platform/msgbox/qt_message_box.h"

#include "platform/msgbox/headless_message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace ferry {

namespace {

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    // MessageIcon::None falls through to QMessageBox::NoIcon.
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Runs on the user-interface thread.
MessageAnswer showHere(const MessageBoxRequest &request)
{
    const bool yesNo = request.buttons == MessageButtons::YesNo;
    QMessageBox box(qtIcon(request.icon), request.caption, request.text,
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, QApplication::activeWindow());
    // Without this, text that looks like markup could be shown as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(yesNo ? QMessageBox::Yes : QMessageBox::Ok);
    box.exec();
    if (!yesNo)
        return MessageAnswer::Ok;
    // Any end other than the Yes button, including no button clicked, counts as No.
    return box.clickedButton() == box.button(QMessageBox::Yes) ? MessageAnswer::Yes : MessageAnswer::No;
}

} // namespace

MessageAnswer QtMessageBoxService::present(const MessageBoxRequest &request)
{
    QApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return HeadlessMessageBoxService().show(request);
    // On the application thread itself, the box runs directly, because a blocking queued call to
    // its own thread would never return.
    if (QThread::currentThread() == app->thread())
        return showHere(request);
    MessageAnswer answer = MessageAnswer::Ok;
    // The lambda may hold references to locals because this thread waits until it has run.
    QMetaObject::invokeMethod(app, [&answer, &request] { answer = showHere(request); }, Qt::BlockingQueuedConnection);
    return answer;
}

} // namespace ferry
