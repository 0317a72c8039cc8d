/*
 * Keeps the one service of the process behind a mutex, created on first use from what the running
 * application can show. Every box goes through show, which fills in the caption before the service
 * sees the request.
 */
#include "platform/msgbox/message_box.h"

#include "platform/msgbox/headless_message_box.h"
#include "platform/msgbox/qt_message_box.h"

#include <QApplication>
#include <QMutex>

namespace ferry {

namespace {

QMutex g_mutex;
std::shared_ptr<MessageBoxService> g_service;

std::shared_ptr<MessageBoxService> defaultService()
{
    // qobject_cast gives null with no application or with a core or GUI application that is not a
    // QApplication. Those cases go headless, and the platform name is read only for a widget
    // application.
    const bool widgets = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    const QString platform = widgets ? QGuiApplication::platformName() : QString();
    if (widgets && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        return std::make_shared<QtMessageBoxService>();
    return std::make_shared<HeadlessMessageBoxService>();
}

} // namespace

MessageAnswer MessageBoxService::show(MessageBoxRequest request)
{
    // Filling the caption here, before present, means each service shows or records the filled-in
    // caption.
    if (request.caption.isEmpty())
        request.caption = kDefaultMessageBoxCaption;
    return present(request);
}

std::shared_ptr<MessageBoxService> MessageBoxService::instance()
{
    QMutexLocker lock(&g_mutex);
    if (!g_service)
        g_service = defaultService();
    // The caller gets its own reference, so a later setInstance never destroys a service while a
    // box is still on it.
    return g_service;
}

void MessageBoxService::setInstance(std::shared_ptr<MessageBoxService> service)
{
    QMutexLocker lock(&g_mutex);
    // A nullptr empties it, so the next instance() makes the default service again.
    g_service = std::move(service);
}

MessageAnswer showMessageBox(const QString &text, MessageIcon icon, MessageButtons buttons, const QString &caption)
{
    return MessageBoxService::instance()->show(MessageBoxRequest{text, caption, icon, buttons});
}

void showInformation(const QString &text)
{
    showMessageBox(text, MessageIcon::Information);
}

} // namespace ferry
