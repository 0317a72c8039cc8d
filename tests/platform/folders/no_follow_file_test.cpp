/*
 * Tests ferry::openNoFollow and the whole-file helpers writeFileNoFollow and readFileNoFollow
 * against real files in the sandbox. Paths come from scratch, and writes go through writeWith,
 * which opens with openNoFollow and then checks the byte count. The checks cover creating,
 * truncating and appending plain files, and the NewOnly and ExistingOnly flags. They also cover
 * refusing a symbolic link in every open mode while its target keeps its bytes, and error texts
 * that name the failing path.
 */
#include "platform/folders/no_follow_file.h"

#include "file_bytes.h"
#include "test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using ferrytest::fileContents;

namespace {

// Returns a path inside the sandbox's no-follow folder, making that folder first; mkpath's result
// is not checked, so a failure only shows when a later open fails.
QString scratch(const QString &name)
{
    const QString folder = ferrytest::sandboxFolder() + QStringLiteral("/no-follow/");
    QDir().mkpath(folder);
    return folder + name;
}

// Succeeds only if openNoFollow opens the file and write stores every byte, so a short write
// counts as failure; only the open step can fill the error text.
bool writeWith(const QString &path, QIODevice::OpenMode mode, const QByteArray &bytes, QString *error = nullptr)
{
    QFile file;
    if (!ferry::openNoFollow(file, path, mode, error))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace

TEST(NoFollowFile, CreatesTruncatesAndAppends)
{
    const QString path = scratch(QStringLiteral("plain.txt"));
    QString error;
    ASSERT_TRUE(writeWith(path, QIODevice::WriteOnly, "first text", &error)) << error.toStdString();
    // The second WriteOnly open must truncate: "second" is shorter than "first text", so leftover
    // bytes would show in the contents check.
    ASSERT_TRUE(writeWith(path, QIODevice::WriteOnly, "second"));
    EXPECT_EQ(fileContents(path), "second");
    // Append writes after the six existing bytes instead of truncating, giving the 11-byte
    // "second+more".
    ASSERT_TRUE(writeWith(path, QIODevice::Append, "+more"));
    EXPECT_EQ(fileContents(path), "second+more");

    QFile reader;
    ASSERT_TRUE(ferry::openNoFollow(reader, path, QIODevice::ReadOnly));
    EXPECT_EQ(reader.readAll(), "second+more");

    // NewOnly must fail on a file that exists, and ExistingOnly must fail on an absent file
    // without creating it, as the exists check confirms.
    EXPECT_FALSE(writeWith(path, QIODevice::WriteOnly | QIODevice::NewOnly, "x")) << "NewOnly on an existing file";
    EXPECT_FALSE(writeWith(scratch(QStringLiteral("absent.txt")), QIODevice::WriteOnly | QIODevice::ExistingOnly, "x"));
    EXPECT_FALSE(QFile::exists(scratch(QStringLiteral("absent.txt"))));
}

TEST(NoFollowFile, RefusesSymbolicLinkAndLeavesItsTargetAlone)
{
    const QString target = scratch(QStringLiteral("target.txt"));
    ASSERT_TRUE(writeWith(target, QIODevice::WriteOnly, "keep me"));
    const QString link = scratch(QStringLiteral("link.txt"));
    // Every mode is tried through the link, ReadOnly included, since following it would read or
    // alter the target.
    ASSERT_TRUE(QFile::link(target, link));

    for (QIODevice::OpenMode mode : {QIODevice::OpenMode(QIODevice::WriteOnly), QIODevice::OpenMode(QIODevice::Append),
                                     QIODevice::OpenMode(QIODevice::ReadOnly)}) {
        QFile file;
        QString error;
        EXPECT_FALSE(ferry::openNoFollow(file, link, mode, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("symbolic link"))) << error.toStdString();
    }
    // The target still holds its bytes after every refused open, so the WriteOnly attempt did not
    // truncate through the link before refusing.
    EXPECT_EQ(fileContents(target), "keep me");

    QFile file;
    QString error;
    // A missing parent folder makes the open fail, and the error must name the path.
    EXPECT_FALSE(ferry::openNoFollow(file, scratch(QStringLiteral("missing/dir/file.txt")), QIODevice::WriteOnly, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing/dir/file.txt"))) << error.toStdString();
}

TEST(NoFollowFile, WholeFilesAreWrittenAppendedAndReadBackButNeverThroughALink)
{
    const QString path = scratch(QStringLiteral("whole.bin"));
    QString error;
    ASSERT_TRUE(ferry::writeFileNoFollow(path, QByteArray("old contents"), false, &error)) << error.toStdString();
    ASSERT_TRUE(ferry::writeFileNoFollow(path, QByteArray("new"), false));
    ASSERT_TRUE(ferry::writeFileNoFollow(path, QByteArray("+more"), true));
    EXPECT_EQ(ferry::readFileNoFollow(path), QByteArray("new+more"));
    // A payload of 3 * 1024 * 1024 + 7 = 3145735 bytes must be written and read back byte for
    // byte.
    const QByteArray large(3 * 1024 * 1024 + 7, 'z');
    ASSERT_TRUE(ferry::writeFileNoFollow(path, large, false));
    EXPECT_EQ(ferry::readFileNoFollow(path), large);
    // Writing an empty array with append false truncates to zero bytes, and reading back gives an
    // empty array rather than no result.
    ASSERT_TRUE(ferry::writeFileNoFollow(path, QByteArray(), false));
    EXPECT_EQ(ferry::readFileNoFollow(path), QByteArray());

    const QString link = scratch(QStringLiteral("whole-link.bin"));
    // Removes a link left by an earlier run, because QFile::link returns false when the link name
    // already exists.
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(path, link));
    EXPECT_FALSE(ferry::readFileNoFollow(link, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("symbolic link"))) << error.toStdString();
    EXPECT_FALSE(ferry::writeFileNoFollow(link, QByteArray("x"), true, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("symbolic link"))) << error.toStdString();
    // The refused append through the link left the target as empty as the earlier truncation made
    // it.
    EXPECT_EQ(ferry::readFileNoFollow(path), QByteArray());

    EXPECT_FALSE(ferry::readFileNoFollow(scratch(QStringLiteral("absent.bin")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("absent.bin"))) << error.toStdString();
    // An empty name makes scratch return the no-follow folder itself, which must be refused.
    EXPECT_FALSE(ferry::readFileNoFollow(scratch(QString()), &error)) << "a folder is no file";
    EXPECT_FALSE(ferry::writeFileNoFollow(scratch(QStringLiteral("missing/x.bin")), QByteArray("x"), false, &error));
}
