// Every benchmark program answers --help and -h with its usage and does no
// work, and refuses an option it does not take, or a count that is no whole
// number from 1 up (from 0 up where none means something), with the usage and
// exit 2, before any work too.
#include "test_env.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Runs a benchmark program with the arguments in folder. False, with the
// failure added, when it is still running after a minute: a program that took
// its arguments as work would still be at it.
bool RunsAndEnds(QProcess &process, const QString &folder, const QString &program, const QStringList &arguments)
{
    process.setWorkingDirectory(folder);
    // The executable lies in a folder of its own name: "preview" runs
    // FERRY_BENCH_FOLDER/preview/preview.
    process.start(QStringLiteral(FERRY_BENCH_FOLDER "/%1/%1").arg(program), arguments);
    if (process.waitForFinished(60000))
        return true;
    // After a kill, the wait reaps the process before the QProcess is destroyed.
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << "still running after 60 s";
    return false;
}

} // namespace

TEST(BenchUsage, EveryProgramAnswersHelpAndRefusesAnUnknownOption)
{
    // Each test has its own folder and, at its end, checks that the folder is still empty.
    const QString folder = ferrytest::sandboxFolder() + QStringLiteral("/bench-usage");
    ASSERT_TRUE(QDir().mkpath(folder));
    // FERRY_BENCH_PROGRAMS is a comma-separated list, so "preview,item_lines" gives two programs.
    const QStringList programs = QStringLiteral(FERRY_BENCH_PROGRAMS).split(u',');
    // Two known names must be present; an empty or misread list would otherwise let every loop
    // pass without running anything.
    ASSERT_TRUE(programs.contains(QStringLiteral("item_lines")) && programs.contains(QStringLiteral("preview"))) << programs.join(u' ').toStdString();
    struct Case {
        const char *argument;
        int exitCode;
        bool usageOnStandardOutput;
    };
    // Help answers with exit 0 and usage on standard output only. An unknown option gets exit 2
    // and usage on standard error only.
    const Case cases[] = {{"--help", 0, true}, {"-h", 0, true}, {"--no-such-option", 2, false}};
    for (const QString &program : programs) {
        for (const Case &c : cases) {
            SCOPED_TRACE(program.toStdString() + ' ' + c.argument);
            QProcess process;
            // The timeout has already been recorded as a failure, so the other checks are skipped
            // for this run.
            if (!RunsAndEnds(process, folder, program, {QString::fromLatin1(c.argument)}))
                continue;
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), c.exitCode);
            const QByteArray output = process.readAllStandardOutput();
            const QByteArray errors = process.readAllStandardError();
            // The expected start of usage, for example "usage: preview ".
            const QByteArray usage = "usage: " + program.toUtf8() + ' ';
            if (c.usageOnStandardOutput) {
                EXPECT_TRUE(output.startsWith(usage)) << output.toStdString();
                EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
            } else {
                EXPECT_TRUE(output.isEmpty()) << output.toStdString();
                // mid(2) drops the dashes, so the error must name "no-such-option".
                EXPECT_TRUE(errors.contains(QByteArray(c.argument).mid(2))) << errors.toStdString();
                // The leading newline requires the usage to start a line of its own after the
                // error message.
                EXPECT_TRUE(errors.contains('\n' + usage)) << errors.toStdString();
            }
        }
    }
    EXPECT_TRUE(QDir(folder).isEmpty()) << "a program wrote into its working folder";
}

TEST(BenchUsage, ACountThatIsNoWholeNumberFromOneUpIsRefused)
{
    const QString folder = ferrytest::sandboxFolder() + QStringLiteral("/bench-counts");
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char *program;
        QStringList arguments;
    } cases[] = {
        {"job_list", {"--rows", "abc"}},
        {"job_list", {"--rows", "0"}},
        {"job_list", {"--rows", "12x"}},
        {"job_list", {"--runs", "-1"}},
        {"csv_file", {"--runs", "abc"}},
        {"preview", {"--characters", "abc"}},
        {"preview", {"--characters", "0"}},
        {"item_lines", {"--runs", "abc"}},
        {"item_lines", {"--runs", "0"}},
        {"profile", {"--runs", "abc"}},
        {"profile", {"--runs", "2.5"}},
        {"notes_read", {"--documents", "abc"}},
        {"notes_read", {"--documents", "-1"}},
        {"notes_read", {"--attachment-bytes", "40k"}},
        {"notes_read", {"--rounds", "0"}},
        {"migrate", {"--documents", "abc"}},
        {"migrate", {"--runs", "0"}},
        {"migrate", {"--runs", " 3"}},
        {"pst_write", {".", "abc"}},
        {"pst_open", {".", "1024", "4k"}},
    };
    for (const auto &c : cases) {
        // The trace reads, for example, "job_list --rows abc".
        SCOPED_TRACE(c.program + (' ' + c.arguments.join(u' ')).toStdString());
        QProcess process;
        if (!RunsAndEnds(process, folder, QLatin1String(c.program), c.arguments))
            continue;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
        const QByteArray errors = process.readAllStandardError();
        // The refused value is always the last argument, and the error must quote it: "abc" must
        // appear as "abc" in quotes, and " 3" keeps its space.
        EXPECT_TRUE(errors.contains("\"" + c.arguments.last().toUtf8() + '"')) << errors.toStdString();
        // The usage must follow the error on a new line.
        EXPECT_TRUE(errors.contains("\nusage: " + QByteArray(c.program) + ' ')) << errors.toStdString();
    }
    // A refused count must not have led any program to write a file.
    EXPECT_TRUE(QDir(folder).isEmpty()) << "a program wrote into its working folder";
}
