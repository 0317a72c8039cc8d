#include "platform/folders/work_file.h"

#include "file_bytes.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <vector>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using ferrytest::fileContents;
using ferrytest::plantFile;
using ferry::WorkFileError;
using ferry::WorkFileMode;

namespace {

QString scratch(const QString &name)
{
    const QString folder = ferrytest::sandboxFolder() + QStringLiteral("/work-file/");
    QDir().mkpath(folder);
    return folder + name;
}

// A fresh name in the scratch folder: whatever had it is gone.
QString fresh(const QString &name)
{
    const QString path = scratch(name);
    ::unlink(QFile::encodeName(path).constData());
    QDir(path).removeRecursively();
    return path;
}

// The bytes this process has sent to the disk so far: what it wrote into the
// page cache, less what was dropped from it before it reached the disk.
qint64 bytesSentToDisk()
{
    QFile io(QStringLiteral("/proc/self/io"));
    qint64 written = 0, cancelled = 0;
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("write_bytes: "))
            written = line.mid(13).toLongLong();
        else if (line.startsWith("cancelled_write_bytes: "))
            cancelled = line.mid(23).toLongLong();
    }
    return written - cancelled;
}

} // namespace

TEST(WorkFile, ReadsReplacesAndAppendsAPlainFile)
{
    const QString path = fresh(QStringLiteral("plain.txt"));
    WorkFileError error;
    ASSERT_TRUE(ferry::writeWorkFile(path, "first text", WorkFileMode::Replace, &error)) << error.reason.toStdString();
    ASSERT_TRUE(ferry::writeWorkFile(path, "second", WorkFileMode::Replace));
    ASSERT_TRUE(ferry::writeWorkFile(path, "+more", WorkFileMode::Append));
    EXPECT_EQ(ferry::readWorkFile(path), QByteArray("second+more"));
    const QByteArray large(3 * 1024 * 1024 + 7, 'z');
    ASSERT_TRUE(ferry::writeWorkFile(path, large, WorkFileMode::Replace));
    EXPECT_EQ(ferry::readWorkFile(path), large);

    QFile file;
    ASSERT_TRUE(ferry::openWorkFile(file, path, WorkFileMode::Append));
    EXPECT_EQ(file.write("!"), 1);
    file.close();
    EXPECT_EQ(fileContents(path), large + '!');

    const QString missing = fresh(QStringLiteral("missing.txt"));
    EXPECT_FALSE(ferry::readWorkFile(missing, &error));
    EXPECT_TRUE(error.missing);
    EXPECT_TRUE(error.reason.contains(missing)) << error.reason.toStdString();
}

TEST(WorkFile, ReadsUpToTheBoundItIsGiven)
{
    const QString path = fresh(QStringLiteral("bounded.txt"));
    ASSERT_TRUE(plantFile(path, "0123456789"));
    EXPECT_EQ(ferry::readWorkFile(path, nullptr, 10), QByteArray("0123456789"));
    WorkFileError error;
    EXPECT_FALSE(ferry::readWorkFile(path, &error, 9));
    EXPECT_EQ(error.reason, QStringLiteral("\"%1\" holds 10 bytes, more than the 9 bytes a work file may hold").arg(path));
}

// Most work files are deleted a moment after they are written: a new one must
// not be sent to the disk when it is closed, which a truncation would ask of
// some file systems (ext4, XFS). Its bytes stay in the page cache and go with
// the file.
TEST(WorkFile, ANewFileWrittenAndDeletedNeverReachesTheDisk)
{
    // A file system in memory sends nothing to a disk, whatever is asked of it:
    // there this test could not fail.
    struct statfs place {};
    ASSERT_EQ(::statfs(QFile::encodeName(scratch(QString())).constData(), &place), 0) << std::strerror(errno);
    if (place.f_type == TMPFS_MAGIC || place.f_type == RAMFS_MAGIC)
        GTEST_SKIP() << "the temporary folder " << scratch(QString()).toStdString()
                     << " is in memory (tmpfs), from where nothing ever goes to a disk: run this test with TMPDIR on a"
                        " disk's file system";
    const QByteArray bytes(256 * 1024, 'w');
    const qint64 before = bytesSentToDisk();
    ASSERT_GE(before, 0);
    for (int i = 0; i < 8; ++i) {
        const QString path = fresh(QStringLiteral("short-lived.txt"));
        ASSERT_TRUE(ferry::writeWorkFile(path, bytes, WorkFileMode::Replace));
        const QString opened = fresh(QStringLiteral("short-lived-opened.txt"));
        QFile file;
        ASSERT_TRUE(ferry::openWorkFile(file, opened, WorkFileMode::Replace));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::remove(opened));
    }
    // Far less than the 4 MiB written: what others happened to flush meanwhile.
    EXPECT_LT(bytesSentToDisk() - before, qint64(bytes.size()));

    // A file that holds bytes is still emptied before it is written.
    const QString kept = fresh(QStringLiteral("kept.txt"));
    ASSERT_TRUE(plantFile(kept, "a longer old text"));
    ASSERT_TRUE(ferry::writeWorkFile(kept, "new", WorkFileMode::Replace));
    EXPECT_EQ(fileContents(kept), "new");
}

TEST(WorkFile, CreatesFilesPrivateWhateverTheUmask)
{
    const mode_t previous = ::umask(0);
    const auto restore = qScopeGuard([previous] { ::umask(previous); });
    for (const WorkFileMode mode : {WorkFileMode::Replace, WorkFileMode::Append}) {
        const QString path = fresh(QStringLiteral("new.txt"));
        ASSERT_TRUE(ferry::writeWorkFile(path, "x", mode));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

// A work file opened now is read later, also on another thread, whole and
// once, however its name has changed meanwhile.
TEST(WorkFile, AnOpenedWorkFileIsReadLaterEvenWhenItsNameHasGone)
{
    const QString path = fresh(QStringLiteral("opened.txt"));
    const QByteArray large(3 * 1024 * 1024 + 7, 'z');
    ASSERT_TRUE(ferry::writeWorkFile(path, large, WorkFileMode::Replace));
    ferry::OpenedWorkFile opened(path);
    ASSERT_TRUE(opened.isOpen());
    EXPECT_EQ(opened.size(), large.size());
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(ferry::writeWorkFile(path, "the next file", WorkFileMode::Replace));
    std::optional<QByteArray> read;
    std::thread reader([&] { read = opened.readAll(); });
    reader.join();
    EXPECT_EQ(read, large);
    WorkFileError error;
    EXPECT_FALSE(opened.readAll(&error));
    EXPECT_TRUE(error.reason.contains(QStringLiteral("is not open"))) << error.reason.toStdString();

    ferry::OpenedWorkFile missing(fresh(QStringLiteral("missing.txt")), &error);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_TRUE(error.missing);
    EXPECT_EQ(missing.size(), 0);
}

// Whatever else a process of the same user puts under a work file's name is
// refused at once, for reading and for writing, and nothing it leads to is
// read or changed.
TEST(WorkFile, RefusesEverythingButAPlainFileOfOneLinkWithinTheLimit)
{
    const QString outside = fresh(QStringLiteral("outside.txt"));
    ASSERT_TRUE(plantFile(outside, "outside text"));
    struct Case {
        const char *name;
        std::function<bool(const QString &)> make;
        const char *reason;
        bool writable; // a Replace or Append would be taken
    };
    const Case cases[] = {
        {"FIFO", [](const QString &p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         "is a FIFO, not a regular file", false},
        {"folder", [](const QString &p) { return QDir().mkdir(p); }, "is a folder, not a regular file", false},
        {"symbolic link", [&](const QString &p) { return QFile::link(outside, p); }, "is a symbolic link, not a regular file",
         false},
        {"hard link", [&](const QString &p) { return ::link(QFile::encodeName(outside).constData(), QFile::encodeName(p).constData()) == 0; },
         "has 2 links; a work file has only one", false},
        {"sparse file of 100 GB",
         [](const QString &p) { return plantFile(p, QByteArray()) && ::truncate(QFile::encodeName(p).constData(), qint64(100) << 30) == 0; },
         "holds 107374182400 bytes, more than the 1073741824 bytes a work file may hold", true},
        {"one byte over the limit",
         [](const QString &p) { return plantFile(p, QByteArray()) && ::truncate(QFile::encodeName(p).constData(), ferry::kWorkFileSizeLimit + 1) == 0; },
         "holds 1073741825 bytes, more than the 1073741824 bytes a work file may hold", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = fresh(QStringLiteral("planted"));
        ASSERT_TRUE(c.make(path));
        WorkFileError error;
        EXPECT_FALSE(ferry::readWorkFile(path, &error));
        EXPECT_FALSE(error.missing);
        EXPECT_EQ(error.reason, QStringLiteral("\"%1\" %2").arg(path, QLatin1String(c.reason)));
        error = WorkFileError();
        const ferry::OpenedWorkFile opened(path, &error);
        EXPECT_FALSE(opened.isOpen());
        EXPECT_EQ(error.reason, QStringLiteral("\"%1\" %2").arg(path, QLatin1String(c.reason)));
        for (const WorkFileMode mode : {WorkFileMode::Replace, WorkFileMode::Append}) {
            QFile file;
            EXPECT_EQ(ferry::openWorkFile(file, path, mode, &error), c.writable) << error.reason.toStdString();
        }
        EXPECT_EQ(fileContents(outside), "outside text");
    }
}

// A device is never read: the zero device itself, and a node made for it in
// the folder where the system lets the test make one.
TEST(WorkFile, RefusesADevice)
{
    std::vector<QString> devices = {QStringLiteral("/dev/zero")};
    const QString node = fresh(QStringLiteral("device"));
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0600, makedev(1, 5)) == 0)
        devices.push_back(node);
    else
        std::printf("no device node can be made here (%s); the zero device alone is tried\n", std::strerror(errno));
    for (const QString &device : devices) {
        SCOPED_TRACE(device.toStdString());
        WorkFileError error;
        EXPECT_FALSE(ferry::readWorkFile(device, &error));
        EXPECT_EQ(error.reason, QStringLiteral("\"%1\" is a character device, not a regular file").arg(device));
        EXPECT_FALSE(ferry::writeWorkFile(device, "x", WorkFileMode::Replace, &error));
    }
}
