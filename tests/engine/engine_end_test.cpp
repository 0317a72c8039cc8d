#include "engine_driver.h"
#include "engine_test_support.h"

#include "platform/folders/user_folders.h"
#include "platform/outlook/profile_store.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace enginetest;

TEST(EngineEnd, AnEngineWhoseWizardIsGoneOrThatIsTerminatedEndsAndLeavesNoProfile)
{
    enum class WayOut { WizardKilled, EngineTerminated };
    for (const WayOut way : { WayOut::WizardKilled, WayOut::EngineTerminated }) {
        SCOPED_TRACE(int(way));
        QFile::remove(outlook::ProfileStore::filePath());
        ExchangeSite site;
        EngineRun engine;
        ASSERT_TRUE(engine.started());

        QProcess wizard;
        wizard.setProgram(QStringLiteral(WIZARD_STAND_IN));
        wizard.setArguments({ engine.title() });
        wizard.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wizard.start();
        ASSERT_TRUE(wizard.waitForStarted());
        wizard.write(shared::recordBytes(mailboxJob(ExchangeSite::signIn(QStringLiteral("alice")),
                                                    ExchangeSite::password(QStringLiteral("alice")), QStringLiteral("EX01"),
                                                    ExchangeSite::legacyDN(QStringLiteral("bob")))));
        while (!wizard.canReadLine())
            ASSERT_TRUE(wizard.waitForReadyRead(20000));
        EXPECT_EQ(wizard.readLine().trimmed(), QByteArray("answer 1"));
        EXPECT_EQ(profiles().size(), 1);

        if (way == WayOut::WizardKilled) {
            wizard.kill();
            wizard.waitForFinished();
        } else {
            engine.process().terminate();
        }
        EXPECT_TRUE(engine.waitForEnd());
        EXPECT_TRUE(profiles().isEmpty());
        const QString stepLog = logText(ferry::logFolder().path + QStringLiteral("LogGenerator.txt"));
        EXPECT_EQ(stepLog.count(QStringLiteral("The program that sent the job has ended; the engine ends.")), 1)
            << stepLog.toStdString();
        wizard.kill();
        wizard.waitForFinished();
    }
}
