#include "platform/folders/picked_file.h"

#include "file_bytes.h"
#include "hang_limit.h"
#include "planted_fifo_watch.h"
#include "test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using ferry::PickedFileError;
using ferrytest::plantFile;

namespace {

const QString kKind = QStringLiteral("a CSV file");

// A fresh name in the scratch folder: whatever had it is gone.
QString fresh(const QString &name)
{
    const QString folder = ferrytest::sandboxFolder() + QStringLiteral("/picked-file/");
    QDir().mkpath(folder);
    const QString path = folder + name;
    ::unlink(QFile::encodeName(path).constData());
    QDir(path).removeRecursively();
    return path;
}

// The whole file, opened and read a few bytes at a time.
std::optional<QByteArray> readWhole(const QString &path, qint64 sizeLimit, PickedFileError *error)
{
    const std::optional<ferry::PickedFile> file = ferry::PickedFile::open(path, sizeLimit, kKind, error);
    if (!file)
        return std::nullopt;
    QByteArray bytes;
    for (;;) {
        const std::optional<QByteArray> block = file->read(bytes.size(), 2, error);
        if (!block)
            return std::nullopt;
        if (block->isEmpty())
            return bytes;
        bytes += *block;
    }
}

bool makeLink(const QString &target, const QString &path)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
}

// What the user picked, read; also through a link, which the user chose.
TEST(PickedFile, ReadsARegularFileAlsoThroughALinkUpToTheBound)
{
    const QString file = fresh(QStringLiteral("jobs.csv"));
    ASSERT_TRUE(plantFile(file, "a,b\r\n"));
    const QString link = fresh(QStringLiteral("link.csv"));
    ASSERT_TRUE(makeLink(file, link));
    for (const QString &path : {file, link}) {
        PickedFileError error;
        EXPECT_EQ(readWhole(path, 5, &error), QByteArray("a,b\r\n")) << error.reason.toStdString();
    }

    PickedFileError error;
    EXPECT_FALSE(readWhole(file, 4, &error));
    EXPECT_TRUE(error.refused);
    EXPECT_EQ(error.reason, QStringLiteral("\"%1\" holds 5 bytes, more than the 4 bytes a CSV file may hold").arg(file));

    // A file that grows past the bound after it was opened is read up to one
    // byte past it, and refused.
    const std::optional<ferry::PickedFile> opened = ferry::PickedFile::open(file, 5, kKind, &error);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(plantFile(file, "a,b\r\nc,d\r\n"));
    EXPECT_EQ(opened->read(0, 4, &error), QByteArray("a,b\r"));
    EXPECT_FALSE(opened->read(4, 4, &error));
    EXPECT_TRUE(error.refused);
    EXPECT_EQ(error.reason, QStringLiteral("\"%1\" holds 6 bytes, more than the 5 bytes a CSV file may hold").arg(file));

    const QString missing = fresh(QStringLiteral("missing.csv"));
    EXPECT_FALSE(readWhole(missing, 5, &error));
    EXPECT_FALSE(error.refused);
    EXPECT_EQ(error.reason, QStringLiteral("\"%1\" cannot be opened: No such file or directory").arg(missing));
}

// Anything but a regular file is refused at once, whatever name or link leads
// to it: a FIFO without a writer must not hold the caller.
TEST(PickedFile, RefusesAFifoADeviceAndAFolderAtOnce)
{
    struct Case {
        const char *name;
        std::function<bool(const QString &)> make;
        const char *reason;
    };
    const Case cases[] = {
        {"FIFO", [](const QString &p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         "is a FIFO, not a regular file"},
        {"link to a FIFO",
         [](const QString &p) {
             const QString fifo = fresh(QStringLiteral("fifo"));
             return ::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 && makeLink(fifo, p);
         },
         "is a FIFO, not a regular file"},
        {"link to the zero device", [](const QString &p) { return makeLink(QStringLiteral("/dev/zero"), p); },
         "is a character device, not a regular file"},
        {"folder", [](const QString &p) { return QDir().mkdir(p); }, "is a folder, not a regular file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = fresh(QStringLiteral("x.csv"));
        ASSERT_TRUE(c.make(path));
        PickedFileError error;
        std::optional<QByteArray> bytes;
        EXPECT_TRUE(ferrytest::runsWithin(ferrytest::kHangLimit, {path},
                                          [&] { bytes = readWhole(path, 1 << 20, &error); }));
        EXPECT_FALSE(bytes);
        EXPECT_TRUE(error.refused);
        EXPECT_EQ(error.reason, QStringLiteral("\"%1\" %2").arg(path, QLatin1String(c.reason)));
    }
}

// A sparse file far past the bound is refused from its size, unread.
TEST(PickedFile, RefusesAFilePastTheBoundUnread)
{
    const QString path = fresh(QStringLiteral("large.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(qint64(4) << 30));
    file.close();
    PickedFileError error;
    EXPECT_FALSE(readWhole(path, qint64(64) << 20, &error));
    EXPECT_TRUE(error.refused);
    EXPECT_EQ(error.reason,
              QStringLiteral("\"%1\" holds 4294967296 bytes, more than the 67108864 bytes a CSV file may hold").arg(path));
}

} // namespace
