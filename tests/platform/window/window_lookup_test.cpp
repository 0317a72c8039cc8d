/*
 * Tests how a window is found by its title. Each titled WindowEndpoint listens on a socket file
 * named from windowIdForTitle, and findWindow and sendCopyData reach the window through that file.
 * Lookup is exact for any title, untitled windows are not found, and a second window cannot take a
 * title that is open. Socket files left by ended programs are removed or replaced.
 * findWindowWithRetries sleeps between attempts through a Sleeper, and a peer whose user differs
 * from acceptedPeerUid is refused.
 */
#include "platform/window/peer_check.h"
#include "platform/folders/user_folders.h"
#include "platform/window/socket_io.h"
#include "platform/window/window_endpoint.h"
#include "platform/window/window_messages.h"
#include "platform/window/window_names.h"

#include "test_env.h"
#include "window_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ferry::window;
using ferrytest::window::RecordingHandler;
using ferrytest::window::WindowThread;

namespace {

QString socketPathFor(const QString &title)
{
    return detail::windowSocketPath(ferry::runtimeFolder().path, detail::windowIdForTitle(title));
}

// Reports a failed open as a test failure but still returns the null endpoint, so callers assert
// before using it.
std::unique_ptr<WindowEndpoint> openWindow(WindowHandler &handler, const QString &title)
{
    QString error;
    std::unique_ptr<WindowEndpoint> endpoint = WindowEndpoint::open(handler, title, &error);
    EXPECT_TRUE(endpoint) << error.toStdString();
    return endpoint;
}

// A socket file like the one a program leaves behind when it is killed: bound,
// then closed without removing the file.
void leaveStaleSocket(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    const ferry::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    const std::optional<detail::SocketAddress> address = detail::SocketAddress::forPath(path);
    ASSERT_TRUE(address);
    ASSERT_EQ(::bind(fd.get(), address->address(), address->length()), 0);
}

// Sets an environment variable for the life of the object.
class EnvironmentOverride
{
public:
    // The earlier state is read before anything changes. A null value unsets the variable, while
    // an empty non-null one sets it to empty.
    EnvironmentOverride(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Puts back the old value, or unsets the variable if it was not set before.
    ~EnvironmentOverride()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // The name is not copied, so it must outlive the object; string literals do.
    const char *m_name;
    // Kept apart from m_old because qgetenv returns an empty array both for an unset variable and
    // for one set to empty.
    bool m_had;
    QByteArray m_old;
};

class CountingSleeper : public Sleeper
{
public:
    std::vector<std::chrono::milliseconds> sleeps;
    std::function<void(int)> onSleep;
    // Records the wait instead of waiting, then calls onSleep with the 1-based count of sleeps so
    // far.
    void sleep(std::chrono::milliseconds duration) override
    {
        sleeps.push_back(duration);
        if (onSleep)
            onSleep(int(sleeps.size()));
    }
};

} // namespace

TEST(WindowLookup, AnyTitleIsFoundExactly)
{
    const QList<QString> titles = {
        QStringLiteral("<GUID>{8A3F0C21-5B7D-4E9A-9C1B-2D3E4F5A6B7C}"),
        QStringLiteral("<GUID>"),
        QStringLiteral("../../etc/passwd"),
        QStringLiteral("back\\slash \"quoted\" *?<>|:"),
        QString(QStringLiteral("nul\0inside")).left(10),
        QStringLiteral("Ünïcödé ☃ \U0001F600"),
        QStringLiteral(" "),
        QString(5000, QLatin1Char('x')),
    };
    RecordingHandler handler;
    std::vector<std::unique_ptr<WindowEndpoint>> windows;
    for (const QString &title : titles)
        windows.push_back(openWindow(handler, title));

    for (qsizetype i = 0; i < titles.size(); ++i) {
        ASSERT_TRUE(windows[size_t(i)]);
        EXPECT_EQ(windows[size_t(i)]->title(), titles[i]);
        const std::optional<WindowRef> found = findWindow(titles[i]);
        ASSERT_TRUE(found) << i;
        EXPECT_EQ(*found, windows[size_t(i)]->ref()) << i;
    }
    // The embedded NUL is kept, so this title has ten characters and differs from "nul".
    EXPECT_EQ(titles[4].size(), 10);
    // Titles match exactly: a prefix, a different case, a trailing space and an empty title are
    // not found.
    EXPECT_FALSE(findWindow(QStringLiteral("nul")));
    EXPECT_FALSE(findWindow(QStringLiteral("<guid>{8a3f0c21-5b7d-4e9a-9c1b-2d3e4f5a6b7c}")));
    EXPECT_FALSE(findWindow(QStringLiteral("<GUID>{8A3F0C21-5B7D-4E9A-9C1B-2D3E4F5A6B7C} ")));
    EXPECT_FALSE(findWindow(QString()));

    // Closing each endpoint takes its title away from lookup.
    windows.clear();
    for (const QString &title : titles)
        EXPECT_FALSE(findWindow(title));
}

TEST(WindowLookup, AWindowWithoutTitleIsNotFoundButHasAHandle)
{
    RecordingHandler handler;
    const auto first = openWindow(handler, QString());
    const auto second = openWindow(handler, QString());
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->title().isEmpty());
    // Untitled windows still get distinct, non-null refs, so they can be sent to directly.
    EXPECT_FALSE(first->ref().isNull());
    EXPECT_NE(first->ref(), second->ref());
}

TEST(WindowLookup, ASecondOpenWindowCannotTakeTheSameTitle)
{
    RecordingHandler handler;
    const QString title = QStringLiteral("<GUID>{taken}");
    auto first = openWindow(handler, title);
    ASSERT_TRUE(first);
    QString error;
    EXPECT_FALSE(WindowEndpoint::open(handler, title, &error));
    EXPECT_EQ(error, QStringLiteral("Another window with the title \"<GUID>{taken}\" is already open."));
    EXPECT_EQ(findWindow(title), first->ref());

    // Once the first window is closed, its title can be taken again.
    first.reset();
    EXPECT_TRUE(openWindow(handler, title));
}

TEST(WindowLookup, ASocketLeftByAnEndedProgramIsNotFoundAndIsRemoved)
{
    const QString title = QStringLiteral("<GUID>{stale}");
    const QString path = socketPathFor(title);
    leaveStaleSocket(path);
    ASSERT_TRUE(QFileInfo::exists(path));

    // Finding nothing listening behind the file, findWindow removes it.
    EXPECT_FALSE(findWindow(title));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(WindowLookup, ANewWindowReplacesASocketLeftByAnEndedProgram)
{
    const QString title = QStringLiteral("<GUID>{reused}");
    leaveStaleSocket(socketPathFor(title));
    RecordingHandler handler;
    const auto window = openWindow(handler, title);
    ASSERT_TRUE(window);
    // The new window is the one found, not the file left behind.
    EXPECT_EQ(findWindow(title), window->ref());
}

TEST(WindowLookup, RetriesThreeTimesOneSecondApart)
{
    CountingSleeper sleeper;
    EXPECT_FALSE(findWindowWithRetries(QStringLiteral("<GUID>{missing}"), sleeper));
    // A window that never appears costs three sleeps of 1000 ms, after which nothing is found.
    EXPECT_EQ(sleeper.sleeps, std::vector<std::chrono::milliseconds>(3, std::chrono::milliseconds(1000)));

    RecordingHandler handler;
    std::unique_ptr<WindowEndpoint> late;
    CountingSleeper waiting;
    waiting.onSleep = [&](int count) {
        // The window opens during the second sleep and the lookup after that sleep finds it, so no
        // third sleep happens.
        if (count == 2)
            late = openWindow(handler, QStringLiteral("<GUID>{late}"));
    };
    const std::optional<WindowRef> found = findWindowWithRetries(QStringLiteral("<GUID>{late}"), waiting);
    ASSERT_TRUE(found && late);
    EXPECT_EQ(*found, late->ref());
    EXPECT_EQ(waiting.sleeps.size(), 2u);

    CountingSleeper none;
    // A window that is already open is found without any sleep.
    EXPECT_TRUE(findWindowWithRetries(QStringLiteral("<GUID>{late}"), none));
    EXPECT_TRUE(none.sleeps.empty());
}

TEST(WindowLookup, WorksInARuntimeFolderWithAVeryLongPath)
{
    // A home folder 150 characters deeper pushes the socket path past 108 characters, the size of
    // sun_path on Linux; opening, finding and sending must still work at that path.
    const QByteArray longHome = QFile::encodeName(ferrytest::sandboxFolder()) + '/' + QByteArray(150, 'h');
    const EnvironmentOverride home("FERRYMAIL_HOME", longHome);
    ASSERT_GT(socketPathFor(QStringLiteral("x")).size(), 108);

    RecordingHandler handler;
    WindowThread engine(handler, QStringLiteral("<GUID>{long}"));
    ASSERT_TRUE(engine.openWindow()) << engine.error().toStdString();
    const std::optional<WindowRef> found = findWindow(QStringLiteral("<GUID>{long}"));
    ASSERT_TRUE(found);
    // The test expects the answer to equal the data length, 10004.
    EXPECT_EQ(sendCopyData(*found, nullptr, 1125, QByteArray(10004, 'f')), 10004);
}

TEST(WindowLookup, APeerOfAnotherUserIsNotFound)
{
    // A listener that checks nobody: only the finder's own check can refuse it.
    const QString title = QStringLiteral("<GUID>{stranger}");
    const QString path = socketPathFor(title);
    QDir().mkpath(QFileInfo(path).path());
    const ferry::FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM, 0));
    const std::optional<detail::SocketAddress> address = detail::SocketAddress::forPath(path);
    ASSERT_TRUE(address);
    ASSERT_EQ(::bind(listener.get(), address->address(), address->length()), 0);
    ASSERT_EQ(::listen(listener.get(), 8), 0);

    // A bare listener that never accepts is still found, so the refusal below can only come from
    // the user check.
    EXPECT_TRUE(findWindow(title));
    {
        // With the accepted user set to another uid, the same listener is not found and a send
        // returns 0.
        const AcceptedPeerUidOverride stranger(::getuid() + 1);
        EXPECT_FALSE(findWindow(title));
        EXPECT_EQ(sendCopyData(WindowRef(detail::windowIdForTitle(title)), nullptr, 1124, "x"), 0);
    }
    ::unlink(QFile::encodeName(path).constData());
}

TEST(WindowLookup, PeerCheckComparesTheUserOfTheOtherEnd)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const ferry::FileDescriptor a(fds[0]), b(fds[1]);
    // By default the accepted user is this process's own.
    EXPECT_EQ(acceptedPeerUid(), ::getuid());
    EXPECT_TRUE(peerIsAccepted(a.get()));
    {
        // Both ends of the pair belong to this process, so either one is refused while the
        // override lasts.
        const AcceptedPeerUidOverride stranger(::getuid() + 1);
        EXPECT_FALSE(peerIsAccepted(a.get()));
    }
    // The override ends with its scope, and the process's own user is accepted again.
    EXPECT_TRUE(peerIsAccepted(b.get()));
}
