/*
 * Tests QtMessageBoxService::show when it is called from a worker thread and when it is called
 * from the UI thread. BoxAnswerer polls on the UI thread's event loop for a visible modal
 * QMessageBox, copies what the box shows into SeenBox, and then clicks the chosen button. In the
 * worker test, a local QEventLoop keeps the UI thread serving events while the worker blocks
 * inside show. Each case checks how MessageButtons and MessageIcon map to Qt buttons and icons,
 * how the clicked button maps back to a MessageAnswer, that the text is plain, and that the
 * default caption is used.
 */
#include "platform/msgbox/qt_message_box.h"

#include "hang_limit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using ferry::MessageAnswer;
using ferry::MessageBoxRequest;
using ferry::MessageButtons;
using ferry::MessageIcon;

namespace {

// What the user saw in a box.
struct SeenBox {
    // Set only once a visible box has been seen, so it stays false if no box ever opened.
    bool found = false;
    // True when the timer callback, and so the box, runs on the application's thread.
    bool onUiThread = false;
    QString caption;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Watches for the next modal message box, notes what it shows and presses
// `press` on it. `beforePress` runs just before the press.
class BoxAnswerer {
public:
    BoxAnswerer(QMessageBox::StandardButton press, std::function<void()> beforePress = {})
    {
        // The poll runs every 2 ms until a box is found.
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this, press, beforePress] {
            // activeModalWidget is null before show opens the box, and it may also be some other
            // widget; in both cases the callback waits for the next tick.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Stopping the timer first means each answerer records and presses at most one box.
            m_timer.stop();
            seen = {true, QThread::currentThread() == qApp->thread(), box->windowTitle(), box->text(),
                    box->textFormat(), box->icon(), box->standardButtons()};
            // This runs while the box is still open, so it sees the state from before the answer.
            if (beforePress)
                beforePress();
            box->button(press)->click();
        });
        m_timer.start();
    }

    SeenBox seen;

private:
    QTimer m_timer;
};

} // namespace

TEST(QtMessageBox, WorkerWaitsWhileTheBoxIsShownOnTheUiThread)
{
    const struct {
        MessageButtons buttons;
        MessageIcon icon;
        QMessageBox::StandardButton press;
        MessageAnswer answer;
        QMessageBox::Icon qtIcon;
        QMessageBox::StandardButtons qtButtons;
    } cases[] = {
        {MessageButtons::YesNo, MessageIcon::Question, QMessageBox::Yes, MessageAnswer::Yes, QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No},
        {MessageButtons::YesNo, MessageIcon::Warning, QMessageBox::No, MessageAnswer::No, QMessageBox::Warning,
         QMessageBox::Yes | QMessageBox::No},
        {MessageButtons::Ok, MessageIcon::Information, QMessageBox::Ok, MessageAnswer::Ok, QMessageBox::Information,
         QMessageBox::Ok},
        {MessageButtons::Ok, MessageIcon::None, QMessageBox::Ok, MessageAnswer::Ok, QMessageBox::NoIcon, QMessageBox::Ok},
    };
    ferry::QtMessageBoxService service;
    for (const auto &c : cases) {
        // Written by the worker and read on the UI thread inside beforePress, so it must be
        // atomic.
        std::atomic<bool> answered = false;
        // Starts true, so the check below fails unless beforePress actually ran and saw the worker
        // still waiting.
        bool answeredBeforePress = true;
        MessageAnswer answer = MessageAnswer::Ok;
        // Plain text: markup and "<GUID>" must be shown as written.
        const MessageBoxRequest request{QStringLiteral("<b>Stop</b> the <GUID> engine?"), QString(), c.icon, c.buttons};

        BoxAnswerer answerer(c.press, [&] { answeredBeforePress = answered.load(); });
        QThread *worker = QThread::create([&] {
            answer = service.show(request);
            answered = true;
        });
        // The loop lets the answerer's timer and the box run on this thread while the worker
        // blocks. It quits when the worker finishes, or at the hang limit.
        QEventLoop loop;
        QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(ferrytest::kHangLimit, &loop, &QEventLoop::quit);
        worker->start();
        loop.exec();
        // If the loop quit at the hang limit, wait gives the worker up to kHangLimitMs more before
        // the test fails.
        ASSERT_TRUE(worker->wait(ferrytest::kHangLimitMs)) << "the worker never got its answer";
        // The thread from QThread::create has no parent, so it is deleted here once it has
        // finished.
        delete worker;

        ASSERT_TRUE(answerer.seen.found);
        EXPECT_TRUE(answerer.seen.onUiThread);
        EXPECT_FALSE(answeredBeforePress) << "the worker must wait for the answer";
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(answerer.seen.caption, QStringLiteral("Ferrymail"));
        EXPECT_EQ(answerer.seen.text, request.text);
        EXPECT_EQ(answerer.seen.format, Qt::PlainText);
        EXPECT_EQ(answerer.seen.icon, c.qtIcon);
        EXPECT_EQ(answerer.seen.buttons, c.qtButtons);
    }
}

// On the UI thread, show runs the box modally inside the call itself, and the answerer's timer
// fires from the box's own event loop.
TEST(QtMessageBox, ShownDirectlyWhenAskedOnTheUiThread)
{
    ferry::QtMessageBoxService service;
    BoxAnswerer answerer(QMessageBox::No);
    const MessageAnswer answer = service.show(
        {QStringLiteral("Another Instance of Ferrymail is running"), QStringLiteral("Caption"), MessageIcon::Question,
         MessageButtons::YesNo});
    EXPECT_EQ(answer, MessageAnswer::No);
    EXPECT_EQ(answerer.seen.caption, QStringLiteral("Caption"));
    EXPECT_EQ(answerer.seen.text, QStringLiteral("Another Instance of Ferrymail is running"));
}
