#include "platform/folders/user_folders.h"
#include "platform/window/frame.h"
#include "platform/window/socket_io.h"
#include "platform/window/window_connection.h"
#include "platform/window/window_endpoint.h"
#include "platform/window/window_messages.h"
#include "platform/window/window_names.h"
#include "platform/window/window_owner_watch.h"

#include "window_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace ferry::window;
using ferrytest::window::RecordingHandler;
using Message = RecordingHandler::Message;

namespace {

// The other program: the window_test_peer helper built beside this test.
class Peer
{
public:
    // childSetup runs in the child before the peer program starts.
    explicit Peer(const QString &title, const std::function<void()> &childSetup = {})
    {
        m_process.setProgram(QStringLiteral(WINDOW_TEST_PEER));
        m_process.setArguments({ title });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (childSetup)
            m_process.setChildProcessModifier(childSetup);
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

// Raises this process's soft limit on open files for its lifetime, as far as
// the hard limit allows.
class OpenFilesLimit
{
public:
    explicit OpenFilesLimit(rlim_t wanted)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_before);
        rlimit raised = m_before;
        raised.rlim_cur = std::min(wanted, m_before.rlim_max);
        m_raised = ::setrlimit(RLIMIT_NOFILE, &raised) == 0 ? raised.rlim_cur : m_before.rlim_cur;
    }
    ~OpenFilesLimit() { ::setrlimit(RLIMIT_NOFILE, &m_before); }

    rlim_t value() const { return m_raised; }

private:
    rlimit m_before {};
    rlim_t m_raised = 0;
};

// The bytes of a WM_COPYDATA header with a sender id of idSize bytes that
// announces size bytes of data.
QByteArray copyDataHeader(quint8 idSize, quint32 size)
{
    QByteArray bytes(20, '\0');
    qToLittleEndian<quint32>(0x314d5746, bytes.data());
    bytes[4] = char(1);
    bytes[5] = char(idSize);
    qToLittleEndian<quint64>(1124, bytes.data() + 8);
    qToLittleEndian<quint32>(size, bytes.data() + 16);
    return bytes;
}

// The bytes written on a Unix socket that its reader has not taken yet.
int unreadBytes(int fd)
{
    int bytes = 0;
    return ::ioctl(fd, SIOCOUTQ, &bytes) == 0 ? bytes : -1;
}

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

TEST(WindowProcesses, MessagesLeftAtTheirHeaderTakeOnlyTheirBytesUnderAnAddressLimit)
{
    // Each sender announces the largest message and sends only its header and
    // sender id: were the whole announced size taken at the header, 2,000 of
    // them would need 32 GiB.
    static constexpr int kSenders = 2000;
    static constexpr rlim_t kOpenFiles = kSenders + 256;
    const OpenFilesLimit ownFiles(kOpenFiles);
    if (ownFiles.value() < kOpenFiles)
        GTEST_SKIP() << "the hard limit on open files (" << ownFiles.value() << ") is below " << kOpenFiles;
    const QString title = QStringLiteral("<GUID>{header flood}");
    Peer peer(title, [] {
        // 4 GiB of address space, and files for every sender.
        const rlimit address { rlim_t(4) << 30, rlim_t(4) << 30 };
        ::setrlimit(RLIMIT_AS, &address);
        rlimit files {};
        ::getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = std::min(kOpenFiles, files.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &files);
    });
    ASSERT_EQ(peer.nextLine(), QByteArray("ready"));
    const std::optional<WindowRef> window = findWindow(title);
    ASSERT_TRUE(window);

    const QByteArray headerOnly = copyDataHeader(33, detail::kMaxCopyDataSize) + QByteArray(33, 'a');
    std::vector<ferry::FileDescriptor> senders;
    for (int i = 0; i < kSenders; ++i) {
        int error = 0;
        senders.push_back(detail::connectToSocket(detail::windowSocketPath(ferry::runtimeFolder().path, window->id()), &error));
        ASSERT_TRUE(senders.back().isValid()) << "connection " << i << ": " << std::strerror(error);
        ASSERT_TRUE(detail::writeAll(senders.back().get(), headerOnly));
    }
    // Until the window has read every header (or has ended).
    const QDeadlineTimer limit(60000);
    for (const ferry::FileDescriptor &sender : senders)
        while (unreadBytes(sender.get()) > 0 && peer.process().state() == QProcess::Running && !limit.hasExpired())
            peer.process().waitForFinished(10);
    ASSERT_EQ(peer.process().state(), QProcess::Running) << "the window's program ended";

    RecordingHandler mainFrame;
    mainFrame.answer = [](const Message &) { return qint64(1); };
    QString error;
    const auto frameWindow = WindowEndpoint::open(mainFrame, QString(), &error);
    ASSERT_TRUE(frameWindow) << error.toStdString();
    EXPECT_EQ(sendCopyData(*window, frameWindow.get(), 1124, "small"), 5);
    EXPECT_EQ(mainFrame.events(), (std::vector<std::string> { "copydata 1131", "copydata 1129" }));
    // No sender was dropped: together they hold far less than the window's limit.
    int open = 0;
    for (const ferry::FileDescriptor &sender : senders) {
        pollfd p { sender.get(), POLLRDHUP, 0 };
        open += ::poll(&p, 1, 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(open, kSenders);

    EXPECT_TRUE(sendClose(*window));
    ASSERT_TRUE(peer.process().waitForFinished(20000));
    EXPECT_EQ(peer.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(peer.process().exitCode(), 0);
}
