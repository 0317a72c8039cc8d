// The link between a started program and its starter, both ends in this
// process: the started program's end is adopted from the variable as a
// started program adopts it.
#include "platform/process/starter_link.h"

#include "test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using ferry::StartedLink;
using ferry::StarterLink;

namespace {

// Names a copy of the link's started end in the variable, as the start does,
// and lets go of this process's own copy.
void handOver(StarterLink &link)
{
    const int copy = ::dup(link.startedEnd());
    ASSERT_GE(copy, 3);
    ::setenv(ferry::kStarterLinkVariable, QByteArray::number(copy).constData(), 1);
    link.handedOver();
}

// A listening Unix stream socket: at a path, or (path empty) under an
// abstract name of this process; -1 when it cannot be made.
int listenAt(const QByteArray &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    socklen_t length = sizeof address;
    if (path.isEmpty()) {
        const QByteArray name = "ferry-starter-link-test-" + QByteArray::number(::getpid());
        std::memcpy(address.sun_path + 1, name.constData(), name.size());
        length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    } else {
        std::memcpy(address.sun_path, path.constData(), path.size());
    }
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(fd, 4) != 0)
        return -1;
    return fd;
}

// A connection to the listening socket.
int connectTo(int listener)
{
    sockaddr_un address {};
    socklen_t length = sizeof address;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0
        || ::connect(fd, reinterpret_cast<sockaddr *>(&address), length) != 0)
        return -1;
    return fd;
}

} // namespace

TEST(StarterLink, TheStarterHearsReadyOrEndedAndTheStartedProgramHearsItsStarterGo)
{
    QString error;
    std::unique_ptr<StarterLink> link = StarterLink::create(&error);
    ASSERT_TRUE(link) << error.toStdString();
    handOver(*link);
    std::unique_ptr<StartedLink> started = StartedLink::adopt(&error);
    ASSERT_TRUE(started) << error.toStdString();
    EXPECT_FALSE(qEnvironmentVariableIsSet(ferry::kStarterLinkVariable));
    EXPECT_TRUE(started->sayReady());
    EXPECT_EQ(link->waitUntilReady(std::chrono::seconds(20)), StarterLink::Readiness::Ready);

    int gone = 0;
    started->watchStarter([&gone] { ++gone; });
    QCoreApplication::processEvents();
    EXPECT_EQ(gone, 0);
    link.reset();
    const QDeadlineTimer limit(20000);
    while (gone == 0 && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(gone, 1);

    // A program that ends without saying it is ready: its end closes.
    std::unique_ptr<StarterLink> second = StarterLink::create(&error);
    ASSERT_TRUE(second);
    handOver(*second);
    started = StartedLink::adopt(&error);
    ASSERT_TRUE(started);
    started.reset();
    EXPECT_EQ(second->waitUntilReady(std::chrono::seconds(20)), StarterLink::Readiness::Ended);
}

TEST(StarterLink, OnlyAUnixStreamSocketOfThisUserIsTakenAndAnyOtherDescriptorIsLeftAlone)
{
    QString error;
    ::unsetenv(ferry::kStarterLinkVariable);
    EXPECT_FALSE(StartedLink::adopt(&error));
    EXPECT_TRUE(error.isEmpty());

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    for (const QByteArray &value : { QByteArray::number(pipeEnds[0]), QByteArray("0"), QByteArray("seven") }) {
        SCOPED_TRACE(value.toStdString());
        ::setenv(ferry::kStarterLinkVariable, value.constData(), 1);
        EXPECT_FALSE(StartedLink::adopt(&error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(qEnvironmentVariableIsSet(ferry::kStarterLinkVariable));
    }
    // The pipe is still open and was not made close-on-exec.
    EXPECT_EQ(::fcntl(pipeEnds[0], F_GETFD), 0);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

// Any program of the user could connect to a listening socket, and a
// connection may lead to any program of the user: the started program takes
// neither for its starter, says why and leaves the descriptor as it is.
TEST(StarterLink, NeitherAListeningSocketNorAConnectionThroughANamedSocketIsTaken)
{
    const QByteArray path = QFile::encodeName(ferrytest::sandboxFolder() + QStringLiteral("/listening.socket"));
    ::unlink(path.constData());
    const int listener = listenAt(path);
    ASSERT_GE(listener, 0);
    const int client = connectTo(listener);
    ASSERT_GE(client, 0);
    const int accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    const int abstractListener = listenAt(QByteArray());
    ASSERT_GE(abstractListener, 0);
    const int abstractClient = connectTo(abstractListener);
    ASSERT_GE(abstractClient, 0);
    const struct {
        const char *name;
        int fd;
        const char *reason;
    } cases[] = {
        {"a listening socket", listener, "a listening socket"},
        {"a connection to a listening socket", client, "a connection through a named socket, not a socket pair"},
        {"the accepted end of a connection", accepted, "a connection through a named socket, not a socket pair"},
        {"a connection to an abstract name", abstractClient, "a connection through a named socket, not a socket pair"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv(ferry::kStarterLinkVariable, QByteArray::number(c.fd).constData(), 1);
        QString error;
        EXPECT_FALSE(StartedLink::adopt(&error));
        EXPECT_EQ(error, QStringLiteral("FERRYMAIL_STARTER_FD does not name a link to the starting program: %1; it is "
                                        "left alone")
                             .arg(QLatin1String(c.reason)));
        EXPECT_FALSE(qEnvironmentVariableIsSet(ferry::kStarterLinkVariable));
        EXPECT_EQ(::fcntl(c.fd, F_GETFD), 0) << "still open and not made close-on-exec";
    }
    for (const int fd : {listener, client, accepted, abstractListener, abstractClient})
        ::close(fd);
    ::unlink(path.constData());
}
