// A new PST file shows under its name only whole. Its making through the
// Outlook layer (a PST file of AddPSTStore, the engine's job and split; a
// mailbox store at its first logon), killed before each of its steps, leaves
// nothing under the name or a file that our library and both readers open,
// and the next run makes the file or opens it. Where the file system cannot
// make a file without a name, the file is made under a temporary name, which
// a kill may leave behind but which is never taken for a PST file, and which
// the next making of the file removes. A file
// that another program gives the name meanwhile is opened as it is, never
// replaced.

#include "outlook_test_support.h"

#include "platform/pst/store.h"
#include "qt_printers.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

using namespace outlooktest;

namespace {

struct Route {
    const char *what;
    QStringList settings; // of the making steps shim
    bool unnamed;         // the file is made without a name
};

const Route kRoutes[] = {
    {"made without a name", {}, true},
    {"made under a temporary name, renamed", {QStringLiteral("MAKING_NO_TMPFILE=1")}, false},
    {"made under a temporary name, linked",
     {QStringLiteral("MAKING_NO_TMPFILE=1"), QStringLiteral("MAKING_NO_NOREPLACE=1")},
     false},
};

struct Kind {
    const char *argument; // of the PST maker
    const char *displayName;
};

const Kind kPstFile{"pst", "ARCHIVE1"};
const Kind kMailboxStore{"mailbox", "Mailbox - Jane Doe"};

// A mailbox store is made and named as a PST file is: the ways through a
// temporary name are tried on the PST file.
struct Case {
    const Route &route;
    const Kind &kind;
};

const Case kCases[] = {
    {kRoutes[0], kPstFile},
    {kRoutes[1], kPstFile},
    {kRoutes[2], kPstFile},
    {kRoutes[0], kMailboxStore},
};

struct MakerRun {
    bool killed = false;
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
    long steps = 0;
};

// Runs the PST maker on path with the making steps shim, killed before its
// step killAt (never when 0).
MakerRun runMaker(const QString &path, const Kind &kind, const QStringList &settings, long killAt = 0)
{
    const QString stepsFile = freshFolder(QStringLiteral("making-steps")) + QStringLiteral("/steps");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MAKING_STEPS_SHIM));
    env.insert(QStringLiteral("MAKING_STEPS_OUT"), stepsFile);
    env.insert(QStringLiteral("FERRYMAIL_SITE"), freshFolder(QStringLiteral("making-site"))); // no mailboxes
    if (killAt > 0)
        env.insert(QStringLiteral("MAKING_KILL_AT"), QString::number(killAt));
    for (const QString &setting : settings)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    QProcess maker;
    maker.setProcessEnvironment(env);
    maker.start(QStringLiteral(PST_MAKER), {path, QString::fromLatin1(kind.argument), QString::fromUtf8(kind.displayName)});
    MakerRun run;
    if (!maker.waitForFinished(60000)) {
        maker.kill();
        maker.waitForFinished();
        ADD_FAILURE() << "the PST maker did not finish";
        return run;
    }
    run.killed = maker.exitStatus() == QProcess::CrashExit;
    run.exitCode = run.killed ? -1 : maker.exitCode();
    run.output = maker.readAllStandardOutput();
    run.errors = maker.readAllStandardError();
    run.steps = readFile(stepsFile).trimmed().toLong();
    return run;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// The file at path is a whole PST file of that display name, as our library
// reads it and, when asked, as both readers do.
void expectWhole(const QString &path, const Kind &kind, bool readers)
{
    try {
        const pst::Store store = pst::Store::open(QFile::encodeName(path).toStdString(), false);
        EXPECT_EQ(QString::fromStdU16String(store.displayName()), QString::fromUtf8(kind.displayName));
        EXPECT_EQ(store.ipmSubtree().children().size(), 1u); // Deleted Items
    } catch (const pst::Error &e) {
        ADD_FAILURE() << e.what();
        return;
    }
    if (!readers)
        return;
    if (haveTool(QStringLiteral("pffinfo")))
        run(QStringLiteral("pffinfo"), {path});
    if (haveTool(QStringLiteral("readpst"))) {
        const QString out = freshFolder(QStringLiteral("making-readpst"));
        run(QStringLiteral("readpst"), {QStringLiteral("-j"), QStringLiteral("0"), QStringLiteral("-o"), out, path});
    }
}

class NewPstFile : public OutlookTest {};

} // namespace

TEST_F(NewPstFile, AKillWhileItIsMadeLeavesNothingOrAWholeFileUnderItsName)
{
    const QString name = QStringLiteral("ARCHIVE1.pst");
    for (const auto &[route, kind] : kCases) {
        SCOPED_TRACE(std::string(route.what) + ", " + kind.argument);
        const QString folder = freshFolder(QStringLiteral("making"));
        const QString path = folder + u'/' + name;
        const MakerRun whole = runMaker(path, kind, route.settings);
        ASSERT_EQ(whole.exitCode, 0) << whole.errors.toStdString();
        EXPECT_EQ(whole.output.trimmed(), QByteArray(kind.displayName));
        EXPECT_EQ(entriesOf(folder), QStringList{name});
        expectWhole(path, kind, true);
        ASSERT_GT(whole.steps, 2);

        for (long step = 1; step <= whole.steps; ++step) {
            SCOPED_TRACE("killed before step " + std::to_string(step) + " of " + std::to_string(whole.steps));
            QDir(folder).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(folder));
            const MakerRun killed = runMaker(path, kind, route.settings, step);
            EXPECT_TRUE(killed.killed) << killed.errors.toStdString();
            for (const QString &entry : entriesOf(folder)) {
                if (entry == name)
                    continue;
                // Only the temporary name of a file that could not be made without one.
                EXPECT_FALSE(route.unnamed) << entry.toStdString();
                EXPECT_FALSE(entry.endsWith(QStringLiteral(".pst"), Qt::CaseInsensitive)) << entry.toStdString();
            }
            const bool named = QFile::exists(path);
            if (named)
                expectWhole(path, kind, true);
            const MakerRun next = runMaker(path, kind, route.settings);
            EXPECT_EQ(next.exitCode, 0) << next.errors.toStdString();
            expectWhole(path, kind, false);
            // The next making of the file removes what the killed one left.
            if (!named)
                EXPECT_EQ(entriesOf(folder), QStringList{name});
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// Another program makes the same file meanwhile and gives it the name first:
// the made file does not replace it, and that file is opened as it is.
TEST_F(NewPstFile, AFileThatTakesTheNameMeanwhileIsOpenedAsItIs)
{
    const QString racer = freshFolder(QStringLiteral("making-racer")) + QStringLiteral("/racer.pst");
    {
        pst::CreateOptions options;
        options.displayName = u"Made by another program";
        pst::Store store = pst::Store::create(QFile::encodeName(racer).toStdString(), options);
        pst::Message message = store.ipmSubtree().findOrCreatePath({u"Kept"}).createMessage(u"IPM.Note");
        message.setSubject(u"already here");
        message.save();
        store.close();
    }
    for (const auto &[route, kind] : kCases) {
        SCOPED_TRACE(std::string(route.what) + ", " + kind.argument);
        const QString folder = freshFolder(QStringLiteral("making"));
        const QString path = folder + QStringLiteral("/ARCHIVE1.pst");
        const MakerRun run = runMaker(path, kind, route.settings + QStringList{QStringLiteral("MAKING_RACER=") + racer});
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.output.trimmed(), QByteArray("Made by another program"));
        EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("ARCHIVE1.pst")});
        const pst::Store store = pst::Store::open(QFile::encodeName(path).toStdString(), false);
        const std::optional<pst::Folder> kept = store.ipmSubtree().findChild(u"Kept");
        ASSERT_TRUE(kept);
        ASSERT_EQ(kept->messageIds().size(), 1u);
        EXPECT_EQ(kept->message(kept->messageIds().front()).subject(), u"already here");
    }
}
