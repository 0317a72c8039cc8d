// Private folders and new files where /proc is not mounted (a mount namespace
// without it): the folders are made with their mode, and a file is made under
// a temporary name, also for the longest file names. What killed makers left
// under temporary names goes with the next making of the file; a file that a
// maker is making now, and what is no leftover of ours, stay.
#include "platform/folders/file_descriptor.h"
#include "platform/folders/new_file_in_folder.h"

#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString freshFolder(const QString &name)
{
    const QString folder = ferrytest::sandboxFolder() + QStringLiteral("/new-file/") + name;
    QDir(folder).removeRecursively();
    EXPECT_TRUE(QDir().mkpath(folder));
    return folder;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

mode_t modeOf(const QString &path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

struct MakerCase {
    const char *what;
    mode_t umask;
    QByteArray name;
};

// A name of `size` bytes; with `letter`, ending in two-byte letters, so that
// a cut at any byte count but an even one from its start splits a letter.
QByteArray nameOf(qsizetype size, const char *letter = nullptr)
{
    QByteArray name(size, 'n');
    if (letter)
        for (qsizetype at = size - 40; at + 1 < size; at += 2)
            name.replace(at, 2, letter);
    return name;
}

const MakerCase kMakerCases[] = {
    {"a short name", 022, "ARCHIVE.pst"},
    {"a umask that takes the owner's writing", 0277, "ARCHIVE.pst"},
    {"a name of 243 bytes", 022, nameOf(243)},
    {"a name of 255 bytes", 022, nameOf(255)},
    {"a name of 255 bytes ending in two-byte letters", 022, nameOf(255, "\xc3\xa9")},
};

// Runs the file maker through `prefix` (a program and its arguments that run
// the rest of the command line) or, with none, under the shim that hides
// /proc; checks each case's folders and file.
void expectMadeWithoutProc(const QStringList &prefix)
{
    for (const MakerCase &c : kMakerCases) {
        SCOPED_TRACE(c.what);
        const QString root = freshFolder(QStringLiteral("no-proc"));
        const QString folder = root + QStringLiteral("/a/b/c");
        QProcess maker;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (prefix.isEmpty())
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(NO_PROC_SHIM));
        maker.setProcessEnvironment(env);
        const QStringList command = QStringList{QStringLiteral(FILE_MAKER), QString::number(c.umask, 8), folder,
                                                QFile::decodeName(c.name)};
        if (prefix.isEmpty())
            maker.start(command.first(), command.mid(1));
        else
            maker.start(prefix.first(), prefix.mid(1) + command);
        ASSERT_TRUE(maker.waitForFinished(60000)) << "the file maker did not end";
        ASSERT_EQ(maker.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(maker.exitCode(), 0) << maker.readAllStandardError().toStdString();
        EXPECT_EQ(maker.readAllStandardOutput().trimmed(), QByteArray("temporary name"));
        for (const QString &made : {root + QStringLiteral("/a"), root + QStringLiteral("/a/b"), folder})
            EXPECT_EQ(modeOf(made), 0700u) << made.toStdString();
        EXPECT_EQ(entriesOf(folder), QStringList{QFile::decodeName(c.name)});
        QFile file(folder + u'/' + QFile::decodeName(c.name));
        ::chmod(QFile::encodeName(file.fileName()).constData(), 0600); // the umask may have taken the owner's reading
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("whole"));
    }
}

// A temporary name of a file in the folder.
QString temporaryName(const QByteArray &stem, const char *digits)
{
    return QFile::decodeName(stem + '.' + digits + ".new");
}

} // namespace

// Where the C library cannot reach a file through /proc (the shim makes it
// so for every user): the folders are made and given their mode through a
// descriptor, whatever the umask, and the file is made under a temporary name
// that fits a name of up to 255 bytes.
TEST(NewFileInFolder, FoldersAndFilesAreMadeWhereProcIsHidden)
{
    expectMadeWithoutProc({});
}

// The same in a mount namespace of its own, in which /proc is covered by an
// empty file system: root makes one; an ordinary user makes one inside a user
// namespace of its own (in which it counts as root), where the system lets it.
TEST(NewFileInFolder, FoldersAndFilesAreMadeInAMountNamespaceWithoutProc)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        GTEST_SKIP() << "the program unshare (util-linux) is not installed";
    QStringList prefix = {unshare, QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")};
    if (::geteuid() != 0)
        prefix.insert(1, QStringLiteral("--map-root-user"));
    prefix << QStringLiteral("--") << QStringLiteral("/bin/sh") << QStringLiteral("-c");
    QProcess probe;
    probe.start(prefix.first(), prefix.mid(1) + QStringList{QStringLiteral("mount -t tmpfs none /proc && ! test -e /proc/self")});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "this system gives this user no mount namespace in which /proc can be covered (the shim that "
                        "hides /proc stands in for it): "
                     << probe.readAllStandardError().toStdString();
    expectMadeWithoutProc(prefix + QStringList{QStringLiteral("mount -t tmpfs none /proc && exec \"$0\" \"$@\"")});
}

// What killed makers left under temporary names of the file in its folder
// goes with the next making of the file. A file under such a name that a
// maker holds (is making now) stays until it is let go; so does whatever is
// no leftover of this file: another file's temporary names, names that only
// look like them, and what is no regular file (a link, a FIFO, a folder).
TEST(NewFileInFolder, TheLeftoversOfDeadMakersGoAndAFileBeingMadeStays)
{
    const QString folder = freshFolder(QStringLiteral("leftovers"));
    const QString outside = freshFolder(QStringLiteral("leftovers-outside")) + QStringLiteral("/kept");
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("outside") == 7);
    }
    const QByteArray name = "ARCHIVE.pst";
    // A name too long for a temporary name of it whole: the temporary names
    // have as much of it as leaves room for the 13 bytes, cut before a letter.
    const QByteArray longName = nameOf(251, "\xc3\xa9");
    const QByteArray longStem = longName.first(241);
    ASSERT_EQ(uchar(longName[241]), 0xc3);
    const auto path = [&](const QString &entry) { return folder + u'/' + entry; };
    const auto plainFile = [&](const QString &entry) {
        QFile file(path(entry));
        return file.open(QIODevice::WriteOnly) && file.write("left") == 4;
    };
    struct Entry {
        QString entry;
        std::function<bool(const QString &)> plant;
        bool removed;
    };
    const std::vector<Entry> entries = {
        {temporaryName(name, "0123abcd"), plainFile, true},
        {temporaryName(name, "ffffffff"), plainFile, true},
        {temporaryName(name, "89abcdef"), plainFile, false}, // held below, as by a maker at work
        {temporaryName(name, "0123ABCD"), plainFile, false},
        {temporaryName(name, "0123abc"), plainFile, false},
        {temporaryName(name, "0123abcde"), plainFile, false},
        {temporaryName("OTHER.pst", "0123abcd"), plainFile, false},
        {QStringLiteral("ARCHIVE.pst.0123abcd.new.old"), plainFile, false},
        {temporaryName(name, "11111111"),
         [&](const QString &entry) { return QFile::link(outside, path(entry)); }, false},
        {temporaryName(name, "22222222"), [&](const QString &entry) { return QDir().mkdir(path(entry)); }, false},
        {temporaryName(name, "33333333"),
         [&](const QString &entry) { return ::mkfifo(QFile::encodeName(path(entry)).constData(), 0600) == 0; },
         false},
        // A second name of a file that has its name (a maker killed between
        // the link that named it and the removal of the temporary name):
        // only that name goes.
        {temporaryName(name, "44444444"),
         [&](const QString &entry) {
             return plainFile(QStringLiteral("named.pst"))
                 && ::link(QFile::encodeName(path(QStringLiteral("named.pst"))).constData(),
                           QFile::encodeName(path(entry)).constData())
                 == 0;
         },
         true},
    };
    // The long name's leftover goes only with the making of the long name.
    const QString longLeftover = temporaryName(longStem, "01234567");
    ASSERT_TRUE(plainFile(longLeftover));
    QStringList kept = {QStringLiteral("named.pst"), longLeftover};
    for (const Entry &e : entries) {
        ASSERT_TRUE(e.plant(e.entry)) << e.entry.toStdString();
        if (!e.removed)
            kept << e.entry;
    }
    const ferry::FileDescriptor held(
        ::open(QFile::encodeName(path(temporaryName(name, "89abcdef"))).constData(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(held.get(), LOCK_EX | LOCK_NB), 0);

    const ferry::FileDescriptor opened(::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const auto make = [&](const QByteArray &made) {
        int code = 0;
        std::optional<ferry::NewFileInFolder> file = ferry::NewFileInFolder::make(opened.get(), made, &code);
        ASSERT_TRUE(file) << std::strerror(code);
        EXPECT_EQ(file->giveName(&code), ferry::NewFileInFolder::Naming::Named) << std::strerror(code);
    };
    make(name);
    kept << QFile::decodeName(name);
    kept.sort();
    EXPECT_EQ(entriesOf(folder), kept);
    make(longName);
    kept.removeAll(longLeftover);
    kept << QFile::decodeName(longName);
    kept.sort();
    EXPECT_EQ(entriesOf(folder), kept);
    QFile named(path(QStringLiteral("named.pst")));
    ASSERT_TRUE(named.open(QIODevice::ReadOnly));
    EXPECT_EQ(named.readAll(), QByteArray("left"));
    QFile target(outside);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), QByteArray("outside"));

    // Let go, the held file is a leftover too.
    ::flock(held.get(), LOCK_UN);
    ASSERT_TRUE(QFile::remove(path(QFile::decodeName(name))));
    make(name);
    EXPECT_FALSE(QFile::exists(path(temporaryName(name, "89abcdef"))));
}
