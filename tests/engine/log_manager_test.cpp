/*
 * Exercises CLogManager's two logs, the session log and the generator (step) log, each with a path
 * that can be set and changed. Written lines are gathered in memory, and a Flush or the manager's
 * destruction appends them in UTF-16LE with a CRLF after each, to the path that was current when
 * they were written. A file that cannot be written is reported once on stderr, and later lines
 * still reach it once it can be written. Log files are created with mode 0600, and a FIFO is
 * refused. Losses recorded for one item are listed up to kMaxItemLossesOfAKind of each kind, and a
 * count line stands for the rest.
 */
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
    // Lines written before any path is set create no file, and they never appear in a log later
    // on.
    log.Flush();
    EXPECT_TRUE(QDir(folder).isEmpty());

    log.SetSessionLogPath(folder + QStringLiteral("/session.txt"));
    log.SetGeneratorLogPath(folder + QStringLiteral("/LogGenerator.txt"));
    log.WriteGeneratorLog(QStringLiteral("A"));
    // Each write gets its own CRLF, so "A" and then "\r\n" yield "A\r\n\r\n\r\n".
    log.WriteGeneratorLog(QStringLiteral("\r\n"));
    // The same line goes to both logs, and characters beyond Latin-1 are kept through UTF-16.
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
    // The parent folder does not exist, so every flush to this path fails.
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
    // The only newline in the captured stderr is its last character: the two failing flushes are
    // reported in one line.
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
        // Nothing is written before the flush.
        EXPECT_FALSE(QFile::exists(first));
        EXPECT_FALSE(QFile::exists(step));
        log.Flush();
        EXPECT_EQ(logText(first), QStringLiteral("one\r\ntwo\r\n"));
        EXPECT_EQ(logText(step), QStringLiteral("one\r\n"));

        // A new path takes the lines written after it; those gathered before go to the old one.
        log.WriteSessionLog(QStringLiteral("three"));
        // Changing the path writes the lines gathered for the old path to that path, as the next
        // check shows with no Flush between.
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
    // With a umask of 0, the created files would take whatever mode the open asks for, so 0600
    // shows that the manager asks for owner-only access itself.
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
        // Only the permission bits are compared; the file-type bits are masked off.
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
    // The open is not left waiting on the FIFO, and the refusal is reported on stderr.
    EXPECT_NE(reported.find("is a FIFO, not a regular file"), std::string::npos) << reported;
}

// An item lists the first kMaxItemLossesOfAKind losses of each kind, in both
// logs and in its losses alike; the others are counted, one loss for each kind
// of which there were more, naming it by its first loss. A kind is the text
// of the loss before its arguments, or the kind named for a text made
// elsewhere; the arguments replace %1, %2... all at once.
TEST(LogManager, AnItemListsTheFirstLossesOfAKindAndOneLineCountsTheRest)
{
    const QString folder = freshFolder(QStringLiteral("logs"));
    CLogManager log;
    log.SetSessionLogPath(folder + QStringLiteral("/session.txt"));
    log.SetGeneratorLogPath(folder + QStringLiteral("/LogGenerator.txt"));
    const QString missing = QStringLiteral("Failed : the attachment file \"%1\" is not a file of the work folder");
    const QString refused = QStringLiteral("Refused : the inline image \"%1\" with %2");
    const QString guessed = QStringLiteral("The file name \"%1\" names no charset and is not UTF-8.");
    // Number of losses of each kind per case; 155325 is far past the bound and checks the count
    // line for a large number.
    const struct {
        const char *name;
        int missing, refused, guessed; // losses of each kind
    } cases[] = {
        {"few of each", 2, 1, 3},
        {"each kind at the bound", kMaxItemLossesOfAKind, kMaxItemLossesOfAKind, kMaxItemLossesOfAKind},
        {"two kinds past it", 155325, 1, kMaxItemLossesOfAKind + 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The losses are per item, so they are cleared between cases while both log files keep
        // growing.
        log.ClearItemLosses();
        QStringList expected;
        // The kinds are written interleaved, one of each per round, so the expected list keeps the
        // order in which they were written.
        for (int i = 0; i < std::max({c.missing, c.refused, c.guessed}); ++i) {
            if (i < c.missing) {
                log.WriteItemLoss(missing, QString::number(i));
                if (i < kMaxItemLossesOfAKind)
                    expected << missing.arg(i);
            }
            if (i < c.refused) {
                // The substitution is done all at once: the "%2" and "%1" that the arguments bring
                // in are not substituted again, and the loss reads: inline image "%2" with error
                // %1.
                log.WriteItemLoss(refused, QStringLiteral("%2"), QStringLiteral("error %1"));
                expected << QStringLiteral("Refused : the inline image \"%2\" with error %1");
            }
            if (i < c.guessed) {
                // Every loss of this call is of the kind "names", whatever its text, so the texts
                // that differ by i count as one kind.
                log.WriteItemLossOfKind(QStringLiteral("names"), guessed.arg(i));
                if (i < kMaxItemLossesOfAKind)
                    expected << guessed.arg(i);
            }
        }
        // For the guessed kind at the bound plus one, the line names kMaxItemLossesOfAKind + 1
        // losses and says that the last 1 of them is not listed.
        const auto counted = [](int count, const QString &first) {
            return QStringLiteral("Failed : the item has %1 losses like \"%2\", more than the 100 of a kind one item "
                                  "lists: the last %3 of them are not listed")
                .arg(count)
                .arg(first)
                .arg(count - kMaxItemLossesOfAKind);
        };
        // The count lines come after all listed losses, one for each kind past the bound, in the
        // order in which the kinds were first written.
        if (c.missing > kMaxItemLossesOfAKind)
            expected << counted(c.missing, missing.arg(0));
        if (c.guessed > kMaxItemLossesOfAKind)
            expected << counted(c.guessed, guessed.arg(0));
        // Adds the count lines to the item's losses, which ItemLosses then returns after the
        // listed ones.
        log.CountItemLossesLeftOut();
        EXPECT_EQ(log.ItemLosses(), expected);
        log.Flush();
        // Each log must end with exactly these lines, so no other line was written between them.
        const QString text = expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        // The lines of the case, and no other line between them.
        for (const char *name : {"/session.txt", "/LogGenerator.txt"})
            EXPECT_TRUE(logText(folder + QLatin1String(name)).endsWith(text)) << name;
    }
}
