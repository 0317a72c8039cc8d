// A work file written under a new name and renamed into place: nothing that
// stands under the name is opened, emptied or written, whatever it is.
#include "platform/folders/replaced_work_file.h"

#include "file_bytes.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using ferrytest::fileContents;
using ferrytest::plantFile;

namespace {

QString freshFolder(const QString &name)
{
    const QString folder = ferrytest::sandboxFolder() + QStringLiteral("/replaced-work-file/") + name;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder + u'/';
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

// Another process of the user may put a FIFO (whose open would wait for a
// writer's other end), a symbolic or hard link of a file elsewhere, or an old
// file of any mode under the name. The new file takes the name; the outside
// file keeps its bytes; the new file is private, has one link and is the only
// file left beside the name.
TEST(ReplacedWorkFile, TakesTheNameOfWhateverStoodThereWithoutOpeningIt)
{
    const QString outsideFolder = freshFolder(QStringLiteral("outside"));
    const QString outside = outsideFolder + QStringLiteral("outside.txt");
    ASSERT_TRUE(plantFile(outside, "outside bytes"));
    struct Case {
        const char *name;
        std::function<bool(const QString &)> plantAt;
    };
    const Case cases[] = {
        {"nothing", [](const QString &) { return true; }},
        {"an older file", [](const QString &path) {
             return plantFile(path, "an older and much longer answer") && ::chmod(native(path).constData(), 0644) == 0;
         }},
        {"a FIFO", [](const QString &path) { return ::mkfifo(native(path).constData(), 0600) == 0; }},
        {"a hard link", [&](const QString &path) { return ::link(native(outside).constData(), native(path).constData()) == 0; }},
        {"a symbolic link", [&](const QString &path) { return QFile::link(outside, path); }},
        {"a symbolic link to nothing", [&](const QString &path) {
             return QFile::link(outsideFolder + QStringLiteral("created.txt"), path);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = freshFolder(QStringLiteral("case"));
        const QString path = folder + QStringLiteral("answer.txt");
        ASSERT_TRUE(c.plantAt(path)) << std::strerror(errno);
        ferry::WorkFileError error;
        ASSERT_TRUE(ferry::replaceWorkFile(path, "the answer", &error)) << error.reason.toStdString();
        EXPECT_EQ(fileContents(path), "the answer");
        struct stat info {};
        ASSERT_EQ(::lstat(native(path).constData(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_nlink, 1u);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("answer.txt")});
        EXPECT_EQ(fileContents(outside), "outside bytes");
        EXPECT_FALSE(QFile::exists(outsideFolder + QStringLiteral("created.txt")));
    }
}

// A folder under the name cannot be replaced by a file: the failure names the
// file, the folder stays, and no new file is left beside it. Synced writes go
// the same way.
TEST(ReplacedWorkFile, AFolderUnderTheNameFailsWithItsNameAndLeavesNothing)
{
    const QString folder = freshFolder(QStringLiteral("folder"));
    const QString path = folder + QStringLiteral("answer.txt");
    ASSERT_TRUE(QDir().mkpath(path));
    for (const ferry::ReplaceSync sync : {ferry::ReplaceSync::None, ferry::ReplaceSync::ToDisk}) {
        ferry::WorkFileError error;
        EXPECT_FALSE(ferry::replaceWorkFile(path, "the answer", &error, sync));
        EXPECT_TRUE(error.reason.startsWith(QStringLiteral("\"%1\" cannot be replaced: ").arg(path)))
            << error.reason.toStdString();
        EXPECT_TRUE(QFileInfo(path).isDir());
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("answer.txt")});
    }
    const QString synced = folder + QStringLiteral("store.json");
    ASSERT_TRUE(ferry::replaceWorkFile(synced, "{}", nullptr, ferry::ReplaceSync::ToDisk));
    EXPECT_EQ(fileContents(synced), "{}");
}
