// The link between a started program and its starter, both ends in this
// process: the started program's end is adopted from the variable as a
// started program adopts it.
#include "platform/process/starter_link.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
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
