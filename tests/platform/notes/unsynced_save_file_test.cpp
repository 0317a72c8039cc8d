/*
 * Tests a save file that collects writes apart from its target and replaces the target whole only
 * on commit. Until the commit the target keeps its old bytes, and dropping the object uncommitted
 * leaves no stray entry in the folder. A commit replaces a symbolic link at the target instead of
 * writing through it. A target in a missing folder makes open and commit both fail.
 */
#include "platform/notes/unsynced_save_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using notesrt::UnsyncedSaveFile;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Lists plain and system entries, sorted by name, so a leftover temporary file would show beside
// the target.
QStringList names(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(UnsyncedSaveFile, ReplacesTheTargetWholeOnlyWhenCommitted)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("ch2111.rtf"));
    // The old content is longer than the new, so a commit that kept bytes past the new end would
    // show.
    put(target, "the older and longer content");
    {
        UnsyncedSaveFile file(target);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("{\\rtf1 ", 7));
        // Until the commit the target is untouched; an abandoned write leaves nothing.
        EXPECT_EQ(contents(target), "the older and longer content");
    }
    // The object went out of scope uncommitted, and that must leave only the original file.
    EXPECT_EQ(names(dir), QStringList{QStringLiteral("ch2111.rtf")});
    EXPECT_EQ(contents(target), "the older and longer content");

    UnsyncedSaveFile file(target);
    ASSERT_TRUE(file.open());
    // Writes append: two writes give the concatenated content.
    ASSERT_TRUE(file.write(QByteArray("{\\rtf1 ")));
    ASSERT_TRUE(file.write(QByteArray("}")));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(contents(target), "{\\rtf1 }");
    EXPECT_EQ(names(dir), QStringList{QStringLiteral("ch2111.rtf")});
}

TEST(UnsyncedSaveFile, ReplacesALinkAtTheTargetAndRefusesAMissingFolder)
{
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
    put(elsewhere, "not to be touched");
    const QString target = dir.filePath(QStringLiteral("report.pdf"));
    ASSERT_TRUE(QFile::link(elsewhere, target));
    UnsyncedSaveFile file(target);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write(QByteArray("%PDF-1.4")));
    ASSERT_TRUE(file.commit());
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(contents(target), "%PDF-1.4");
    EXPECT_EQ(contents(elsewhere), "not to be touched");

    UnsyncedSaveFile missing(dir.filePath(QStringLiteral("no/such/folder/x.rtf")));
    EXPECT_FALSE(missing.open());
    // Commit after a failed open fails too, and the folder's entries stay as they were.
    EXPECT_FALSE(missing.commit());
    EXPECT_EQ(names(dir), (QStringList{QStringLiteral("elsewhere.txt"), QStringLiteral("report.pdf")}));
}
