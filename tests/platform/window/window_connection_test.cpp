/*
 * Tests WindowConnection, which connects once to the window with a given title and sends every
 * later message over that one socket. A WindowThread runs the receiving window on its own thread.
 * A RecordingHandler records what the window gets and answers through its answer function. The
 * connection outlives the socket file, and it carries replies that the receiver sends back to the
 * sender's window while a message is still open. It stops once the window has gone.
 */
#include "platform/folders/user_folders.h"
#include "platform/window/window_connection.h"
#include "platform/window/window_endpoint.h"
#include "platform/window/window_names.h"

#include "window_test_support.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace ferry::window;
using ferrytest::window::RecordingHandler;
using ferrytest::window::WindowThread;
using Message = RecordingHandler::Message;
using Outcome = WindowConnection::Outcome;

namespace {

// The socket file under the runtime folder that findWindow and WindowConnection::open look for
// with this title.
QString socketPath(const QString &title)
{
    return detail::windowSocketPath(ferry::runtimeFolder().path, detail::windowIdForTitle(title));
}

} // namespace

TEST(WindowConnection, EveryMessageGoesOverTheOneConnectionMadeAtTheStart)
{
    RecordingHandler engine;
    engine.answer = [](const Message &m) { return qint64(m.dwData) * 2; };
    const QString title = QStringLiteral("<GUID>{kept}");
    WindowThread thread(engine, title);
    ASSERT_TRUE(thread.openWindow());
    const std::unique_ptr<WindowConnection> connection = WindowConnection::open(title);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->window(), thread.ref());
    EXPECT_EQ(connection->title(), title);

    // Without its socket file the window can be found and connected to no more:
    // only the connection made already reaches it.
    ASSERT_TRUE(QFile::remove(socketPath(title)));
    EXPECT_FALSE(findWindow(title));
    for (quint64 i = 1; i <= 200; ++i) {
        const WindowConnection::Result result = connection->sendCopyData(nullptr, i, QByteArray("x"));
        ASSERT_EQ(result.outcome, Outcome::Answered) << i;
        // Each answer belongs to its own message: the handler doubles dwData, so message 200 is
        // answered with 400.
        ASSERT_EQ(result.value, 2 * i);
    }
    EXPECT_EQ(engine.messages().size(), 200u);
    EXPECT_TRUE(connection->isUsable());
    EXPECT_EQ(connection->sendClose().outcome, Outcome::Answered);
    EXPECT_EQ(engine.closes(), 1);
}

TEST(WindowConnection, RepliesDuringAMessageReachTheSendersWindow)
{
    RecordingHandler mainFrame;
    mainFrame.answer = [](const Message &m) { return qint64(m.dwData) + 1; };
    QString error;
    // An untitled window stands in as the sender; it cannot be found by title, but its ref reaches
    // it.
    const std::unique_ptr<WindowEndpoint> frameWindow = WindowEndpoint::open(mainFrame, QString(), &error);
    ASSERT_TRUE(frameWindow) << error.toStdString();
    RecordingHandler engine;
    std::vector<qint64> replies;
    engine.answer = [&replies](const Message &m) {
        // While handling a message, the engine sends to m.sender, which is frameWindow, and that
        // window answers 1131 + 1. This nested send must finish before the engine's own answer of
        // 1 gets back.
        replies.push_back(sendCopyData(m.sender, nullptr, 1131, QByteArray("log")));
        return qint64(1);
    };
    WindowThread thread(engine, QStringLiteral("<GUID>{kept replies}"));
    ASSERT_TRUE(thread.openWindow());
    const std::unique_ptr<WindowConnection> connection = WindowConnection::open(QStringLiteral("<GUID>{kept replies}"));
    ASSERT_TRUE(connection);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(connection->sendCopyData(frameWindow.get(), 1125, "Inbox\\").value, 1u);
    EXPECT_EQ(replies, (std::vector<qint64> { 1132, 1132, 1132 }));
    EXPECT_EQ(mainFrame.events(), (std::vector<std::string> { "copydata 1131", "copydata 1131", "copydata 1131" }));
}

TEST(WindowConnection, AWindowThatClosedTheConnectionGetsNothingAndOneOpenedAgainIsReachedAnew)
{
    const QString title = QStringLiteral("<GUID>{opened again}");
    RecordingHandler first;
    std::unique_ptr<WindowConnection> connection;
    {
        WindowThread thread(first, title);
        ASSERT_TRUE(thread.openWindow());
        connection = WindowConnection::open(title);
        ASSERT_TRUE(connection);
        EXPECT_EQ(connection->sendCopyData(nullptr, 1, "a").outcome, Outcome::Answered);
    }
    // The window has closed: the next message is not sent at all, so it can be
    // sent again over a new connection.
    EXPECT_EQ(connection->sendCopyData(nullptr, 2, "b").outcome, Outcome::Unsent);
    EXPECT_FALSE(connection->isUsable());
    EXPECT_EQ(connection->sendCopyData(nullptr, 3, "c").outcome, Outcome::Failed);
    // With the window closed, its title no longer opens a connection.
    EXPECT_FALSE(WindowConnection::open(title));

    RecordingHandler second;
    WindowThread thread(second, title);
    ASSERT_TRUE(thread.openWindow());
    connection = WindowConnection::open(title);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->sendCopyData(nullptr, 2, "b").value, 1u);
    // The first window saw only message 1, and the second only the resent message 2.
    ASSERT_EQ(first.messages().size(), 1u);
    ASSERT_EQ(second.messages().size(), 1u);
    EXPECT_EQ(second.messages()[0].dwData, 2u);
}
