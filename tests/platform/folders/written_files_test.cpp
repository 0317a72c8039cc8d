/*
 * Checks that WrittenFiles keeps the names asked of path() within the folder given to setFolder(),
 * and that removeAll() deletes just those files and then forgets the names. setFolder() must come
 * before path(): a new folder drops the names noted under the old one, and with no folder nothing
 * is noted. The helpers give each test an emptied folder, make empty files and list a folder's
 * non-folder entries by name.
 */
#include "platform/folders/written_files.h"

#include "test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Whatever the folder held is removed first; the result ends with a slash, so callers append a
// bare name to it.
QString freshFolder(const QString &name)
{
    const QString folder = ferrytest::sandboxFolder() + u'/' + name + u'/';
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

// Opening for writing makes the file, or empties it if it exists; it is closed when the QFile goes
// out of scope.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Sorted by name, so a list compares equal whatever order the directory returns its entries in.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::System, QDir::Name);
}

} // namespace

TEST(WrittenFiles, RemovesTheNotedFilesOnlyAndForgetsThem)
{
    const QString folder = freshFolder(QStringLiteral("written"));
    ferry::WrittenFiles written;
    written.setFolder(folder);
    touch(written.path(u"record.txt"));
    touch(written.path(u"body.rtf"));
    EXPECT_EQ(written.path(u"record.txt"), folder + QStringLiteral("record.txt"));
    // Asking for a path notes the name although no file is made; names() keeps the order in which
    // names were first asked.
    written.path(u"never-written.txt");
    // Made without path(), so it is never noted and must survive removeAll().
    touch(folder + QStringLiteral("foreign.txt"));
    EXPECT_EQ(written.names(), (QStringList { "record.txt", "body.rtf", "never-written.txt" }));

    written.removeAll();
    EXPECT_EQ(filesIn(folder), QStringList { "foreign.txt" });
    EXPECT_TRUE(written.names().isEmpty());

    // Forgotten: the file of the same name written by someone else stays.
    touch(folder + QStringLiteral("record.txt"));
    // Nothing is noted any more, so this call deletes nothing.
    written.removeAll();
    EXPECT_EQ(filesIn(folder), (QStringList { "foreign.txt", "record.txt" }));
}

TEST(WrittenFiles, ALinkIsRemovedAsALinkAndAnotherFolderStartsAfresh)
{
    const QString folder = freshFolder(QStringLiteral("written-link"));
    const QString outside = freshFolder(QStringLiteral("written-outside"));
    touch(outside + QStringLiteral("target.txt"));
    ferry::WrittenFiles written;
    written.setFolder(folder);
    // The noted name is a symbolic link to a file in another folder: removing it must leave the
    // target in place.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("target.txt"), written.path(u"body.rtf")));
    written.removeAll();
    EXPECT_TRUE(filesIn(folder).isEmpty());
    EXPECT_EQ(filesIn(outside), QStringList { "target.txt" });

    written.path(u"target.txt");
    // target.txt was noted under the first folder; the switch drops it, so the file of that name
    // in the new folder is kept.
    written.setFolder(outside);
    EXPECT_TRUE(written.names().isEmpty());
    written.removeAll();
    EXPECT_EQ(filesIn(outside), QStringList { "target.txt" });

    // Without a folder nothing is noted, so nothing relative to the current folder is removed.
    written.setFolder(QString());
    EXPECT_TRUE(written.path(u"target.txt").isEmpty());
    EXPECT_TRUE(written.names().isEmpty());
}
