/*
 * Tests SingleInstanceLock: tryAcquire() for a name in a folder answers Acquired, AlreadyRunning
 * or Failed. A second lock on the same name is refused, whether it is in this process or in
 * another one, which runs the holder program and reports its answer on its first line of output.
 * The lock is freed when its holder is destroyed or killed, after which a refused lock may ask
 * again. lockFileName() maps any name to a single plain file name in the folder.
 */
#include "platform/instance/single_instance_lock.h"

#include "hang_limit.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

using Result = ferry::SingleInstanceLock::Result;

namespace {

// Each test has its own folder, so lock files left by one test never answer for another.
QString lockFolder(const char *name)
{
    return ferrytest::sandboxFolder() + QStringLiteral("/locks/") + QLatin1String(name);
}

// Starts the holder program and returns its first line ("acquired", "running", ...).
QByteArray startHolder(QProcess &holder, const QString &folder, const QString &name)
{
    // The holder takes the folder and then the name. Every wait is bounded by the hang limit, so a
    // stuck holder fails the test with a message instead of hanging it.
    holder.start(QStringLiteral(LOCK_HOLDER_PROGRAM), {folder, name});
    if (!holder.waitForStarted(ferrytest::kHangLimitMs))
        return "not started: " + holder.errorString().toUtf8();
    // A read may deliver only part of the line, so the loop waits until a whole line is there.
    while (!holder.canReadLine()) {
        if (!holder.waitForReadyRead(ferrytest::kHangLimitMs))
            return "no answer";
    }
    return holder.readLine().trimmed();
}

} // namespace

TEST(SingleInstanceLock, SecondHolderInThisProcessIsRefusedUntilTheFirstEnds)
{
    const QString folder = lockFolder("local");
    auto first = std::make_unique<ferry::SingleInstanceLock>(ferry::kFerrymailInstanceName, folder);
    ASSERT_EQ(first->tryAcquire(), Result::Acquired) << first->errorString().toStdString();
    // A lock that is already held answers Acquired again, not AlreadyRunning.
    EXPECT_EQ(first->tryAcquire(), Result::Acquired) << "asking again keeps the lock";

    ferry::SingleInstanceLock second(ferry::kFerrymailInstanceName, folder);
    EXPECT_EQ(second.tryAcquire(), Result::AlreadyRunning);
    ferry::SingleInstanceLock other(QStringLiteral("another name"), folder);
    EXPECT_EQ(other.tryAcquire(), Result::Acquired) << "names are independent";

    // Destroying the first lock frees it, and the lock refused before now gets it.
    first.reset();
    EXPECT_EQ(second.tryAcquire(), Result::Acquired);
}

TEST(SingleInstanceLock, AnotherProcessIsRefusedAndAKilledHoldersLockIsTakenOver)
{
    const QString folder = lockFolder("processes");
    QProcess holder;
    ASSERT_EQ(startHolder(holder, folder, ferry::kFerrymailInstanceName), "acquired");

    ferry::SingleInstanceLock mine(ferry::kFerrymailInstanceName, folder);
    EXPECT_EQ(mine.tryAcquire(), Result::AlreadyRunning);

    // The killed holder gets no chance to release anything, yet its lock is still taken over
    // below.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(ferrytest::kHangLimitMs));
    EXPECT_EQ(mine.tryAcquire(), Result::Acquired) << mine.errorString().toStdString();

    QProcess late;
    EXPECT_EQ(startHolder(late, folder, ferry::kFerrymailInstanceName), "running");
    // Closing its input ends the holder's wait for input, so it exits and its refused lock goes
    // with it.
    late.closeWriteChannel();
    EXPECT_TRUE(late.waitForFinished(ferrytest::kHangLimitMs));
}

TEST(SingleInstanceLock, AnyNameGivesOneDistinctPlainFileInTheFolder)
{
    const QString folder = lockFolder("names");
    // These are path pieces, dots, a name with a backslash and braces, non-ASCII text, and two
    // 300-character names that differ only in their last character: each must still map to a
    // distinct file.
    const QStringList names = {
        ferry::kFerrymailInstanceName, QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../escape"),
        QStringLiteral("a/b/c"), QStringLiteral("Global/{991267F0}"), QStringLiteral("\u00E9\u4E2D \U0001F600"),
        QString(300, QLatin1Char('x')), QString(300, QLatin1Char('x')) + QLatin1Char('y'),
    };
    std::vector<std::unique_ptr<ferry::SingleInstanceLock>> locks;
    QSet<QString> files;
    for (const QString &name : names) {
        const QString file = ferry::SingleInstanceLock::lockFileName(name);
        EXPECT_FALSE(file.contains(QLatin1Char('/'))) << file.toStdString();
        EXPECT_FALSE(file.startsWith(QLatin1Char('.'))) << file.toStdString();
        // 255 bytes is the usual limit on a single file name on Linux file systems.
        EXPECT_LE(QFile::encodeName(file).size(), 255);
        files.insert(file);
        locks.push_back(std::make_unique<ferry::SingleInstanceLock>(name, folder));
        EXPECT_EQ(locks.back()->tryAcquire(), Result::Acquired) << locks.back()->errorString().toStdString();
    }
    EXPECT_EQ(files.size(), names.size());
    // The folder holds one entry per lock and no folders, so no slash in a name created a
    // subfolder.
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    EXPECT_EQ(entries.size(), names.size()) << entries.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    // Reserved characters are percent-encoded and ".lock" is appended.
    EXPECT_EQ(ferry::SingleInstanceLock::lockFileName(ferry::kFerrymailInstanceName),
              QStringLiteral("Global%5C%7B991267F0-DCC6-49b5-9C61-DE92275C3188%7D.lock"));
}

TEST(SingleInstanceLock, UnusableLockFileIsAFailureWithAReason)
{
    const QString folder = lockFolder("linked");
    QDir().mkpath(folder);
    const QString name = QStringLiteral("planted");
    // A symbolic link planted at the lock file's name points to a file that does not exist: the
    // lock must fail with a reason and must not create the file through the link.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/elsewhere"), folder + QLatin1Char('/') + ferry::SingleInstanceLock::lockFileName(name)));
    ferry::SingleInstanceLock lock(name, folder);
    EXPECT_EQ(lock.tryAcquire(), Result::Failed);
    EXPECT_FALSE(lock.errorString().isEmpty());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/elsewhere")));

    ferry::SingleInstanceLock unnamed(QString(), folder);
    EXPECT_EQ(unnamed.tryAcquire(), Result::Failed);
}

TEST(SingleInstanceLock, DefaultsToTheRuntimeFolder)
{
    // With no folder given, the lock file is made in the sandbox home's Runtime folder.
    ferry::SingleInstanceLock lock(ferry::kFerrymailInstanceName);
    ASSERT_EQ(lock.tryAcquire(), Result::Acquired) << lock.errorString().toStdString();
    EXPECT_TRUE(QFile::exists(ferrytest::sandboxFolder() + QStringLiteral("/home/Runtime/")
                              + ferry::SingleInstanceLock::lockFileName(ferry::kFerrymailInstanceName)));
}
