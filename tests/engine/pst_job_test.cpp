/*
 * Drives the engine's open-target command for PST jobs and checks what it leaves behind. Each case
 * starts an EngineRun, sends a job and checks the reply numbers. It then checks the files in the
 * PST folder, the session log and that no profile remains. Refused jobs answer 1130 and end the
 * engine. A PST path that reaches the site's mailbox folder is refused, by any route the test
 * tries: symlinks, a hard link, "..", link chains deeper than PATH_MAX, or a link flipped while
 * jobs run.
 */
#include "deep_link_path.h"
#include "engine_driver.h"
#include "engine_test_support.h"
#include "link_flipper.h"

#include "platform/folders/user_folders.h"
#include "platform/pst/store.h"
#include "platform/text/utf16_file.h"
#include "shared/engine_messages.h"
#include "test_env.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// Only regular files, sorted by name, so a result compares with a fixed list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

TEST(EnginePstJob, TheJobsFileIsNamedAsSentAndTheLogsTellTheLogon)
{
    // folderSuffix tests the folder both with and without a trailing slash.
    struct Case {
        const char *folderSuffix;
        QString name;
        QString file;     // the file the job writes
        QString logBase;  // the start of the session log's name
    };
    // A name without ".pst" gains it ("archive" becomes "archive.pst"), while "Mail.PST.bak" is
    // kept as sent.
    const Case cases[] = {
        { "", QStringLiteral("ARCHIVE.pst"), QStringLiteral("ARCHIVE.pst"), QStringLiteral("ARCHIVE_") },
        { "/", QStringLiteral("archive"), QStringLiteral("archive.pst"), QStringLiteral("_") },
        { "/", QStringLiteral("Mail.PST.bak"), QStringLiteral("Mail.PST.bak"), QStringLiteral("Mail_") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString folder = freshFolder(QStringLiteral("pst"));
        EngineRun engine;
        ASSERT_TRUE(engine.started());
        EXPECT_EQ(engine.send(shared::EngineMsgOpenTarget, pstJob(folder + QString::fromLatin1(c.folderSuffix), c.name)), 1);
        // 1131, then 1133, whose data is the PstFileReply read next, then 1129 for the logon.
        EXPECT_EQ(engine.replyNumbers(), (QStringList { "1131", "1133", "1129" }));
        // The file the job opened, named for the wizard.
        const auto named = shared::recordFromBytes<shared::PstFileReply>(engine.replies().at(1).data);
        ASSERT_TRUE(named);
        // The path has one slash between folder and file whatever suffix the folder was sent with.
        EXPECT_EQ(named->path.text(), folder + u'/' + c.file);
        const QString log = engine.sessionLogPath();
        EXPECT_TRUE(QFileInfo(log).fileName().startsWith(c.logBase)) << log.toStdString();
        // The log folder's path ends in '/', so one is added to the log's folder before comparing.
        EXPECT_EQ(QFileInfo(log).path() + u'/', ferry::logFolder().path);
        // The temporary profile is gone right after the logon.
        EXPECT_TRUE(profiles().isEmpty());
        EXPECT_TRUE(engine.close());
        EXPECT_EQ(filesIn(folder), QStringList { c.file });
        // The logon line and four empty lines end the log only once the engine has closed.
        EXPECT_TRUE(logText(log).endsWith(QStringLiteral("Login Outlook Successful\r\n\r\n\r\n\r\n\r\n")));
    }
}

TEST(EnginePstJob, AJobThatCannotLogOnIsAnsweredWith1130AndEndsTheEngine)
{
    const QString folder = freshFolder(QStringLiteral("pst"));
    struct Case {
        shared::OpenTargetRecord job;
        QString reason;
    };
    // Three refusals: a folder that does not exist, a file name with a path part, and a mailbox
    // job without a server or user.
    const Case cases[] = {
        { pstJob(folder + QStringLiteral("/missing/"), QStringLiteral("ARCHIVE.pst")),
          QStringLiteral("The PST folder \"%1/missing/\" does not exist").arg(folder) },
        { pstJob(folder, QStringLiteral("../ARCHIVE.pst")),
          QStringLiteral("The PST file name \"../ARCHIVE.pst\" does not name a file") },
        { mailboxJob(QStringLiteral("alice@ferry.example"), QStringLiteral("alice-pw"), QString(), QString()),
          QStringLiteral("The job names neither a PST folder nor an Exchange user name and server") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        EngineRun engine;
        ASSERT_TRUE(engine.started());
        EXPECT_EQ(engine.send(shared::EngineMsgOpenTarget, c.job), 0);
        EXPECT_EQ(engine.replyNumbers(), (QStringList { "1131", "1130" }));
        EXPECT_TRUE(engine.waitForEnd());
        // Jobs of one second share their session log: this job's lines come last.
        const QString log = logText(engine.sessionLogPath());
        EXPECT_TRUE(log.endsWith(QStringLiteral("Login Outlook Failed : ") + c.reason + QStringLiteral("\r\n\r\n\r\n\r\n\r\n")))
            << log.toStdString();
        // The password must not reach the log, even in the failure line.
        EXPECT_FALSE(log.contains(QStringLiteral("alice-pw")));
    }
    // Failed jobs make no file and leave no profile.
    EXPECT_TRUE(filesIn(folder).isEmpty());
    EXPECT_TRUE(profiles().isEmpty());
}

TEST(EnginePstJob, AFileWhoseNameDiffersOnlyInCaseIsTheJobsFileAndASecondJobIsRefused)
{
    const QString folder = freshFolder(QStringLiteral("pst"));
    {
        EngineRun first;
        ASSERT_TRUE(first.started());
        // The first engine makes "archive.PST" and a folder in it.
        ASSERT_EQ(first.send(shared::EngineMsgOpenTarget, pstJob(folder, QStringLiteral("archive.PST"))), 1);
        EXPECT_EQ(first.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("First\\"))), 1);
        EXPECT_TRUE(first.close());
    }
    EngineRun engine;
    ASSERT_TRUE(engine.started());
    // "ARCHIVE.pst" differs only in case, so this opens the first engine's file.
    ASSERT_EQ(engine.send(shared::EngineMsgOpenTarget, pstJob(folder + u'/', QStringLiteral("ARCHIVE.pst"))), 1);
    // A second open-target in the same engine answers 0, and the first job stays usable, as the
    // next line shows.
    EXPECT_EQ(engine.send(shared::EngineMsgOpenTarget, pstJob(folder, QStringLiteral("OTHER.pst"))), 0);
    EXPECT_EQ(engine.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("Second\\"))), 1);
    EXPECT_TRUE(engine.close());
    EXPECT_EQ(filesIn(folder), QStringList { "archive.PST" });
    // Both folders lie in the one file, so the second engine wrote into the first file.
    EXPECT_EQ(folderTree(folder + QStringLiteral("/archive.PST")),
              (QStringList { "Deleted Items [IPF.Note]", "First [IPF.NOTE]", "Second [IPF.NOTE]" }));
}

// A PST job has no logon: a mailbox of the site is no target for it, whatever
// way the PST path takes to the folder of the mailboxes.
TEST(EnginePstJob, AJobIntoTheSitesMailboxFolderIsRefusedAndTheMailboxesAreLeftAlone)
{
    ExchangeSite site;
    const QString bob = site.mailboxStore(QStringLiteral("bob"));
    const QString mailboxes = QFileInfo(bob).path();
    ASSERT_TRUE(QDir().mkpath(mailboxes));
    QFile store(bob);
    ASSERT_TRUE(store.open(QIODevice::WriteOnly) && store.write("bob's mailbox") > 0);
    store.close();
    const QString elsewhere = freshFolder(QStringLiteral("pst-elsewhere"));
    // QFile::link makes a symbolic link here, the route the "linked" cases take.
    ASSERT_TRUE(QFile::link(mailboxes, elsewhere + QStringLiteral("/linked")));
    // HARD.pst is a second name for bob's store itself, in a folder outside the mailboxes.
    ASSERT_EQ(::link(QFile::encodeName(bob).constData(), QFile::encodeName(elsewhere + QStringLiteral("/HARD.pst")).constData()), 0);
    const ferrytest::DeepLinkPath deep(elsewhere, mailboxes);
    ASSERT_TRUE(deep.made());
    struct Case {
        const char *name;
        QString folder;
        QString file;
    };
    const Case cases[] = {
        {"the mailbox itself", mailboxes, QStringLiteral("bob.pst")},
        {"a new file beside the mailboxes", mailboxes, QStringLiteral("NEW.pst")},
        {"a folder linked to the mailboxes", elsewhere + QStringLiteral("/linked"), QStringLiteral("bob.pst")},
        {"a hard link of a mailbox", elsewhere, QStringLiteral("HARD.pst")},
        // The kernel takes ".." after the link from the link's target: this is
        // the mailboxes folder, whatever the text says without the link.
        {"a \"..\" after a link to the mailboxes", elsewhere + QStringLiteral("/linked/../mailboxes/"),
         QStringLiteral("alice.pst")},
        {"a link to the mailboxes and \"..\" back", elsewhere + QStringLiteral("/linked/../mailboxes/../mailboxes"),
         QStringLiteral("NEW.pst")},
        // Links that walk deeper than PATH_MAX before they reach the mailboxes.
        {"a new file through links deeper than PATH_MAX", deep.path(), QStringLiteral("NEW.pst")},
        {"a mailbox through links deeper than PATH_MAX", deep.path(), QStringLiteral("bob.pst")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineRun engine;
        ASSERT_TRUE(engine.started());
        EXPECT_EQ(engine.send(shared::EngineMsgOpenTarget, pstJob(c.folder, c.file)), 0);
        EXPECT_EQ(engine.replyNumbers(), (QStringList{"1131", "1130"}));
        const std::optional<shared::JobFailedReply> failed = engine.jobFailed();
        ASSERT_TRUE(failed);
        // The expected reason joins the folder as sent, without a trailing slash, to the file. For
        // example, ".../linked/../mailboxes/" with "alice.pst" gives
        // ".../linked/../mailboxes/alice.pst".
        const QString folder = c.folder.endsWith(u'/') ? c.folder.chopped(1) : c.folder;
        EXPECT_TRUE(failed->reason.text().startsWith(
            QStringLiteral("The PST file \"%1/%2\" lies in the folder \"%3\" of the site's mailboxes").arg(folder, c.file, mailboxes)))
            << failed->reason.text().toStdString();
        EXPECT_TRUE(engine.waitForEnd());
    }
    // Only bob's store is there, its bytes unchanged.
    EXPECT_EQ(filesIn(mailboxes), QStringList{"bob.pst"});
    EXPECT_EQ(fileBytes(bob), "bob's mailbox");
    EXPECT_TRUE(profiles().isEmpty());
}

// A link that a racer flips between a folder outside and the mailbox folder
// while PST jobs run: each job either is refused or writes its file outside;
// no job makes a file in the mailbox folder or opens a mailbox as its PST file.
TEST(EnginePstJob, ALinkFlippedWhileJobsRunPutsNothingIntoTheMailboxFolder)
{
    ExchangeSite site;
    const QString bob = site.mailboxStore(QStringLiteral("bob"));
    const QString mailboxes = QFileInfo(bob).path();
    ASSERT_TRUE(QDir().mkpath(mailboxes));
    pst::CreateOptions options;
    options.displayName = u"Mailbox - bob";
    // Bob's store is a real PST file, so a job could open it; its bytes are kept to detect any
    // change.
    pst::Store::create(QFile::encodeName(bob).toStdString(), options).close();
    const QByteArray bobBytes = fileBytes(bob);
    const QString base = freshFolder(QStringLiteral("pst-flipped"));
    const QString outside = base + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString link = base + QStringLiteral("/flipped");
    // The racer keeps repointing the link between outside and the mailboxes; jobs start only once
    // it flips.
    ferrytest::LinkFlipper racer(link, outside, mailboxes);
    ASSERT_TRUE(racer.waitUntilFlipping());
    constexpr int kJobs = 50;
    // The loop stops as soon as the mailbox folder holds anything else, leaving the checks after
    // it to report that.
    for (int i = 0; i < kJobs && filesIn(mailboxes) == QStringList{"bob.pst"}; ++i) {
        // Odd jobs make a new file; even ones name bob's existing store.
        const QString name = i % 2 ? QStringLiteral("NEW.pst") : QStringLiteral("bob.pst");
        SCOPED_TRACE("job " + std::to_string(i) + ": " + name.toStdString());
        EngineRun engine;
        ASSERT_TRUE(engine.started());
        if (engine.send(shared::EngineMsgOpenTarget, pstJob(link, name)) == 1) {
            EXPECT_TRUE(engine.close());
            // A job that was let through resolved the link to the outside folder, so its file lies
            // there.
            EXPECT_TRUE(QFileInfo::exists(outside + u'/' + name));
        } else {
            const std::optional<shared::JobFailedReply> failed = engine.jobFailed();
            ASSERT_TRUE(failed);
            EXPECT_TRUE(failed->reason.text().startsWith(
                QStringLiteral("The PST file \"%1/%2\" lies in the folder \"%3\" of the site's mailboxes").arg(link, name, mailboxes)))
                << failed->reason.text().toStdString();
            EXPECT_TRUE(engine.waitForEnd());
        }
        // NEW.pst is removed so each odd job makes a new file rather than opening an earlier one.
        QFile::remove(outside + QStringLiteral("/NEW.pst"));
    }
    // The racer stops before the final checks, so the link no longer changes under them.
    racer.stop();
    EXPECT_EQ(filesIn(mailboxes), QStringList{"bob.pst"});
    EXPECT_TRUE(fileBytes(bob) == bobBytes) << "bob's mailbox was opened as a PST file";
    EXPECT_TRUE(profiles().isEmpty());
}
