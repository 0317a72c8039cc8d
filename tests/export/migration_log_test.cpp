// The wizard's lines in the engine's session logs: each file's lines where its
// engine writes, a summary of the run in the last log, and no line anywhere
// but in a session log of the log folder.

#include "export/migration_log.h"

#include "planted_fifo_watch.h"
#include "platform/folders/user_folders.h"
#include "platform/text/utf16_file.h"
#include "test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A session log as the engine begins it.
QString EngineLog(const QString &name)
{
    const QString path = ferry::logFolder().path + name;
    EXPECT_TRUE(ferry::writeUtf16File(path, QStringLiteral("Login Outlook Successful\r\n")));
    return path;
}

QStringList Lines(const QString &path)
{
    QStringList lines = ferry::readUtf16File(path).value_or(QString()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TEST(MigrationLog, EachFilesLinesGoWhereItsEngineWritesAndTheLastLogSumsUpTheRun)
{
    const QString first = EngineLog(QStringLiteral("A_01_02_2024_10_00_00.txt"));
    const QString second = EngineLog(QStringLiteral("B_01_02_2024_10_00_01.txt"));
    CMigrationLog log;
    log.StartRun();
    // A file saved by its own engine.
    log.StartFile(QStringLiteral("/nsf/a.nsf"));
    log.SetSessionLog(first);
    log.WriteLine(QStringLiteral("lost 1 of a"));
    log.WriteLine(QStringLiteral("lost 2 of a"));
    log.EndFile(QStringLiteral("Partly Failed: 1 item(s) saved, 2 not saved"));
    // The next file's engine names its own log before the file's first line.
    log.StartFile(QStringLiteral("/nsf/b.nsf"));
    log.SetSessionLog(second);
    log.WriteLine(QStringLiteral("lost 1 of b"));
    log.EndFile(QStringLiteral("Completed with exceptions: 1 item(s) saved with a loss"));
    // A file whose folders could not be listed starts no engine.
    log.StartFile(QStringLiteral("/nsf/c.nsf"));
    log.EndFile(QStringLiteral("Error while parsing folders"));
    log.EndRun();

    EXPECT_EQ(Lines(first), (QStringList{"Login Outlook Successful", "Source file : /nsf/a.nsf", "lost 1 of a",
                                         "lost 2 of a",
                                         "Status of /nsf/a.nsf : Partly Failed: 1 item(s) saved, 2 not saved"}));
    EXPECT_EQ(Lines(second),
              (QStringList{"Login Outlook Successful", "Source file : /nsf/b.nsf", "lost 1 of b",
                           "Status of /nsf/b.nsf : Completed with exceptions: 1 item(s) saved with a loss",
                           "Source file : /nsf/c.nsf", "Status of /nsf/c.nsf : Error while parsing folders",
                           "Migration summary : 3 source files",
                           "Status of /nsf/a.nsf : Partly Failed: 1 item(s) saved, 2 not saved",
                           "Its session log : " + first, "lost 1 of a", "lost 2 of a",
                           "Status of /nsf/b.nsf : Completed with exceptions: 1 item(s) saved with a loss",
                           "Status of /nsf/c.nsf : Error while parsing folders"}));

    // A run of one file needs no summary; the next run forgets the files of the last.
    log.StartRun();
    log.StartFile(QStringLiteral("/nsf/d.nsf"));
    log.EndFile(QStringLiteral("Process Completed: 2 item(s) saved"));
    log.EndRun();
    EXPECT_EQ(Lines(second).mid(13), (QStringList{"Source file : /nsf/d.nsf",
                                                  "Status of /nsf/d.nsf : Process Completed: 2 item(s) saved"}));
}

TEST(MigrationLog, OnlyAnExistingSessionLogOfTheLogFolderIsWritten)
{
    const QString outside = ferrytest::sandboxFolder() + QStringLiteral("/outside.txt");
    const QString link = ferry::logFolder().path + QStringLiteral("link_01_02_2024_10_00_00.txt");
    const QString missing = ferry::logFolder().path + QStringLiteral("missing_01_02_2024_10_00_00.txt");
    ASSERT_TRUE(ferry::writeUtf16File(outside, QStringLiteral("keep\r\n")));
    QFile::remove(link);
    QFile::remove(missing);
    ASSERT_TRUE(QFile::link(outside, link));
    for (const QString &path : {outside, link, missing, QStringLiteral("relative.txt")}) {
        SCOPED_TRACE(path.toStdString());
        CMigrationLog log;
        log.StartRun();
        log.SetSessionLog(path);
        log.StartFile(QStringLiteral("/nsf/a.nsf"));
        log.WriteLine(QStringLiteral("lost"));
        log.EndFile(QStringLiteral("Failed: 1 item(s) failed"));
    }
    EXPECT_EQ(Lines(outside), QStringList{"keep"});
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(QFile::exists(QStringLiteral("relative.txt")));
}

// The log folder is shared with the engine, and another process of the user
// can put anything under a session log's name: a hard link of a file
// elsewhere gets no line, a FIFO holds nothing up, and the run keeps the first
// refusal, naming the log, for its end.
TEST(MigrationLog, AHardLinkOrAFifoUnderTheSessionLogsNameIsRefusedWithItsName)
{
    const QString outside = ferrytest::sandboxFolder() + QStringLiteral("/outside-session-log.txt");
    ASSERT_TRUE(ferry::writeUtf16File(outside, QStringLiteral("keep\r\n")));
    const QString hardLink = ferry::logFolder().path + QStringLiteral("hard_01_02_2024_10_00_00.txt");
    const QString fifo = ferry::logFolder().path + QStringLiteral("fifo_01_02_2024_10_00_00.txt");
    QFile::remove(hardLink);
    QFile::remove(fifo);
    ASSERT_EQ(::link(QFile::encodeName(outside).constData(), QFile::encodeName(hardLink).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        QString path;
        QString reason;
    };
    const Case cases[] = {
        {hardLink, QStringLiteral("\"%1\" has 2 links; a work file has only one").arg(hardLink)},
        {fifo, QStringLiteral("\"%1\" is a FIFO, not a regular file").arg(fifo)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        CMigrationLog log;
        EXPECT_TRUE(ferrytest::runsWithin(std::chrono::seconds(20), {fifo}, [&] {
            log.StartRun();
            log.SetSessionLog(c.path);
            log.StartFile(QStringLiteral("/nsf/a.nsf"));
            log.WriteLine(QStringLiteral("lost"));
            log.EndFile(QStringLiteral("Failed: 1 item(s) failed"));
            log.EndRun();
        })) << "a line waited for the FIFO";
        EXPECT_EQ(log.Refusal(), QStringLiteral("The migration log could not be written: ") + c.reason);
        // The next run starts without it.
        log.StartRun();
        EXPECT_EQ(log.Refusal(), QString());
    }
    EXPECT_EQ(Lines(outside), QStringList{"keep"});
    QFile::remove(hardLink);
    QFile::remove(fifo);
}
