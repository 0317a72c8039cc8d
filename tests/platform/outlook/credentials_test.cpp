/*
 * Tests handing network credentials to this process through a pipe. One side writes a record into
 * a descriptor and the other reads it back. Adopting takes the descriptor number from
 * kCredentialFdVariable, keeps the credentials process-wide, unsets the variable and closes the
 * descriptor. Adopting with no variable set succeeds with nothing to do.
 */
#include "platform/outlook/credentials.h"

#include <QList>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace outlook;

TEST(OutlookCredentials, TravelThroughAnInheritedDescriptorOnly)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    QString error;
    ASSERT_TRUE(writeNetworkCredentials(fds[1], {QStringLiteral("admin@ferry.example"), QStringLiteral("pä$$ wörd"), QString()}, &error))
        << error.toStdString();
    // The write end is closed first, so the reader meets end of file after the record.
    close(fds[1]);
    qputenv(kCredentialFdVariable, QByteArray::number(fds[0]));
    clearNetworkCredentials();
    ASSERT_TRUE(adoptInheritedNetworkCredentials(&error)) << error.toStdString();
    const std::optional<NetworkCredentials> held = networkCredentials();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->user, QStringLiteral("admin@ferry.example"));
    EXPECT_EQ(held->password, QStringLiteral("pä$$ wörd"));
    // The variable is gone and the descriptor closed.
    EXPECT_FALSE(qEnvironmentVariableIsSet(kCredentialFdVariable));
    // F_GETFD returns -1 on a closed descriptor.
    EXPECT_EQ(fcntl(fds[0], F_GETFD), -1);
    clearNetworkCredentials();
    EXPECT_FALSE(networkCredentials());
}

TEST(OutlookCredentials, IncompleteOrMissingRecordsAreRefused)
{
    // The explicit size of 30 keeps the embedded zero bytes, which the constructor taking only a
    // char pointer would stop at.
    const QList<QByteArray> records = {QByteArray(), QByteArray("FERRYMAIL-CREDENTIALS-1\n\x05\0\0\0ab", 30),
                                       QByteArray("user\npassword\n")};
    for (const QByteArray &record : records) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(write(fds[1], record.constData(), size_t(record.size())), record.size());
        close(fds[1]);
        NetworkCredentials c;
        QString error;
        EXPECT_FALSE(readNetworkCredentials(fds[0], &c, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    qputenv(kCredentialFdVariable, "not a number");
    QString error;
    // A value that is no number fails, yet the variable is still removed, so the next call finds
    // nothing to adopt.
    EXPECT_FALSE(adoptInheritedNetworkCredentials(&error));
    EXPECT_FALSE(qEnvironmentVariableIsSet(kCredentialFdVariable));
    EXPECT_TRUE(adoptInheritedNetworkCredentials(&error)); // nothing handed over: nothing to do
}
