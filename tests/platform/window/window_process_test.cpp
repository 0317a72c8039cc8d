#include "platform/window/window_connection.h"
#include "platform/window/window_endpoint.h"
#include "platform/window/window_messages.h"
#include "platform/window/window_owner_watch.h"

#include "window_test_support.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ferry::window;
using ferrytest::window::RecordingHandler;
using Message = RecordingHandler::Message;

namespace {

// The other program: the window_test_peer helper built beside this test.
class Peer
{
public:
    explicit Peer(const QString &title)
    {
        m_process.setProgram(QStringLiteral(WINDOW_TEST_PEER));
        m_process.setArguments({ title });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }

    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Waits (by events, not by time) for the next line the peer prints.
    QByteArray nextLine()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(20000))
                return QByteArray();
        }
        return m_process.readLine().trimmed();
    }

    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};

} // namespace

TEST(WindowProcesses, CommandRepliesAndCloseCrossToAnotherProgram)
{
    const QString title = QStringLiteral("<GUID>{6B29FC40-CA47-1067-B31D-00DD010662DA}");
    Peer peer(title);
    ASSERT_EQ(peer.nextLine(), QByteArray("ready"));

    RecordingHandler mainFrame;
    mainFrame.answer = [](const Message &) { return qint64(1); };
    QString error;
    const auto frameWindow = WindowEndpoint::open(mainFrame, QString(), &error);
    ASSERT_TRUE(frameWindow) << error.toStdString();

    const std::optional<WindowRef> engine = findWindowWithRetries(title);
    ASSERT_TRUE(engine);
    const QByteArray record = QByteArray("P\0S\0", 4) + QByteArray(7572, '\0');
    EXPECT_EQ(sendCopyData(*engine, frameWindow.get(), 1124, record), 7576);
    mainFrame.note("result");

    EXPECT_EQ(mainFrame.events(), (std::vector<std::string> { "copydata 1131", "copydata 1129", "result" }));
    const std::vector<Message> replies = mainFrame.messages();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].data, record);
    EXPECT_EQ(replies[0].sender, *engine);

    EXPECT_TRUE(sendClose(*engine));
    ASSERT_TRUE(peer.process().waitForFinished(20000));
    EXPECT_EQ(peer.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(peer.process().exitCode(), 0);
    EXPECT_FALSE(findWindow(title));
}

TEST(WindowProcesses, APeerKilledWhileHandlingGivesZeroAndLeavesNoWindow)
{
    const QString title = QStringLiteral("<GUID>{killed}");
    Peer peer(title);
    ASSERT_EQ(peer.nextLine(), QByteArray("ready"));
    const std::optional<WindowRef> engine = findWindow(title);
    ASSERT_TRUE(engine);

    std::atomic<qint64> result { -1 };
    std::thread sender([&] { result = sendCopyData(*engine, nullptr, 2, "item"); });
    EXPECT_EQ(peer.nextLine(), QByteArray("handling"));
    peer.process().kill();
    peer.process().waitForFinished();
    sender.join();

    EXPECT_EQ(result.load(), 0);
    // Its socket file is still there, but nobody listens any more.
    EXPECT_FALSE(findWindow(title));
    EXPECT_EQ(sendCopyData(*engine, nullptr, 1124, "x"), 0);
}

TEST(WindowProcesses, TheEndOfAWindowsProgramIsNoticedAsAnEvent)
{
    const QString title = QStringLiteral("<GUID>{watched}");
    Peer peer(title);
    ASSERT_EQ(peer.nextLine(), QByteArray("ready"));
    const std::optional<WindowRef> window = findWindow(title);
    ASSERT_TRUE(window);

    QEventLoop loop;
    int ended = 0;
    QString error;
    const auto watch = WindowOwnerWatch::watch(*window, [&] { ++ended; loop.quit(); }, &error);
    ASSERT_TRUE(watch) << error.toStdString();
    // The watch does not disturb the window: it still takes messages.
    EXPECT_EQ(sendCopyData(*window, nullptr, 1124, "xy"), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, 0);

    peer.process().kill();
    ASSERT_TRUE(peer.process().waitForFinished());
    QTimer::singleShot(20000, &loop, [&] { loop.exit(1); });  // a guard, not a wait
    EXPECT_EQ(loop.exec(), 0);
    EXPECT_EQ(ended, 1);

    // A window whose program has ended is reported at once; a null one is refused.
    QEventLoop again;
    bool endedAgain = false;
    const auto late = WindowOwnerWatch::watch(*window, [&] { endedAgain = true; again.quit(); }, &error);
    ASSERT_TRUE(late);
    QTimer::singleShot(20000, &again, [&] { again.exit(1); });
    EXPECT_EQ(again.exec(), 0);
    EXPECT_TRUE(endedAgain);
    EXPECT_FALSE(WindowOwnerWatch::watch(WindowRef(), [] {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(WindowProcesses, AKeptConnectionToAPeerKilledWhileHandlingGivesAFailureNotAnUnsentMessage)
{
    const QString title = QStringLiteral("<GUID>{killed, kept}");
    Peer peer(title);
    ASSERT_EQ(peer.nextLine(), QByteArray("ready"));
    const std::unique_ptr<WindowConnection> connection = WindowConnection::open(title);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->sendCopyData(nullptr, 1124, "job").value, 3u);

    // The message reached the peer, which may have acted on it: it must not be
    // taken for one that can be sent again.
    WindowConnection::Result result;
    std::thread sender([&] { result = connection->sendCopyData(nullptr, 2, "item"); });
    EXPECT_EQ(peer.nextLine(), QByteArray("handling"));
    peer.process().kill();
    peer.process().waitForFinished();
    sender.join();
    EXPECT_EQ(result.outcome, WindowConnection::Outcome::Failed);
    EXPECT_FALSE(connection->isUsable());
}
