/*
 * Tests sendCopyData, sendClose, sendCopyDataWithin and findWindow against windows that run on a
 * WindowThread or are opened on the test's own thread, with RecordingHandler recording what each
 * window receives. Raw connections and hand-built headers skip the sender's side of the protocol
 * to feed the window malformed, partial, flooding or foreign input. Each of those tests then
 * checks that the window dropped that input and still answers an ordinary message.
 * answerLikeTheEngine gives a handler that sends two replies back to a command's sender before
 * returning, which drives the ordering tests. kWaitCases runs each bounded-wait scenario twice:
 * once ending at a short timeout and once cancelled through a pipe.
 */
#include "platform/window/frame.h"
#include "platform/window/peer_check.h"
#include "platform/folders/user_folders.h"
#include "platform/window/socket_io.h"
#include "platform/window/window_endpoint.h"
#include "platform/window/window_messages.h"
#include "platform/window/window_names.h"

#include "window_test_support.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace ferry::window;
using ferrytest::window::RecordingHandler;
using ferrytest::window::WindowThread;
using Message = RecordingHandler::Message;

namespace {

// dwData values the handlers switch on; the event strings checked later, such as "copydata 1124",
// carry the same numbers in decimal.
constexpr quint64 kOpenTarget = 1124;
constexpr quint64 kCreateFolder = 1125;
constexpr quint64 kLoginOk = 1129;
constexpr quint64 kLogPath = 1131;

// Uses EXPECT rather than ASSERT, so on failure the error text is printed and the caller goes on
// with a null pointer.
std::unique_ptr<WindowEndpoint> openWindow(WindowHandler &handler, const QString &title)
{
    QString error;
    std::unique_ptr<WindowEndpoint> endpoint = WindowEndpoint::open(handler, title, &error);
    EXPECT_TRUE(endpoint) << error.toStdString();
    return endpoint;
}

// An engine-like handler: command 1124 is answered with the log path (1131) and
// "logged on" (1129) to the command's sender before the command returns.
void answerLikeTheEngine(RecordingHandler &engine, std::vector<qint64> *replyResults)
{
    // Any other command is answered with its data size, so "Inbox\\" (six characters) gives 6, the
    // result several tests expect.
    engine.answer = [replyResults](const Message &m) -> qint64 {
        if (m.dwData != kOpenTarget)
            return m.data.size();
        // Each reply's result is kept so tests can check what the sender's handler returned. A
        // null sender means the replies themselves name no window to answer.
        replyResults->push_back(sendCopyData(m.sender, nullptr, kLogPath, QByteArray("L\0o\0g\0\0\0", 8)));
        replyResults->push_back(sendCopyData(m.sender, nullptr, kLoginOk, QByteArray()));
        // This 1 reaches the command's sender only after both replies have returned.
        return 1;
    };
}

// A connection that bypasses the sender's side of the protocol.
ferry::FileDescriptor connectRaw(const WindowRef &window)
{
    // The error code is dropped; callers check isValid() on the descriptor.
    int error = 0;
    return detail::connectToSocket(detail::windowSocketPath(ferry::runtimeFolder().path, window.id()), &error);
}

// recv gives 0 on an orderly close and -1 on an error such as a reset, and both count as closed.
// It blocks while the peer neither writes nor closes, and returns false if the peer sends a byte.
bool closedByPeer(int fd)
{
    char c;
    return ::recv(fd, &c, 1, 0) <= 0;
}

// Layout: a 32-bit little-endian marker at 0, type at 4, sender id size at 5, bytes 6–7 left zero,
// the 64-bit value at 8 and the 32-bit data size at 16. The tests use type 1 for a command and 3
// for the case labelled a result.
QByteArray rawHeader(quint8 type, quint8 idSize, quint64 value, quint32 size)
{
    QByteArray bytes(detail::kFrameHeaderSize, '\0');
    qToLittleEndian<quint32>(0x314d5746, bytes.data());
    bytes[4] = char(type);
    bytes[5] = char(idSize);
    qToLittleEndian<quint64>(value, bytes.data() + 8);
    qToLittleEndian<quint32>(size, bytes.data() + 16);
    return bytes;
}

// A reply's wait that ends at its bound, and one that is cancelled long before it.
struct WaitCase {
    // Labels the case in SCOPED_TRACE output.
    const char *name;
    std::chrono::milliseconds timeout;
    bool cancel;
    SendOutcome outcome;
};
// The bound case waits 200 ms and expects TimedOut. The cancelled case allows ten minutes, so
// within test time only the pipe write can end it.
const WaitCase kWaitCases[] = {
    { "bound", std::chrono::milliseconds(200), false, SendOutcome::TimedOut },
    { "cancelled", std::chrono::minutes(10), true, SendOutcome::Cancelled },
};

} // namespace

TEST(WindowMessages, CopyDataCarriesItsValuesAndGivesTheHandlersResult)
{
    RecordingHandler engine;
    engine.answer = [](const Message &m) -> qint64 {
        // dwData 1 gives -2 and dwData 2 gives 2^40, showing that negative results and results
        // wider than 32 bits survive the trip. Other messages are answered with their data size.
        return m.dwData == 1 ? qint64(-2) : m.dwData == 2 ? (qint64(1) << 40) : m.data.size();
    };
    WindowThread thread(engine, QStringLiteral("<GUID>{round trip}"));
    ASSERT_TRUE(thread.openWindow()) << thread.error().toStdString();
    const std::optional<WindowRef> target = findWindow(QStringLiteral("<GUID>{round trip}"));
    ASSERT_TRUE(target);

    // The length is given explicitly so the embedded NUL and 0xff bytes are kept: 11 bytes in all.
    const QByteArray record("\x01\0\0\xff record", 11);
    // A dwData near the 64-bit maximum checks that the full width is carried.
    EXPECT_EQ(sendCopyData(*target, nullptr, 0xfffffffffffffff0ull, record), 11);
    EXPECT_EQ(sendCopyData(*target, nullptr, 1, QByteArray()), -2);
    EXPECT_EQ(sendCopyData(*target, nullptr, 2, QByteArray()), qint64(1) << 40);

    const std::vector<Message> received = engine.messages();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].dwData, 0xfffffffffffffff0ull);
    EXPECT_EQ(received[0].data, record);
    // A null sender endpoint arrives as a null sender.
    EXPECT_TRUE(received[0].sender.isNull());
    // The handler ran on the window's thread, not on the caller's.
    EXPECT_NE(received[0].thread, std::this_thread::get_id());
}

TEST(WindowMessages, DataUpToTheLimitIsCarriedAndLargerDataIsNotSent)
{
    RecordingHandler engine;
    WindowThread thread(engine, QStringLiteral("<GUID>{large}"));
    ASSERT_TRUE(thread.openWindow());
    // Exactly kMaxCopyDataSize bytes are delivered and answered with their size. One byte more
    // gives 0 and never reaches the handler, hence a single recorded message.
    const QByteArray largest(qsizetype(detail::kMaxCopyDataSize), 'z');
    EXPECT_EQ(sendCopyData(thread.ref(), nullptr, 7, largest), qint64(largest.size()));
    EXPECT_EQ(sendCopyData(thread.ref(), nullptr, 8, largest + 'z'), 0);
    ASSERT_EQ(engine.messages().size(), 1u);
    EXPECT_EQ(engine.messages()[0].data, largest);
}

TEST(WindowMessages, RepliesDuringACommandAreHandledBeforeItsResult)
{
    RecordingHandler mainFrame;
    mainFrame.answer = [](const Message &) { return qint64(1); };
    const auto frameWindow = openWindow(mainFrame, QString());
    RecordingHandler engine;
    std::vector<qint64> replyResults;
    answerLikeTheEngine(engine, &replyResults);
    WindowThread thread(engine, QStringLiteral("<GUID>{replies}"));
    ASSERT_TRUE(thread.openWindow());

    // Naming frameWindow as the sender makes the engine's replies go to mainFrame.
    const qint64 result = sendCopyData(thread.ref(), frameWindow.get(), kOpenTarget, QByteArray(7576, '\0'));
    // Noted after the send returns, so the event order proves that both replies were handled
    // inside the send.
    mainFrame.note("result");

    EXPECT_EQ(result, 1);
    EXPECT_EQ(mainFrame.events(), (std::vector<std::string> { "copydata 1131", "copydata 1129", "result" }));
    EXPECT_EQ(mainFrame.messages()[0].data, QByteArray("L\0o\0g\0\0\0", 8));
    // Each reply got 1 from mainFrame.answer.
    EXPECT_EQ(replyResults, (std::vector<qint64> { 1, 1 }));
    ASSERT_EQ(engine.messages().size(), 1u);
    EXPECT_EQ(engine.messages()[0].sender, frameWindow->ref());
}

TEST(WindowMessages, AWorkerSendsWhileTheUserInterfaceThreadIsBlocked)
{
    // The main thread owns the main frame window and stays blocked until the
    // worker's send has returned: the replies must not need it.
    RecordingHandler mainFrame;
    mainFrame.answer = [](const Message &) { return qint64(1); };
    const auto frameWindow = openWindow(mainFrame, QString());
    RecordingHandler engine;
    std::vector<qint64> replyResults;
    answerLikeTheEngine(engine, &replyResults);
    WindowThread thread(engine, QStringLiteral("<GUID>{worker}"));
    ASSERT_TRUE(thread.openWindow());

    QSemaphore sent;
    std::atomic<qint64> result { -1 };
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        const std::optional<WindowRef> target = findWindow(QStringLiteral("<GUID>{worker}"));
        result = target ? sendCopyData(*target, frameWindow.get(), kOpenTarget, QByteArray(7576, 'r')) : -2;
        mainFrame.note("result");
        sent.release();
    });
    // Bounded at 30 s. On timeout the worker is detached instead of joined, so the test fails
    // instead of hanging.
    const bool done = sent.tryAcquire(1, 30000);
    if (!done) {
        worker.detach();
        FAIL() << "the send did not return while the user-interface thread was blocked";
    }
    worker.join();

    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(mainFrame.events(), (std::vector<std::string> { "copydata 1131", "copydata 1129", "result" }));
    // Replies to the frame window ran on the sending worker, not on the thread that opened the
    // window.
    for (const Message &m : mainFrame.messages())
        EXPECT_EQ(m.thread, workerId);
}

TEST(WindowMessages, TheSenderCanMessageTheEngineAgainFromAReply)
{
    RecordingHandler mainFrame;
    RecordingHandler engine;
    std::vector<qint64> replyResults;
    answerLikeTheEngine(engine, &replyResults);
    WindowThread thread(engine, QStringLiteral("<GUID>{both ways}"));
    ASSERT_TRUE(thread.openWindow());
    const WindowRef engineRef = thread.ref();
    // From inside the kLogPath reply, mainFrame sends to the engine again while the engine is
    // still inside its 1124 handler.
    mainFrame.answer = [&](const Message &m) -> qint64 {
        return m.dwData == kLogPath ? sendCopyData(engineRef, nullptr, kCreateFolder, "Inbox\\") : 1;
    };
    const auto frameWindow = openWindow(mainFrame, QString());

    EXPECT_EQ(sendCopyData(engineRef, frameWindow.get(), kOpenTarget, QByteArray()), 1);
    EXPECT_EQ(engine.events(), (std::vector<std::string> { "copydata 1124", "copydata 1125" }));
    // The first reply's result is the nested send's 6, the size of "Inbox\\". The second reply's
    // result is 1.
    EXPECT_EQ(replyResults, (std::vector<qint64> { 6, 1 }));
}

TEST(WindowMessages, AWindowOfTheSendingThreadIsCalledDirectly)
{
    RecordingHandler own;
    own.answer = [](const Message &m) { return qint64(m.dwData) + 1; };
    const auto window = openWindow(own, QStringLiteral("<GUID>{own}"));
    // The window belongs to this thread, so the handler is called directly: 41 + 1 = 42.
    EXPECT_EQ(sendCopyData(window->ref(), window.get(), 41, QByteArray()), 42);
    EXPECT_TRUE(sendClose(window->ref()));
    EXPECT_EQ(own.events(), (std::vector<std::string> { "copydata 41", "close" }));
}

TEST(WindowMessages, CloseRunsTheCloseHandlingBeforeItReturns)
{
    RecordingHandler engine;
    std::atomic<bool> closed { false };
    // Quitting the window thread's loop ends the thread that thread.wait() joins below.
    engine.whenClosed = [&] {
        closed = true;
        QThread::currentThread()->quit();
    };
    WindowThread thread(engine, QStringLiteral("<GUID>{close}"));
    ASSERT_TRUE(thread.openWindow());

    EXPECT_TRUE(sendClose(thread.ref()));
    // Already true when sendClose returns, so close handling ran before the call came back.
    EXPECT_TRUE(closed.load());
    EXPECT_EQ(engine.closes(), 1);
    thread.wait();
    // Once its thread has ended the window cannot be found, a close gives false and a message
    // gives 0.
    EXPECT_FALSE(findWindow(QStringLiteral("<GUID>{close}")));
    EXPECT_FALSE(sendClose(thread.ref()));
    EXPECT_EQ(sendCopyData(thread.ref(), nullptr, kOpenTarget, "x"), 0);
}

TEST(WindowMessages, MessagesToNoWindowGiveZero)
{
    // Four kinds of missing window: a null ref, a fresh untitled id never opened, an id that is a
    // path, and the id of a title nobody opened.
    EXPECT_EQ(sendCopyData(WindowRef(), nullptr, kOpenTarget, "x"), 0);
    EXPECT_EQ(sendCopyData(WindowRef(detail::newUntitledWindowId()), nullptr, kOpenTarget, "x"), 0);
    EXPECT_EQ(sendCopyData(WindowRef("../../x"), nullptr, kOpenTarget, "x"), 0);
    EXPECT_FALSE(sendClose(WindowRef(detail::windowIdForTitle(QStringLiteral("<GUID>{none}")))));
}

TEST(WindowMessages, MalformedMessagesAreDroppedAndTheWindowGoesOn)
{
    RecordingHandler engine;
    WindowThread thread(engine, QStringLiteral("<GUID>{malformed}"));
    ASSERT_TRUE(thread.openWindow());

    // Its length becomes the header's sender id size, so the window reads it as a complete id.
    const QByteArray badId = QByteArray("../../../../../../../../etc/passw");
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        { "not a frame", QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") },
        { "a result first", rawHeader(3, 0, 1, 0) },
        { "announces 4 GiB", rawHeader(1, 0, kOpenTarget, 0xffffffffu) },
        { "announces one byte over the limit", rawHeader(1, 0, kOpenTarget, detail::kMaxCopyDataSize + 1) },
        { "sender id that is a path", rawHeader(1, quint8(badId.size()), kOpenTarget, 0) + badId },
    };
    // Each case gets its own raw connection, which the window must close.
    for (const auto &c : cases) {
        const ferry::FileDescriptor fd = connectRaw(thread.ref());
        ASSERT_TRUE(fd.isValid());
        ASSERT_TRUE(detail::writeAll(fd.get(), c.bytes)) << c.what;
        EXPECT_TRUE(closedByPeer(fd.get())) << c.what;
    }
    {
        // A sender that goes away in the middle of its message.
        const ferry::FileDescriptor fd = connectRaw(thread.ref());
        // The header announces 100 bytes but only nine follow before the write side is shut.
        ASSERT_TRUE(detail::writeAll(fd.get(), rawHeader(1, 0, kOpenTarget, 100) + "only part"));
        ::shutdown(fd.get(), SHUT_WR);
        EXPECT_TRUE(closedByPeer(fd.get()));
    }
    EXPECT_TRUE(engine.messages().empty());
    // Nothing was delivered, yet the window still answers an ordinary message, with 6.
    EXPECT_EQ(sendCopyData(thread.ref(), nullptr, kCreateFolder, "Inbox\\"), 6);
}

// Many senders that each start a large message and never end it: the window
// holds at most its limit for them all, dropping the connections that hold the
// most, and a small message still gets through.
TEST(WindowMessages, UnfinishedMessagesAreHeldOnlyUpToTheLimitAndASmallMessageGetsThrough)
{
    RecordingHandler engine;
    WindowThread thread(engine, QStringLiteral("<GUID>{flood}"));
    ASSERT_TRUE(thread.openWindow());
    constexpr qsizetype kSent = 1024 * 1024;
    // How many 1 MiB partial messages fit within kMaxHeldMessageBytes. Sixteen more senders are
    // added, so at least 16 must be dropped. Each sender announces 4 MiB and never finishes.
    const qsizetype fitting = WindowEndpoint::kMaxHeldMessageBytes / kSent;
    const qsizetype senders = fitting + 16;
    std::vector<ferry::FileDescriptor> connections;
    for (qsizetype i = 0; i < senders; ++i) {
        connections.push_back(connectRaw(thread.ref()));
        ASSERT_TRUE(connections.back().isValid());
        // A closed connection makes the write fail: that is the window dropping it.
        detail::writeAll(connections.back().get(), rawHeader(1, 0, kOpenTarget, 4 * kSent) + QByteArray(kSent, 'x'));
    }
    // Waits for the window to close them (the limit only stops a window that
    // holds everything).
    std::vector<bool> closed(connections.size(), false);
    qsizetype dropped = 0;
    const QDeadlineTimer limit(30000);
    // Polls the connections not yet seen closed until enough are dropped or 30 s pass.
    while (dropped < senders - fitting && !limit.hasExpired()) {
        std::vector<pollfd> open;
        for (size_t i = 0; i < connections.size(); ++i)
            if (!closed[i])
                open.push_back({connections[i].get(), POLLRDHUP, 0});
        // A timeout or error just loops again; the loop condition checks expiry.
        if (::poll(open.data(), open.size(), int(limit.remainingTime())) <= 0)
            continue;
        // o walks open in the order it was built, which matches because closed[] does not change
        // between building and scanning.
        for (size_t i = 0, o = 0; i < connections.size(); ++i)
            if (!closed[i] && open[o++].revents) {
                closed[i] = true;
                ++dropped;
            }
    }
    EXPECT_GE(dropped, senders - fitting);
    EXPECT_EQ(sendCopyData(thread.ref(), nullptr, kCreateFolder, "Inbox\\"), 6);
    // Only the small message reached the handler.
    EXPECT_EQ(engine.events(), (std::vector<std::string>{"copydata 1125"}));
}

TEST(WindowMessages, AStrangersMessageIsRefusedByTheWindow)
{
    RecordingHandler engine;
    WindowThread thread(engine, QStringLiteral("<GUID>{refuse}"));
    ASSERT_TRUE(thread.openWindow());
    detail::Frame frame;
    frame.type = detail::FrameType::CopyData;
    frame.value = kOpenTarget;
    frame.data = "secret record";
    {
        // While this override is in scope, the window refuses this process's connections: no frame
        // comes back, the send gives 0 and the close gives false. Leaving the scope restores
        // normal service, checked below with 6.
        const AcceptedPeerUidOverride stranger(::getuid() + 1);
        // The raw connection does not check the window; the window checks it.
        const ferry::FileDescriptor fd = connectRaw(thread.ref());
        ASSERT_TRUE(fd.isValid());
        detail::writeFrame(fd.get(), frame);
        EXPECT_FALSE(detail::readFrame(fd.get()));
        EXPECT_EQ(sendCopyData(thread.ref(), nullptr, kOpenTarget, "secret record"), 0);
        EXPECT_FALSE(sendClose(thread.ref()));
    }
    EXPECT_TRUE(engine.messages().empty());
    EXPECT_EQ(engine.closes(), 0);
    EXPECT_EQ(sendCopyData(thread.ref(), nullptr, kOpenTarget, "record"), 6);
}

TEST(WindowMessagesWithin, ARepliesWaitEndsAtItsBoundOrWhenCancelledAndTheWindowServesAgain)
{
    for (const WaitCase &c : kWaitCases) {
        SCOPED_TRACE(c.name);
        // The read end is passed as the wait's cancel descriptor; writing one byte to the write
        // end cancels.
        int cancelPipe[2];
        ASSERT_EQ(::pipe(cancelPipe), 0);
        std::promise<SendOutcome> replied;
        RecordingHandler engine;
        engine.answer = [&](const Message &m) -> qint64 {
            if (m.dwData != kOpenTarget)
                return 1;
            // The engine replies to the sender within the case's bound and hands the outcome to
            // the test through the promise.
            replied.set_value(sendCopyDataWithin(m.sender, nullptr, kLogPath, "log", { c.timeout, cancelPipe[0] }).outcome);
            return 1;
        };
        WindowThread thread(engine, QStringLiteral("<GUID>{within}"));
        ASSERT_TRUE(thread.openWindow());

        // A sender that names a window but never takes the reply.
        const ferry::FileDescriptor fd = connectRaw(thread.ref());
        detail::Frame command;
        command.type = detail::FrameType::CopyData;
        command.value = kOpenTarget;
        // The command names an untitled sender, so the reply comes back on this same connection,
        // where the test reads it but never answers.
        command.senderId = detail::newUntitledWindowId();
        ASSERT_TRUE(detail::writeFrame(fd.get(), command));
        std::future<SendOutcome> outcome = replied.get_future();
        if (c.cancel) {
            // In the cancel case the reply is read first, so the cancel is written only once the
            // reply is waiting.
            ASSERT_EQ(detail::readFrame(fd.get())->value, kLogPath); // the reply waits for its answer now
            ASSERT_EQ(::write(cancelPipe[1], "x", 1), 1);
        }
        EXPECT_EQ(outcome.get(), c.outcome);
        // The connection of a reply given up on is broken: no late answer can be taken for another.
        if (!c.cancel) {
            EXPECT_EQ(detail::readFrame(fd.get())->value, kLogPath);
        }
        EXPECT_TRUE(closedByPeer(fd.get()));
        // Here the handler answers every non-command with 1.
        EXPECT_EQ(sendCopyData(thread.ref(), nullptr, kCreateFolder, "Inbox\\"), 1);
        ::close(cancelPipe[0]);
        ::close(cancelPipe[1]);
    }
}

TEST(WindowMessagesWithin, AnAnsweredReplyGivesItsResult)
{
    RecordingHandler mainFrame;
    mainFrame.answer = [](const Message &) { return qint64(7); };
    const auto frameWindow = openWindow(mainFrame, QString());
    std::optional<SendReport> report;
    RecordingHandler engine;
    engine.answer = [&](const Message &m) -> qint64 {
        // mainFrame answers 7, which must come back as the result with outcome Answered.
        report = sendCopyDataWithin(m.sender, nullptr, kLoginOk, QByteArray(), { std::chrono::seconds(30) });
        return 1;
    };
    WindowThread thread(engine, QStringLiteral("<GUID>{within answered}"));
    ASSERT_TRUE(thread.openWindow());
    EXPECT_EQ(sendCopyData(thread.ref(), frameWindow.get(), kOpenTarget, QByteArray()), 1);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->outcome, SendOutcome::Answered);
    EXPECT_EQ(report->result, 7);
    // An untitled id that no window opened gives NotDelivered.
    EXPECT_EQ(sendCopyDataWithin(WindowRef(detail::newUntitledWindowId()), nullptr, 1, "x", { std::chrono::seconds(1) }).outcome,
              SendOutcome::NotDelivered);
}

namespace {

// Released each time the window logs that it cannot take a message now; the test waits on it.
QSemaphore g_acceptPaused;

// Matches the start of the log text only.
void noteAcceptPause(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (text.startsWith(QStringLiteral("A message cannot be taken now")))
        g_acceptPaused.release();
}

} // namespace

TEST(WindowMessagesWithin, WithoutAFreeDescriptorTheWindowWaitsAndThenTakesTheMessage)
{
    RecordingHandler engine;
    WindowThread thread(engine, QStringLiteral("<GUID>{no descriptor}"));
    ASSERT_TRUE(thread.openWindow());

    // The sender's socket takes the last descriptor allowed, so none is left for
    // the window to take the connection with, however soon it tries.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit before = limit;
    limit.rlim_cur = rlim_t(lowestFree) + 1;
    // Installed before the limit is lowered, so the pause message cannot be missed.
    const QtMessageHandler previous = qInstallMessageHandler(noteAcceptPause);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    const ferry::FileDescriptor fd = connectRaw(thread.ref());
    // Restores the limit and the log handler before the ASSERT below can return early.
    if (!fd.isValid()) {
        ::setrlimit(RLIMIT_NOFILE, &before);
        qInstallMessageHandler(previous);
    }
    ASSERT_TRUE(fd.isValid());

    detail::Frame command;
    command.type = detail::FrameType::CopyData;
    command.value = kCreateFolder;
    command.data = "Inbox\\";
    ASSERT_TRUE(detail::writeFrame(fd.get(), command));
    // The window stops taking connections for a moment instead of trying again at once.
    const bool paused = g_acceptPaused.tryAcquire(1, 30000);
    ::setrlimit(RLIMIT_NOFILE, &before);
    qInstallMessageHandler(previous);
    ASSERT_TRUE(paused);
    EXPECT_TRUE(engine.messages().empty());

    // With descriptors available again the window takes the connection and answers 6, the size of
    // "Inbox\\".
    const std::optional<detail::Frame> result = detail::readFrame(fd.get());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->value, 6u);
    EXPECT_EQ(engine.events(), (std::vector<std::string> { "copydata 1125" }));
}

// A window whose thread takes no connections (a wizard's window while its
// thread is busy) lets a sender in only while its queue of connections has
// room; once that is full, a reply waits to be let in only to its bound, and
// not at all once it is cancelled.
TEST(WindowMessagesWithin, AWindowThatTakesNoConnectionsHoldsAReplyOnlyToItsBoundOrItsCancel)
{
    // A plain listening socket stands at a window's path for a new id and never accepts, with
    // backlog 0.
    const QByteArray id = detail::newUntitledWindowId();
    const QString path = detail::windowSocketPath(ferry::runtimeFolder().path, id);
    ferry::FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const std::optional<detail::SocketAddress> address = detail::SocketAddress::forPath(path);
    ASSERT_TRUE(address);
    ASSERT_EQ(::bind(listener.get(), address->address(), address->length()), 0);
    // Removes the socket file on every exit from the test.
    const auto removeSocket = qScopeGuard([&] { QFile::remove(path); });
    ASSERT_EQ(::listen(listener.get(), 0), 0);
    // Connections that nobody takes, until the queue is full.
    std::vector<ferry::FileDescriptor> queued;
    // Non-blocking connects until EAGAIN, which here means the queue is full. Any other failure
    // tries again, up to the cap of 1000 that fails the test.
    for (bool full = false; !full;) {
        ASSERT_LT(queued.size(), 1000u);
        ferry::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (::connect(fd.get(), address->address(), address->length()) == 0)
            queued.push_back(std::move(fd));
        else
            full = errno == EAGAIN;
    }

    for (const WaitCase &c : kWaitCases) {
        SCOPED_TRACE(c.name);
        int cancelPipe[2];
        ASSERT_EQ(::pipe(cancelPipe), 0);
        // Sent from another thread so the test can cancel it or wait on it.
        std::future<SendOutcome> outcome = std::async(std::launch::async, [&] {
            return sendCopyDataWithin(WindowRef(id), nullptr, kLogPath, "log", { c.timeout, cancelPipe[0] }).outcome;
        });
        if (c.cancel)
            ASSERT_EQ(::write(cancelPipe[1], "x", 1), 1);
        // Only bounds a hang: a connect that waits on frees the sender when the window goes.
        const bool ended = outcome.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        if (!ended)
            listener.reset();
        EXPECT_TRUE(ended) << "the reply waited past its bound";
        if (ended) {
            EXPECT_EQ(outcome.get(), c.outcome);
        }
        ::close(cancelPipe[0]);
        ::close(cancelPipe[1]);
        // Checked after the pipe is closed, so a failure leaks no descriptors.
        ASSERT_TRUE(ended);
    }
}
