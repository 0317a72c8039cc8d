#pragma once

// Carrying a call from any thread to the thread that owns a widget.
//
// Workers fill the controls (the folder listing, the item listing, the saving run)
// while the user-interface thread paints them. Every change a worker asks for is
// carried out on the widget's own thread: on that thread the call runs at once; from
// any other thread it is queued and the caller goes on without waiting, so a worker
// can never block on a user-interface thread that is waiting for it. Queued calls
// run in the order they were made; a call queued for a widget that is destroyed
// before it runs is dropped.

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <utility>

namespace ferry::controls {

template <typename Call>
void RunOnOwnerThread(QObject *owner, Call &&call)
{
    if (QThread::currentThread() == owner->thread())
        call();
    else
        QMetaObject::invokeMethod(owner, std::forward<Call>(call), Qt::QueuedConnection);
}

// The same for a call whose result the caller needs: from another thread the
// caller waits until the owner's thread has run it. When the owner's thread
// waits for such a caller, that wait must run the calls posted to the owner
// meanwhile (QCoreApplication::sendPostedEvents with QEvent::MetaCall), or
// each thread waits for the other: the folder page's wait for its preview
// worker does so for the large-preview question.
template <typename Call>
auto CallOnOwnerThread(QObject *owner, Call &&call) -> decltype(call())
{
    if (QThread::currentThread() == owner->thread())
        return call();
    decltype(call()) result{};
    QMetaObject::invokeMethod(
        owner, [&result, &call] { result = call(); }, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace ferry::controls
