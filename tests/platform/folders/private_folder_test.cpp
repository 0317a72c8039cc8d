/*
 * Tests ferry::ensurePrivateFolder under the sandbox's private-folder area. It must create a
 * missing folder and its missing parents at mode 0700, returning the path with a trailing slash,
 * and tighten an own folder from 0777 to 0700. It must refuse a symbolic link, a plain file, a
 * relative or empty path and a folder of another user, and leave the modes of refused targets
 * unchanged.
 */
#include "platform/folders/private_folder.h"

#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps the permission and special bits and drops the type bits, so results compare directly with
// 0700; a failed lstat records a failure and gives 0 from the zeroed struct.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

QString scratch(const QString &name)
{
    return ferrytest::sandboxFolder() + QStringLiteral("/private-folder/") + name;
}

} // namespace

TEST(PrivateFolder, CreatesMissingFolderAndParentsPrivate)
{
    const QString path = scratch(QStringLiteral("a/b/c"));
    const ferry::FolderResult result = ferry::ensurePrivateFolder(path);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.path, path + QLatin1Char('/'));
    EXPECT_EQ(modeOf(path), 0700u);
    // The intermediate folder a/b made on the way is private too, not only the last one.
    EXPECT_EQ(modeOf(scratch(QStringLiteral("a/b"))), 0700u);
}

TEST(PrivateFolder, RepairsModeOfOwnFolder)
{
    const QString path = scratch(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(path));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0777), 0);
    EXPECT_TRUE(ferry::ensurePrivateFolder(path + QLatin1Char('/')).ok());
    EXPECT_EQ(modeOf(path), 0700u);
}

TEST(PrivateFolder, RefusesLinksFilesAndRelativePaths)
{
    const QString target = scratch(QStringLiteral("target"));
    ASSERT_TRUE(QDir().mkpath(target));
    // The target starts at 0755 so any mode change made through the link shows in the later check.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0755), 0);
    const QString link = scratch(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    const QString file = scratch(QStringLiteral("file"));
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    const ferry::FolderResult linked = ferry::ensurePrivateFolder(link);
    EXPECT_FALSE(linked.ok());
    EXPECT_TRUE(linked.error.contains(QStringLiteral("symbolic link"))) << linked.error.toStdString();
    EXPECT_EQ(modeOf(target), 0755u) << "the link target must be left alone";

    const ferry::FolderResult notFolder = ferry::ensurePrivateFolder(file);
    EXPECT_FALSE(notFolder.ok());
    EXPECT_TRUE(notFolder.error.contains(QStringLiteral("not a folder"))) << notFolder.error.toStdString();

    EXPECT_FALSE(ferry::ensurePrivateFolder(QStringLiteral("relative/folder")).ok());
    EXPECT_FALSE(ferry::ensurePrivateFolder(QString()).ok());
}

TEST(PrivateFolder, RefusesFolderOfAnotherUser)
{
    // Giving a folder to another user needs root, so the test is skipped otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another user";
    const QString path = scratch(QStringLiteral("foreign"));
    ASSERT_TRUE(QDir().mkpath(path));
    // Owner and group become 65534, a user other than the root running the test, and the mode 0755
    // lets any repair show as a change.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);

    const ferry::FolderResult result = ferry::ensurePrivateFolder(path);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(QStringLiteral("another user"))) << result.error.toStdString();
    EXPECT_EQ(modeOf(path), 0755u);
}
