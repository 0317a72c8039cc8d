#include "engine/log_manager.h"

#include "engine_test_support.h"
#include "platform/text/utf16_file.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace enginetest;

TEST(LogManager, EachWriteAppendsItsTextAndALineEndInUtf16)
{
    const QString folder = freshFolder(QStringLiteral("logs"));
    CLogManager log;
    log.WriteSessionLog(QStringLiteral("before"));
    log.WriteGeneratorLog(QStringLiteral("before"));
    EXPECT_TRUE(QDir(folder).isEmpty());

    log.SetSessionLogPath(folder + QStringLiteral("/session.txt"));
    log.SetGeneratorLogPath(folder + QStringLiteral("/LogGenerator.txt"));
    log.WriteGeneratorLog(QStringLiteral("A"));
    log.WriteGeneratorLog(QStringLiteral("\r\n"));
    log.WriteBothLogs(QStringLiteral("Größe €"));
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
    log.WriteSessionLog(QStringLiteral("two"));
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find(missing.toStdString()), std::string::npos) << reported;
    EXPECT_EQ(reported.find('\n'), reported.size() - 1) << reported;
    EXPECT_FALSE(QFile::exists(missing));

    // Once the log can be written, the next line reaches it.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("missing")));
    log.WriteSessionLog(QStringLiteral("three"));
    QFile session(missing);
    ASSERT_TRUE(session.open(QIODevice::ReadOnly));
    EXPECT_EQ(session.readAll(), ferry::toUtf16Le(u"three\r\n"));
}
