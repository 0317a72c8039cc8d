#pragma once

// Hands work to the thread that owns a widget. Workers never touch widgets: every
// change they make to the window goes through one of these, which runs it on the
// user-interface thread (at once when the caller is that thread, queued otherwise).
// A change queued for a widget that is gone by then is dropped with it.

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <utility>

namespace ferry::wizard {

template <typename F>
void RunOnUiThread(QObject *receiver, F &&change)
{
    if (!receiver)
        return;
    if (QThread::currentThread() == receiver->thread())
        std::forward<F>(change)();
    else
        QMetaObject::invokeMethod(receiver, std::forward<F>(change), Qt::QueuedConnection);
}

} // namespace ferry::wizard
