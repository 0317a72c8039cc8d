/*
 * Tests CFolderTool's creation of nested folder paths and deletion of folder trees, and the
 * ParentFolder helper. Each test works inside its own QTemporaryDir, which removes itself when the
 * test ends.
 */
#include "export/folder_tool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An ASSERT inside a void helper returns only from the helper, so a failed open is reported but
// the calling test goes on.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

TEST(FolderTool, CreatesEveryLevelOfAnAbsolutePath)
{
    QTemporaryDir tmp;
    // The doubled separator and the trailing one are both expected to be tolerated.
    const QString path = tmp.path() + QStringLiteral("/a/b//c/");
    EXPECT_TRUE(CFolderTool().CreateFolderPath(path));
    EXPECT_TRUE(QFileInfo(tmp.path() + QStringLiteral("/a/b/c")).isDir());
    // Levels that all exist: nothing changes, still true.
    touch(tmp.path() + QStringLiteral("/a/b/c/keep"));
    EXPECT_TRUE(CFolderTool().CreateFolderPath(path));
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + QStringLiteral("/a/b/c/keep")));
}

TEST(FolderTool, CreatesNothingForANameWithoutSeparator)
{
    QTemporaryDir tmp;
    const QString before = QDir::currentPath();
    // The current folder moves into the temporary folder so the relative paths land there. EXPECT
    // does not abort, so the restore at the end always runs.
    QDir::setCurrent(tmp.path());
    EXPECT_FALSE(CFolderTool().CreateFolderPath(QStringLiteral("Temp")));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/Temp")));
    // A relative path with a separator is created relative to the current folder.
    EXPECT_TRUE(CFolderTool().CreateFolderPath(QStringLiteral("rel/sub")));
    EXPECT_TRUE(QFileInfo(tmp.path() + QStringLiteral("/rel/sub")).isDir());
    QDir::setCurrent(before);
}

TEST(FolderTool, DeletesATreeWithATrailingSeparator)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/Temp");
    QDir().mkpath(root + QStringLiteral("/x/y"));
    touch(root + QStringLiteral("/11comtextjj.txt"));
    touch(root + QStringLiteral("/x/y/.hidden"));
    // A trailing separator is accepted, hidden files are removed as well, and success is any
    // nonzero return.
    EXPECT_NE(CFolderTool().DeleteFolderTree(root + QStringLiteral("/")), 0);
    EXPECT_FALSE(QFileInfo::exists(root));
}

TEST(FolderTool, ReportsMissingAndEmptyPaths)
{
    QTemporaryDir tmp;
    // Empty and missing paths both return 0, and the surrounding folder is untouched.
    EXPECT_EQ(CFolderTool().DeleteFolderTree(QString()), 0);
    EXPECT_EQ(CFolderTool().DeleteFolderTree(tmp.path() + QStringLiteral("/missing")), 0);
    EXPECT_TRUE(QFileInfo::exists(tmp.path()));
}

TEST(FolderTool, NeverFollowsALinkOutOfTheTree)
{
    QTemporaryDir tmp;
    const QString outside = tmp.path() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    touch(outside + QStringLiteral("/precious"));
    const QString root = tmp.path() + QStringLiteral("/Temp");
    QDir().mkpath(root);
    // Links inside the tree point to a folder and a file outside it. Deleting the tree must remove
    // the links, not their targets.
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/link-to-folder")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/precious"), root + QStringLiteral("/link-to-file")));

    EXPECT_NE(CFolderTool().DeleteFolderTree(root), 0);
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/precious")));

    // A tree given as a link is left alone altogether.
    ASSERT_TRUE(QFile::link(outside, tmp.path() + QStringLiteral("/alias")));
    // A root that is itself a link returns 0, and nothing behind it is removed.
    EXPECT_EQ(CFolderTool().DeleteFolderTree(tmp.path() + QStringLiteral("/alias")), 0);
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/precious")));
}

TEST(FolderTool, ParentFolderIsTheTextBeforeTheLastSeparator)
{
    // The cut is at the last separator, so "/a/b/" gives "/a/b" because the trailing slash is the
    // last one. A name with no separator comes back unchanged.
    EXPECT_EQ(ParentFolder(QStringLiteral("/a/b/c")), QStringLiteral("/a/b"));
    EXPECT_EQ(ParentFolder(QStringLiteral("/a/b/")), QStringLiteral("/a/b"));
    EXPECT_EQ(ParentFolder(QStringLiteral("name")), QStringLiteral("name"));
}
