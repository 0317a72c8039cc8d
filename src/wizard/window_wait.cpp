/*
 * Runs long work while a window is disabled under a wait cursor and the event loop keeps turning.
 * The work runs either on a worker thread or in short timed turns on the calling thread.
 */
#include "wizard/window_wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace ferry::wizard {

void RunWhileWindowWaits(QWidget &window, const std::function<void()> &work)
{
    QThread *thread = QThread::create(work);
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    window.setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    thread->start();
    // The loop quits when the thread finishes; wait() then makes sure the thread has fully ended
    // before it is deleted.
    loop.exec();
    thread->wait();
    delete thread;
    QApplication::restoreOverrideCursor();
    window.setEnabled(true);
}

void RunInTurnsWhileWindowWaits(QWidget &window, const std::function<bool()> &step)
{
    // A turn this long leaves the window answering as if it were idle.
    constexpr qint64 kTurnMs = 20;
    QEventLoop loop;
    QTimer turns;
    turns.setSingleShot(true);
    QObject::connect(&turns, &QTimer::timeout, &loop, [&] {
        QElapsedTimer turn;
        turn.start();
        bool more = true;
        // Each turn runs step at least once and stops when it returns false or after 20 ms. A
        // zero-interval timer then queues the next turn behind pending events.
        while ((more = step()) && turn.elapsed() < kTurnMs) {
        }
        if (more)
            turns.start(0);
        else
            loop.quit();
    });
    window.setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    turns.start(0);
    loop.exec();
    QApplication::restoreOverrideCursor();
    window.setEnabled(true);
}

} // namespace ferry::wizard
