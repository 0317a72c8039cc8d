/*
 * Checks that an engine ends, and deletes the profile it made, once the program that sent its job
 * is gone or it is terminated. The first test runs the wizard program as a child and gives it the
 * engine's title. It feeds the wizard a mailbox job on standard input and waits for its "answer 1"
 * line. It then either kills the wizard or terminates the engine. The second test drops the
 * engine's starter link with and without a job, and through the launcher or not. The third has the
 * wizard start the engine itself, kills the wizard and waits for the engine's window to go.
 */
#include "engine_driver.h"
#include "engine_test_support.h"

#include "folder_change_wait.h"
#include "platform/folders/user_folders.h"
#include "platform/guid/guid.h"
#include "platform/outlook/profile_store.h"
#include "platform/window/window_messages.h"
#include "shared/engine_messages.h"
#include "shared/work_files.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace enginetest;

TEST(EngineEnd, AnEngineWhoseWizardIsGoneOrThatIsTerminatedEndsAndLeavesNoProfile)
{
    // Both ways are run in turn, each against a fresh engine and site, so one case's profile or
    // process cannot leak into the other.
    enum class WayOut { WizardKilled, EngineTerminated };
    for (const WayOut way : { WayOut::WizardKilled, WayOut::EngineTerminated }) {
        SCOPED_TRACE(int(way));
        // Deleting the profile store file first means profiles() below counts only the profile
        // this run's engine makes.
        QFile::remove(outlook::ProfileStore::filePath());
        // The site lives for one loop pass and names itself in FERRYMAIL_SITE, so the engine
        // started on the next line reads its directory.
        ExchangeSite site;
        EngineRun engine;
        ASSERT_TRUE(engine.started());

        QProcess wizard;
        wizard.setProgram(QStringLiteral(WIZARD_STAND_IN));
        // The wizard is given only the engine's title, which is how it reaches the engine.
        wizard.setArguments({ engine.title() });
        wizard.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wizard.start();
        ASSERT_TRUE(wizard.waitForStarted());
        // The job record goes to the wizard's standard input as raw record bytes. The first line
        // the wizard prints is expected to be the engine's answer to it.
        wizard.write(shared::recordBytes(mailboxJob(ExchangeSite::signIn(QStringLiteral("alice")),
                                                    ExchangeSite::password(QStringLiteral("alice")), QStringLiteral("EX01"),
                                                    ExchangeSite::legacyDN(QStringLiteral("bob")))));
        // Output can arrive in pieces, so the test waits until a whole line is there. Each wait is
        // bounded at 20 s, and a timeout fails the test instead of hanging it.
        while (!wizard.canReadLine())
            ASSERT_TRUE(wizard.waitForReadyRead(20000));
        EXPECT_EQ(wizard.readLine().trimmed(), QByteArray("answer 1"));
        // The logon succeeded, so exactly the engine's own profile exists at this point.
        EXPECT_EQ(profiles().size(), 1);

        if (way == WayOut::WizardKilled) {
            wizard.kill();
            wizard.waitForFinished();
        } else {
            engine.process().terminate();
        }
        // Both ways must end the engine on its own, and the profile must be gone afterwards.
        EXPECT_TRUE(engine.waitForEnd());
        EXPECT_TRUE(profiles().isEmpty());
        const QString stepLog = logText(ferry::logFolder().path + QStringLiteral("LogGenerator.txt"));
        // The test expects this line exactly once in the step log, whichever way was taken.
        EXPECT_EQ(stepLog.count(QStringLiteral("The program that sent the job has ended; the engine ends.")), 1)
            << stepLog.toStdString();
        // In the terminate case the wizard is still running, so it is killed here and does not
        // outlive the pass. Killing an already finished QProcess does nothing.
        wizard.kill();
        wizard.waitForFinished();
    }
}

TEST(EngineEnd, AnEngineWhoseStarterIsGoneBeforeTheJobEndsAndOneWithItsJobServesOn)
{
    // The launcher passes the link on to the engine it starts.
    for (const bool launched : { false, true })
        for (const bool jobFirst : { false, true }) {
            // The trace names the case, for example "launched, no job", so a failure shows which
            // of the four combinations broke.
            SCOPED_TRACE(std::string(launched ? "launched" : "direct") + (jobFirst ? ", job first" : ", no job"));
            const std::optional<LauncherAccount> account =
                launched ? std::optional(LauncherAccount { QStringLiteral("jdoe"), QStringLiteral("pw") }) : std::nullopt;
            // The engine is handed a link to its starter, which the test can later drop to look
            // like a starter that has gone.
            EngineRun engine(account, StarterLinkUse::Handed);
            ASSERT_TRUE(engine.started());
            if (jobFirst) {
                // Opening a PST target makes the job's sender the program the engine watches,
                // instead of its starter.
                ASSERT_EQ(engine.send(shared::EngineMsgOpenTarget,
                                      pstJob(freshFolder(QStringLiteral("starter-gone")), QStringLiteral("Linked.pst"))),
                          1);
            }
            // Dropping the link here looks to the engine like the starter ending: before any job
            // in one case, after the job in the other.
            engine.dropStarterLink();
            if (jobFirst) {
                // The job's sender is what the engine watches now.
                EXPECT_EQ(engine.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("Inbox\\"))), 1);
                EXPECT_TRUE(engine.close());
            } else {
                // Without a job the engine only has its starter to watch, so it closes its window.
                // Only a directly started engine is a child of this test, which is why waiting for
                // its end is limited to that case.
                EXPECT_TRUE(engine.waitForWindowClosed());
                if (!launched) {
                    EXPECT_TRUE(engine.waitForEnd());
                }
            }
        }
}

TEST(EngineEnd, AnEngineWhoseStarterIsKilledBeforeTheJobEnds)
{
    // A fresh GUID after the engine's title prefix keeps this title from matching any other
    // engine's window.
    const QString title = shared::kEngineTitlePrefix.toString() + ferry::newGuidString();
    QProcess wizard;
    wizard.setProgram(QStringLiteral(WIZARD_STAND_IN));
    // With --start the wizard starts the engine itself, so the engine's starter is the wizard and
    // not this test.
    wizard.setArguments({ QStringLiteral("--start"), enginePath(), title });
    wizard.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    wizard.start();
    ASSERT_TRUE(wizard.waitForStarted());
    while (!wizard.canReadLine())
        ASSERT_TRUE(wizard.waitForReadyRead(20000));
    ASSERT_EQ(wizard.readLine().trimmed(), QByteArray("ready"));
    // The window must exist before the kill; otherwise its absence afterwards would prove nothing.
    ASSERT_TRUE(ferry::window::findWindow(title));

    wizard.kill();
    wizard.waitForFinished();
    // Window sockets live in the runtime folder, so the check whether the window is gone is
    // repeated on each change there, for up to 20 s.
    FolderChangeWait changes(ferry::runtimeFolder().path);
    EXPECT_TRUE(changes.until([&] { return !ferry::window::findWindow(title); }, std::chrono::seconds(20)));
}
