/*
 * Tests ChildProgram, which starts a program through a StarterLink and then learns how it ended.
 * Each test starts either the process probe, which exits by itself with a status it chooses, or
 * the system's sleep program, which runs until a signal ends it. The tests check that the end is
 * learned only once the child has ended and stays learned, that a failed start gives a reason and
 * still uses up the link, that a child let go while running leaves no zombie, and how
 * programEndText words each kind of end.
 */
#include "platform/process/child_program.h"

#include "hang_limit.h"
#include "platform/process/starter_link.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

using ferry::ChildProgram;
using ferry::ProgramEnd;
using ferry::StarterLink;

namespace {

// The probe writes its pid and its arguments to the file named by its first argument, and exits
// with the number of arguments after that first one.
const QString kProbe = QStringLiteral(PROCESS_PROBE_PROGRAM);

// Returns nullptr without a failed expectation when no link can be made, so the caller's
// ASSERT_TRUE reports it. A failed start does record a failure, with its reason. Either way the
// link is destroyed on return, so the child is the only holder of its end.
std::unique_ptr<ChildProgram> startChild(const QString &program, const QStringList &arguments)
{
    QString error;
    const std::unique_ptr<StarterLink> link = StarterLink::create(&error);
    if (!link)
        return nullptr;
    std::unique_ptr<ChildProgram> child = ChildProgram::start(program, arguments, *link, &error);
    EXPECT_TRUE(child) << error.toStdString();
    // The link's end went to the child alone.
    EXPECT_EQ(link->startedEnd(), -1);
    return child;
}

// A program that waits until it is ended.
QString waiter()
{
    // Empty when no sleep program is found on the search path, and then the tests that need it are
    // skipped.
    return QStandardPaths::findExecutable(QStringLiteral("sleep"));
}

} // namespace

TEST(ChildProgram, ItsEndIsLearnedWithItsExitStatusOrTheSignalThatEndedIt)
{
    if (waiter().isEmpty())
        GTEST_SKIP() << "no sleep program";
    const QString report = ferrytest::sandboxFolder() + QStringLiteral("/child-report");
    // The second case gives the probe the report path and three more arguments, so it exits with 5
    // - 2 = 3. The signal cases use sleep so that the child is still running when it is signalled.
    const struct {
        const char *name;
        int signal;            // 0: the probe exits by itself
        QStringList arguments; // of the probe
        QString text;
    } cases[] = {
        {"exit status 0", 0, {report}, "it exited with status 0"},
        {"exit status 3", 0, {report, "a", "b", "c"}, "it exited with status 3"},
        {"killed", SIGKILL, {}, "it was killed by signal 9 (SIGKILL)"},
        {"crashed", SIGSEGV, {}, "it was killed by signal 11 (SIGSEGV)"},
        {"terminated", SIGTERM, {}, "it was killed by signal 15 (SIGTERM)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The signal cases run "sleep 600", which is long enough that only the signal ends them
        // within kHangLimit.
        std::unique_ptr<ChildProgram> child =
            c.signal == 0 ? startChild(kProbe, c.arguments) : startChild(waiter(), {QStringLiteral("600")});
        ASSERT_TRUE(child);
        EXPECT_GT(child->pid(), 0);
        if (c.signal != 0) {
            // Running: a look says so and learns nothing.
            EXPECT_FALSE(child->waitForEnd(std::chrono::milliseconds(0)));
            EXPECT_FALSE(child->end());
            // The signal goes straight to the pid, so ChildProgram learns of it only through
            // waiting.
            ASSERT_EQ(::kill(pid_t(child->pid()), c.signal), 0);
        }
        // Waits at most kHangLimit, so a child that never ends fails the test instead of hanging
        // it.
        ASSERT_TRUE(child->waitForEnd(ferrytest::kHangLimit));
        ASSERT_TRUE(child->end());
        EXPECT_EQ(ferry::programEndText(*child->end()), c.text);
        // Once ended it stays ended, and is not waited for again.
        EXPECT_TRUE(child->waitForEnd(std::chrono::milliseconds(0)));
    }
}

TEST(ChildProgram, AProgramThatCannotBeStartedGivesItsReasonAndLetsTheLinkGo)
{
    QString error;
    const std::unique_ptr<StarterLink> link = StarterLink::create(&error);
    ASSERT_TRUE(link);
    // The start fails before any process exists, yet it still takes the link's started end.
    EXPECT_FALSE(ChildProgram::start(QStringLiteral("/no/such/program"), {}, *link, &error));
    EXPECT_EQ(error, "Cannot start \"/no/such/program\": the program does not exist.");
    EXPECT_EQ(link->startedEnd(), -1);
    // The link is handed over once only.
    EXPECT_FALSE(ChildProgram::start(kProbe, {}, *link, &error));
    EXPECT_TRUE(error.contains("its link cannot be handed over")) << error.toStdString();
}

// A child whose handle went while it ran is reaped once it ends: nothing of it
// stays in the process table.
TEST(ChildProgram, AChildLetGoWhileItRunsLeavesNoZombie)
{
    if (waiter().isEmpty())
        GTEST_SKIP() << "no sleep program";
    std::unique_ptr<ChildProgram> child = startChild(waiter(), {QStringLiteral("600")});
    ASSERT_TRUE(child);
    const pid_t pid = pid_t(child->pid());
    // Drops the handle while the child still runs, so any reaping of the child has to happen
    // without it.
    child.reset();
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    // A zombie keeps its /proc entry until it is reaped, so the entry disappearing shows that the
    // child was reaped.
    const QString entry = QStringLiteral("/proc/%1").arg(pid);
    const auto limit = std::chrono::steady_clock::now() + ferrytest::kHangLimit;
    while (QFileInfo::exists(entry) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(QFileInfo::exists(entry));
}

TEST(ChildProgram, EndTextsNameEveryKindOfEnd)
{
    // The flag true on a signal end adds the core dump clause, and an unknown end needs neither a
    // number nor the flag.
    EXPECT_EQ(ferry::programEndText({ProgramEnd::Kind::Exited, 1, false}), "it exited with status 1");
    EXPECT_EQ(ferry::programEndText({ProgramEnd::Kind::Signaled, 6, true}),
              "it was killed by signal 6 (SIGABRT) and left a core dump");
    EXPECT_EQ(ferry::programEndText({ProgramEnd::Kind::Unknown, 0, false}), "how it ended cannot be learned");
}
