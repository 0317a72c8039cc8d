/*
 * Runs mailbox jobs against a test site and checks profiles, replies, logs and the resulting
 * mailbox stores. The fixture clears the profile store before each test and owns a site that lives
 * for the whole test, so every engine the test starts uses that site's directory. The tests cover
 * several cases. A job without a profile has the engine make its own profile and delete it on
 * close, in both variants of the flag. A profile that comes with the job is kept. A wrong password
 * or a refused target fails the job, and the engine ends on its own. Re-addressing switches
 * mailboxes on one logon. A launched engine uses the launcher's account. The last test runs the
 * same kinds of jobs against the bundled demonstration directory.
 */
#include "engine_driver.h"
#include "engine_test_support.h"

#include "engine/vosmark_profman.h"
#include "folder_change_wait.h"
#include "platform/folders/user_folders.h"
#include "platform/outlook/directory.h"
#include "platform/outlook/profile_store.h"
#include "platform/window/window_messages.h"
#include "shared/engine_messages.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// It matches the only server the test site describes.
const QString kServer = QStringLiteral("EX01");

// The site member is built before each test body runs and destroyed after it, which sets and
// clears FERRYMAIL_SITE around the test.
class ExchangeJob : public ::testing::Test
{
protected:
    // Removing the store file makes every test start with no profiles, which profiles()
    // comparisons rely on.
    void SetUp() override { QFile::remove(outlook::ProfileStore::filePath()); }

    // The logon always uses the user's own sign-in and password, and the target is named by its
    // legacyDN. The flag fills both of mailboxJob's last two fields with the same value.
    static shared::OpenTargetRecord job(const QString &user, const QString &target, const QString &profile = QString(),
                                        quint8 exchange2013 = 0)
    {
        return mailboxJob(ExchangeSite::signIn(user), ExchangeSite::password(user), kServer,
                          ExchangeSite::legacyDN(target), profile, exchange2013, exchange2013);
    }

    QStringList mailboxTree(const QString &user) const
    {
        // A store that was never made gives an empty list instead of opening a missing file.
        return QFile::exists(site.mailboxStore(user)) ? folderTree(site.mailboxStore(user)) : QStringList();
    }

    ExchangeSite site;
};

} // namespace

TEST_F(ExchangeJob, TheEnginesOwnProfileServesTheJobAndIsDeletedWhenTheEngineCloses)
{
    // Each pass has its own engine and profile; the target mailbox and its store persist across
    // both passes.
    for (const quint8 exchange2013 : { quint8(0), quint8(1) }) {
        SCOPED_TRACE(int(exchange2013));
        EngineRun engine;
        ASSERT_TRUE(engine.started());
        // alice administers the server, so she may write into bob's mailbox.
        EXPECT_EQ(engine.send(shared::EngineMsgOpenTarget, job(QStringLiteral("alice"), QStringLiteral("bob"), QString(), exchange2013)), 1);
        // The first reply is the same in every test here. A successful job ends with 1129, and the
        // failing jobs below end with 1130 instead.
        EXPECT_EQ(engine.replyNumbers(), (QStringList { "1131", "1129" }));
        // No profile came with the job, so this single profile is the engine's own.
        ASSERT_EQ(profiles().size(), 1);
        // The RPC-over-HTTP variant configures the service for HTTP.
        QList<outlook::ProfileRecord> all;
        QString error;
        ASSERT_TRUE(outlook::ProfileStore::read(&all, &error));
        // One property of the first service of the first profile is read straight from the store
        // file. It is expected to be 41 with the flag set and 35 without it.
        EXPECT_EQ(all.first().services.first().section.value(0x66230003).toInt(), exchange2013 ? 41 : 35);

        // The "($Inbox)" prefix lands under the Inbox folder: the tree below lists "Inbox/Old".
        EXPECT_EQ(engine.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("($Inbox)\\Old\\"))), 1);
        EXPECT_TRUE(engine.close());
        EXPECT_TRUE(profiles().isEmpty());
        const QString log = logText(engine.sessionLogPath());
        EXPECT_TRUE(log.startsWith(QStringLiteral("Login Outlook Successful\r\n"))) << log.toStdString();
        // The password sent in the job must never be written to the session log.
        EXPECT_FALSE(log.contains(ExchangeSite::password(QStringLiteral("alice"))));
    }
    // Checked after both passes. The folders made by the engine carry the class spelled
    // "IPF.NOTE", and the store's existing ones "IPF.Note".
    EXPECT_EQ(mailboxTree(QStringLiteral("bob")), (QStringList { "Deleted Items [IPF.Note]", "Inbox [IPF.Note]", "Inbox/Old [IPF.NOTE]" }));
    // Nothing was written into the signing-in user's own mailbox, only into the target's.
    EXPECT_TRUE(mailboxTree(QStringLiteral("alice")).filter(QStringLiteral("Inbox")).isEmpty());
}

TEST_F(ExchangeJob, AProfileThatCameWithTheJobIsUsedAndNeverDeleted)
{
    QString profile;
    QString error;
    // The profile is made before the engine starts, and its name comes back through the
    // out-parameter; 1 means it was made.
    ASSERT_EQ(CVosmarkProfman().CreateExchangeProfile(ExchangeSite::signIn(QStringLiteral("alice")), kServer, profile, error, 0), 1);
    EngineRun engine;
    ASSERT_TRUE(engine.started());
    EXPECT_EQ(engine.send(shared::EngineMsgOpenTarget, job(QStringLiteral("alice"), QStringLiteral("alice"), profile)), 1);
    // The engine uses the handed profile and adds none of its own.
    EXPECT_EQ(profiles(), QStringList { profile });
    EXPECT_EQ(engine.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("Archive\\"))), 1);
    EXPECT_TRUE(engine.close());
    // The handed profile survives the engine's close, unlike the engine's own profile.
    EXPECT_EQ(profiles(), QStringList { profile });
    EXPECT_TRUE(mailboxTree(QStringLiteral("alice")).contains(QStringLiteral("Archive [IPF.NOTE]")));
}

TEST_F(ExchangeJob, AWrongPasswordFailsTheLogonAndLeavesNeitherProfileNorPassword)
{
    EngineRun engine;
    ASSERT_TRUE(engine.started());
    const QString wrong = QStringLiteral("not-alices-pw");
    auto record = job(QStringLiteral("alice"), QStringLiteral("bob"));
    // assign returns false when the text cannot be stored in the record field, and the test then
    // stops.
    ASSERT_TRUE(record.password.assign(wrong));
    EXPECT_EQ(engine.send(shared::EngineMsgOpenTarget, record), 0);
    EXPECT_EQ(engine.replyNumbers(), (QStringList { "1131", "1130" }));
    // The reply names the reason: the logon itself failed.
    const auto failed = engine.jobFailed();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->reason.text(), QStringLiteral("The user name or password is incorrect"));
    // targetRefused 0 marks a failure of the logon itself. The refused-target test below expects
    // 1.
    EXPECT_EQ(failed->targetRefused, 0);
    // After a failed job the engine ends without being closed.
    EXPECT_TRUE(engine.waitForEnd());
    EXPECT_TRUE(profiles().isEmpty());
    const QString log = logText(engine.sessionLogPath());
    // The failure line is followed by four empty lines, the same spacing as a successful logon
    // line.
    EXPECT_TRUE(log.endsWith(QStringLiteral("Login Outlook Failed : The user name or password is incorrect\r\n\r\n\r\n\r\n\r\n")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(wrong));
}

TEST_F(ExchangeJob, ATargetMailboxTheAccountMayNotOpenFailsTheJobWithTheReasonAndWritesNothing)
{
    EngineRun engine;
    ASSERT_TRUE(engine.started());
    // bob may log on, but carol's mailbox is not his to open.
    EXPECT_EQ(engine.send(shared::EngineMsgOpenTarget, job(QStringLiteral("bob"), QStringLiteral("carol"))), 0);
    EXPECT_EQ(engine.replyNumbers(), (QStringList { "1131", "1130" }));
    const auto failed = engine.jobFailed();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->targetRefused, 1);
    const QString reason = failed->reason.text();
    const QString prefix =
        QStringLiteral("The target mailbox %1 cannot be opened: ").arg(ExchangeSite::legacyDN(QStringLiteral("carol")));
    EXPECT_TRUE(reason.startsWith(prefix)) << reason.toStdString();
    // The reason of the first attempt, which asked for bob's own server: the
    // right is missing.
    const QString error = reason.mid(prefix.size());
    // After the prefix the reason carries the directory's own error text.
    EXPECT_EQ(error, QStringLiteral("bob@ferry.example has no right to open the mailbox of carol"));
    // The engine ends like after a failed logon, and its profile goes with it.
    EXPECT_TRUE(engine.waitForEnd());
    EXPECT_TRUE(profiles().isEmpty());

    // The failed job wrote nothing: the logon user's store keeps only its default folder.
    EXPECT_EQ(mailboxTree(QStringLiteral("bob")), QStringList { "Deleted Items [IPF.Note]" });
    EXPECT_TRUE(mailboxTree(QStringLiteral("carol")).isEmpty());
    const QString log = logText(engine.sessionLogPath());
    // Jobs of one second share their session log: this job's lines come last.
    const QString job = log.mid(log.lastIndexOf(QStringLiteral("Login Outlook")));
    EXPECT_TRUE(job.startsWith(QStringLiteral("Login Outlook Successful\r\n\r\n\r\n\r\n\r\n"
                                              "Failed : OpenTargetMailboxStore %1 with error : %2")
                                   .arg(ExchangeSite::legacyDN(QStringLiteral("carol")), error)))
        << log.toStdString();
}

TEST_F(ExchangeJob, ReAddressingOpensTheNextMailboxThroughTheSameLogon)
{
    EngineRun engine;
    ASSERT_TRUE(engine.started());
    ASSERT_EQ(engine.send(shared::EngineMsgOpenTarget, job(QStringLiteral("alice"), QStringLiteral("bob"))), 1);
    EXPECT_EQ(engine.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("First\\"))), 1);
    // Saved to show below that re-addressing and a failed re-addressing make no new profile.
    const QStringList profilesOfTheJob = profiles();

    // The re-addressing record carries the saving mode where the password was.
    auto next = job(QStringLiteral("alice"), QStringLiteral("carol"));
    ASSERT_TRUE(next.password.assign(QStringLiteral("3")));
    // The same logon now serves the second user's mailbox, and a folder command goes there.
    EXPECT_EQ(engine.send(shared::EngineMsgReuseTarget, next), 1);
    EXPECT_EQ(engine.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("Second\\"))), 1);

    // A mailbox that cannot be opened takes nothing, not even into the previous
    // one; each refusal comes with its reason.
    EXPECT_TRUE(engine.takeReasons().isEmpty());
    auto unknown = job(QStringLiteral("alice"), QStringLiteral("nobody"));
    // An unknown target answers 0 and sends exactly one reason, checked next.
    EXPECT_EQ(engine.send(shared::EngineMsgReuseTarget, unknown), 0);
    QStringList reasons = engine.takeReasons();
    ASSERT_EQ(reasons.size(), 1);
    EXPECT_TRUE(reasons.first().startsWith(
        QStringLiteral("The target mailbox %1 cannot be opened: ").arg(ExchangeSite::legacyDN(QStringLiteral("nobody")))))
        << reasons.first().toStdString();
    // After the refusal no target is open any more, so even a valid folder command is refused with
    // its own reason.
    EXPECT_EQ(engine.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("Third\\"))), 0);
    EXPECT_EQ(engine.takeReasons(), QStringList { QStringLiteral("The target mailbox is not open") });
    EXPECT_EQ(profiles(), profilesOfTheJob);
    // The reply list still holds only the first job's two replies, so none of the re-addressing
    // commands added one.
    EXPECT_EQ(engine.replyNumbers(), (QStringList { "1131", "1129" }));
    EXPECT_TRUE(engine.close());

    // Each folder went only into the mailbox open when it was sent: First into the first target,
    // Second into the second.
    EXPECT_EQ(mailboxTree(QStringLiteral("bob")), (QStringList { "Deleted Items [IPF.Note]", "First [IPF.NOTE]" }));
    EXPECT_EQ(mailboxTree(QStringLiteral("carol")), (QStringList { "Deleted Items [IPF.Note]", "Second [IPF.NOTE]" }));
}

TEST_F(ExchangeJob, AnEngineStartedByTheRunAsLauncherLogsOnWithTheLaunchersAccount)
{
    // The launcher account carries the signing-in user's real password.
    EngineRun engine(LauncherAccount { ExchangeSite::signIn(QStringLiteral("alice")), ExchangeSite::password(QStringLiteral("alice")) });
    ASSERT_TRUE(engine.started());
    // The password of the job record is not the one the logon uses.
    auto record = job(QStringLiteral("alice"), QStringLiteral("bob"));
    // The record's password is wrong, yet the job succeeds. The answer of 1 shows the logon used
    // the launcher's account.
    ASSERT_TRUE(record.password.assign(QStringLiteral("not-the-password")));
    EXPECT_EQ(engine.send(shared::EngineMsgOpenTarget, record), 1);
    EXPECT_EQ(engine.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("Launched\\"))), 1);
    EXPECT_TRUE(engine.close());
    // The engine is no child of this test: its end shows as its window going.
    FolderChangeWait changes(ferry::runtimeFolder().path);
    // The result of the wait is not used; the next line checks the window itself.
    changes.until([&] { return !ferry::window::findWindow(engine.title()); }, std::chrono::seconds(20));
    EXPECT_FALSE(ferry::window::findWindow(engine.title()));
    EXPECT_TRUE(profiles().isEmpty());
    // The folder arrived in the target mailbox, so the launched engine wrote with the launcher's
    // logon.
    EXPECT_TRUE(mailboxTree(QStringLiteral("bob")).contains(QStringLiteral("Launched [IPF.NOTE]")));
}

TEST(ExchangeDemonstration, TheBundledDirectoryServesExchangeAndOffice365Jobs)
{
    QFile::remove(outlook::ProfileStore::filePath());
    // The site copies the bundled directory, and its stores are made afresh in the test's site
    // folder.
    ExchangeSite site(ExchangeSite::Demonstration);
    const QString group = QStringLiteral("/ou=Exchange Administrative Group (FYDIBOHF23SPDLT)/cn=Recipients/cn=");
    const QString tenant = QStringLiteral("outlook.office365.com");
    // answer is the expected answer to the job and folderAnswer the one to the folder command.
    // store is the target's store path relative to the site folder.
    struct Case {
        QString user;
        QString password;
        QString server;
        QString target;
        qint64 answer;
        qint64 folderAnswer;
        QString store; // the target mailbox's store in the site
    };
    // Refused rows come before the rows that write into the same mailbox.
    const Case cases[] = {
        { "jdoe@ferry.example", "jdoe-Demo-1", "EX01", "/o=Ferry" + group + "jdoe", 1, 1, "exchange/mailboxes/jdoe.pst" },
        { "jdoe@ferrydemo.onmicrosoft.com", "jdoe-Cloud-1", tenant, "/o=ExchangeLabs" + group + "jdoe", 1, 1, "office365/mailboxes/jdoe.pst" },
        // jdoe may not write into Ann Smith's mailboxes: the job fails.
        { "jdoe@ferry.example", "jdoe-Demo-1", "EX01", "/o=Ferry" + group + "asmith", 0, 0, "exchange/mailboxes/asmith.pst" },
        { "jdoe@ferrydemo.onmicrosoft.com", "jdoe-Cloud-1", tenant, "asmith@ferrydemo.onmicrosoft.com", 0, 0, "office365/mailboxes/asmith.pst" },
        // The administrators log on with their own mailboxes and write into the users'.
        { "administrator@ferry.example", "Ferry-Admin-2019", "EX01", "/o=Ferry" + group + "asmith", 1, 1, "exchange/mailboxes/asmith.pst" },
        // An Office 365 mapping names the mailbox by its sign-in ID.
        { "admin@ferrydemo.onmicrosoft.com", "Ferry-Tenant-2019", tenant, "asmith@ferrydemo.onmicrosoft.com", 1, 1, "office365/mailboxes/asmith.pst" },
    };
    // The order matters. A refused row checks that no Inbox folder exists in a store that a later
    // row writes into, so it must come before that row.
    for (const Case &c : cases) {
        SCOPED_TRACE((c.user + u' ' + c.target).toStdString());
        EngineRun engine;
        ASSERT_TRUE(engine.started());
        EXPECT_EQ(engine.send(shared::EngineMsgOpenTarget, mailboxJob(c.user, c.password, c.server, c.target)), c.answer);
        // Only an accepted job is sent a folder command and closed. A refused one must end by
        // itself.
        if (c.answer) {
            EXPECT_EQ(engine.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("($Inbox)\\"))), c.folderAnswer);
            EXPECT_TRUE(engine.close());
        } else {
            ASSERT_TRUE(engine.jobFailed());
            // Every refused row is a target refusal, not a logon failure.
            EXPECT_EQ(engine.jobFailed()->targetRefused, 1);
            EXPECT_TRUE(engine.waitForEnd());
        }
        // Whether the job succeeded or failed, the engine's own profile is gone afterwards.
        EXPECT_TRUE(profiles().isEmpty());
        const QString store = outlook::siteFolder() + u'/' + c.store;
        const QStringList tree = QFile::exists(store) ? folderTree(store) : QStringList();
        // The Inbox folder exists in the target's store exactly when the folder command was
        // expected to succeed.
        EXPECT_EQ(tree.contains(QStringLiteral("Inbox [IPF.NOTE]")), c.folderAnswer == 1) << tree.join(u',').toStdString();
    }
}
