#include "engine/log_manager.h"

#include "engine_driver.h"
#include "engine_test_support.h"
#include "platform/text/utf16_file.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace enginetest;

TEST(LogManager, EachWriteAppendsItsTextAndALineEndInUtf16)
{
    const QString folder = freshFolder(QStringLiteral("logs"));
    CLogManager log;
    log.WriteSessionLog(QStringLiteral("before"));
    log.WriteGeneratorLog(QStringLiteral("before"));
    log.Flush();
    EXPECT_TRUE(QDir(folder).isEmpty());

    log.SetSessionLogPath(folder + QStringLiteral("/session.txt"));
    log.SetGeneratorLogPath(folder + QStringLiteral("/LogGenerator.txt"));
    log.WriteGeneratorLog(QStringLiteral("A"));
    log.WriteGeneratorLog(QStringLiteral("\r\n"));
    log.WriteBothLogs(QStringLiteral("Größe €"));
    log.Flush();
    QFile step(folder + QStringLiteral("/LogGenerator.txt"));
    ASSERT_TRUE(step.open(QIODevice::ReadOnly));
    EXPECT_EQ(step.readAll(), ferry::toUtf16Le(u"A\r\n\r\n\r\nGröße €\r\n"));
    QFile session(folder + QStringLiteral("/session.txt"));
    ASSERT_TRUE(session.open(QIODevice::ReadOnly));
    EXPECT_EQ(session.readAll(), ferry::toUtf16Le(u"Größe €\r\n"));
}

TEST(LogManager, ALogThatCannotBeWrittenIsReportedOnceAndTheCallerGoesOn)
{
    const QString folder = freshFolder(QStringLiteral("logs"));
    const QString missing = folder + QStringLiteral("/missing/session.txt");
    CLogManager log;
    log.SetSessionLogPath(missing);
    testing::internal::CaptureStderr();
    log.WriteSessionLog(QStringLiteral("one"));
    log.Flush();
    log.WriteSessionLog(QStringLiteral("two"));
    log.Flush();
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find(missing.toStdString()), std::string::npos) << reported;
    EXPECT_EQ(reported.find('\n'), reported.size() - 1) << reported;
    EXPECT_FALSE(QFile::exists(missing));

    // Once the log can be written, the next line reaches it.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("missing")));
    log.WriteSessionLog(QStringLiteral("three"));
    log.Flush();
    QFile session(missing);
    ASSERT_TRUE(session.open(QIODevice::ReadOnly));
    EXPECT_EQ(session.readAll(), ferry::toUtf16Le(u"three\r\n"));
}

TEST(LogManager, LinesAreGatheredUntilAFlushAndGoToThePathTheyWereWrittenFor)
{
    const QString folder = freshFolder(QStringLiteral("logs"));
    const QString first = folder + QStringLiteral("/first.txt");
    const QString second = folder + QStringLiteral("/second.txt");
    const QString step = folder + QStringLiteral("/LogGenerator.txt");
    {
        CLogManager log;
        log.SetSessionLogPath(first);
        log.SetGeneratorLogPath(step);
        log.WriteBothLogs(QStringLiteral("one"));
        log.WriteSessionLog(QStringLiteral("two"));
        EXPECT_FALSE(QFile::exists(first));
        EXPECT_FALSE(QFile::exists(step));
        log.Flush();
        EXPECT_EQ(logText(first), QStringLiteral("one\r\ntwo\r\n"));
        EXPECT_EQ(logText(step), QStringLiteral("one\r\n"));

        // A new path takes the lines written after it; those gathered before go to the old one.
        log.WriteSessionLog(QStringLiteral("three"));
        log.SetSessionLogPath(second);
        log.WriteSessionLog(QStringLiteral("four"));
        EXPECT_EQ(logText(first), QStringLiteral("one\r\ntwo\r\nthree\r\n"));
        log.WriteGeneratorLog(QStringLiteral("five"));
    }
    // The lines still gathered are written when the manager goes.
    EXPECT_EQ(logText(second), QStringLiteral("four\r\n"));
    EXPECT_EQ(logText(step), QStringLiteral("one\r\nfive\r\n"));
}

TEST(LogManager, LogsAreCreatedPrivateWhateverTheUmaskAndAPlantedFifoIsNotWritten)
{
    const QString folder = freshFolder(QStringLiteral("logs"));
    const QString session = folder + QStringLiteral("/session.txt");
    const QString step = folder + QStringLiteral("/LogGenerator.txt");
    const mode_t previous = ::umask(0);
    {
        CLogManager log;
        log.SetSessionLogPath(session);
        log.SetGeneratorLogPath(step);
        log.WriteBothLogs(QStringLiteral("one"));
        log.Flush();
    }
    ::umask(previous);
    for (const QString &path : {session, step}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path.toStdString();
    }

    // A FIFO under the log's name would block the open until someone reads it.
    const QString fifo = folder + QStringLiteral("/fifo.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    CLogManager log;
    log.SetSessionLogPath(fifo);
    testing::internal::CaptureStderr();
    log.WriteSessionLog(QStringLiteral("lost"));
    log.Flush();
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("is a FIFO, not a regular file"), std::string::npos) << reported;
}
