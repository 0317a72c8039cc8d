#pragma once

// Helpers of the control tests: waiting for the event loop to deliver what a
// worker queued, and reading painted pixels.

#include "hang_limit.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *os) { *os << '[' << list.join(u'|').toStdString() << ']'; }

namespace controlstest {

// Runs the event loop until the condition holds; false when it still does not
// after timeoutMs (a limit for a broken build, never a pace).
inline bool WaitFor(const std::function<bool()> &condition, int timeoutMs = ferrytest::kHangLimitMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Runs work on a thread of its own and waits until it has ended; what it queued
// for this thread is still to be delivered (WaitFor, processEvents).
inline void RunOnWorker(const std::function<void()> &work)
{
    QThread *thread = QThread::create(work);
    thread->start();
    thread->wait();
    delete thread;
}

// Shows the window and waits until it is active, so that focus and pointer
// events reach it.
inline bool ShowActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window, ferrytest::kHangLimitMs);
}

inline void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

// A picture of one colour, as the bytes of an image file of that format.
inline QByteArray ImageFileBytes(const char *format, QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QImage Painted(QWidget &widget)
{
    return widget.grab().toImage();
}

inline QColor PixelAt(QWidget &widget, int x, int y)
{
    return Painted(widget).pixelColor(x, y);
}

} // namespace controlstest
