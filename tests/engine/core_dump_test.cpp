// The programs that hold a password leave no core file when a signal ends
// them: the engine, and the launcher waiting for the password on its input.
#include "engine_driver.h"
#include "engine_test_support.h"

#include "platform/guid/guid.h"
#include "platform/window/window_messages.h"
#include "shared/engine_messages.h"
#include "shared/work_files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace enginetest;

namespace {

// The limits only stop a broken run.
constexpr int kLimitMs = 20000;

// The state letter of the process's main thread ('R' running, 'S' sleeping,
// 'D' waiting for the disk ...), which every user may read; 0 when unknown.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "pid (name) S ...": the name may hold blanks and parentheses.
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd >= 0 && nameEnd + 2 < line.size() ? line[nameEnd + 2] : 0;
}

// True once the process waits in a read of its standard input. Its current
// system call tells that exactly, but once the program keeps itself out of core
// dumps only root may read it; for any other user the program is then past
// that call, and its first sleep is the wait for its input.
bool readingStandardInput(qint64 pid)
{
    QFile syscall(QStringLiteral("/proc/%1/syscall").arg(pid));
    const QByteArray call = syscall.open(QIODevice::ReadOnly) ? syscall.readAll() : QByteArray();
    if (!call.isEmpty())
        return call.startsWith("0 0x0 ");
    return processState(pid) == 'S';
}

// Runs the program in a fresh folder with core files allowed, waits until it
// is ready, ends it with SIGQUIT (whose default is a core dump) and tells
// whether a core file came.
bool leavesCoreFile(const QString &program, const QStringList &arguments,
                    const std::function<bool(QProcess &)> &ready)
{
    const QString folder = freshFolder(QStringLiteral("cores"));
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setChildProcessModifier([] {
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_CORE, &unlimited);
    });
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForStarted()) << program.toStdString();
    const QDeadlineTimer limit(kLimitMs);
    while (!ready(process) && !limit.hasExpired())
        process.waitForFinished(10);
    EXPECT_FALSE(limit.hasExpired()) << program.toStdString() << " did not get ready";
    ::kill(pid_t(process.processId()), SIGQUIT);
    EXPECT_TRUE(process.waitForFinished(kLimitMs));
    const QStringList cores = QDir(folder).entryList({QStringLiteral("core*")}, QDir::Files);
    for (const QString &core : cores)
        QFile::remove(folder + u'/' + core);
    return !cores.isEmpty();
}

} // namespace

TEST(CoreDumps, TheEngineAndTheLauncherLeaveNoCoreFile)
{
    const auto waitsForInput = [](QProcess &p) { return readingStandardInput(p.processId()); };
    // A program that may be dumped shows whether this system writes core files
    // into the working folder at all.
    if (!leavesCoreFile(QStringLiteral("cat"), {}, waitsForInput))
        GTEST_SKIP() << "this system writes no core file into the working folder (see /proc/sys/kernel/core_pattern)";

    const QString title = shared::kEngineTitlePrefix.toString() + ferry::newGuidString();
    EXPECT_FALSE(leavesCoreFile(enginePath(), {title}, [&title](QProcess &) { return ferry::window::findWindow(title).has_value(); }))
        << "the engine";
    EXPECT_FALSE(leavesCoreFile(QFileInfo(enginePath()).path() + QStringLiteral("/Ferryrun"),
                                {QStringLiteral("<jdoe><><FERRY><> ") + title}, waitsForInput))
        << "the launcher";
}
