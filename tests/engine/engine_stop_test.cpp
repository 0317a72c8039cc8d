// An engine whose wizard stops taking its replies can still be stopped: a
// termination signal ends the command it is in and then the engine, which
// releases its files and deletes the profile it made.
#include "engine_driver.h"
#include "engine_test_support.h"
#include "import_test_support.h"

#include "engine/engine_folders.h"

#include "platform/folders/user_folders.h"
#include "platform/outlook/profile_store.h"
#include "platform/text/utf16_file.h"
#include "platform/window/socket_io.h"
#include "platform/window/window_endpoint.h"
#include "platform/window/window_handler.h"
#include "platform/window/window_names.h"
#include "shared/engine_messages.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace enginetest;
namespace window = ferry::window::detail;

namespace {

// A wizard that sends the job over a connection of its own and takes the
// engine's replies only as far as the test says.
class SilentWizard
{
public:
    explicit SilentWizard(const QString &engineTitle)
    {
        int error = 0;
        m_fd = window::connectToSocket(
            window::windowSocketPath(ferry::runtimeFolder().path, window::windowIdForTitle(engineTitle)), &error);
    }

    bool sendJob(const shared::OpenTargetRecord &job)
    {
        window::Frame frame;
        frame.type = window::FrameType::CopyData;
        frame.value = shared::EngineMsgOpenTarget;
        frame.data = shared::recordBytes(job);
        frame.senderId = window::newUntitledWindowId();
        return m_fd.isValid() && window::writeFrame(m_fd.get(), frame);
    }
    // The number of the next reply; 0 when the connection ended.
    quint64 nextReply()
    {
        const std::optional<window::Frame> frame = window::readFrame(m_fd.get());
        return frame && frame->type == window::FrameType::CopyData ? frame->value : 0;
    }
    bool take() { return window::writeFrame(m_fd.get(), window::Frame { window::FrameType::Result, 1, {}, {} }); }

private:
    ferry::FileDescriptor m_fd;
};

QString stepLog()
{
    return logText(ferry::logFolder().path + QStringLiteral("LogGenerator.txt"));
}

} // namespace

TEST(EngineStop, ATerminatedEngineWaitingForItsWizardEndsAndReleasesEverything)
{
    struct Case {
        const char *name;
        bool mailbox;      // else a PST job
        quint64 untaken;   // the reply the wizard never takes
        const char *logon; // what the step log says of the logon
    };
    const Case cases[] = {
        // Stopped before the logon: the logon is not even tried.
        { "mailbox, log path untaken", true, shared::EngineMsgLogPath, "Login Outlook Failed : The program is ending." },
        // Stopped after it: the profile is deleted and the mailbox let go.
        { "mailbox, logon reply untaken", true, shared::EngineMsgLoginOk, "Login Outlook Successful" },
        // The PST file is brought to disk and closed.
        { "PST, logon reply untaken", false, shared::EngineMsgLoginOk, "Login Outlook Successful" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(outlook::ProfileStore::filePath());
        QFile::remove(ferry::logFolder().path + QStringLiteral("LogGenerator.txt"));
        ExchangeSite site;
        const QString folder = freshFolder(QStringLiteral("stop-pst"));
        EngineRun engine;
        ASSERT_TRUE(engine.started());
        SilentWizard wizard(engine.title());
        ASSERT_TRUE(wizard.sendJob(c.mailbox ? mailboxJob(ExchangeSite::signIn(QStringLiteral("alice")),
                                                          ExchangeSite::password(QStringLiteral("alice")),
                                                          QStringLiteral("EX01"), ExchangeSite::legacyDN(QStringLiteral("bob")))
                                             : pstJob(folder, QStringLiteral("STOP.pst"))));
        ASSERT_EQ(wizard.nextReply(), quint64(shared::EngineMsgLogPath));
        if (c.untaken == shared::EngineMsgLoginOk) {
            ASSERT_TRUE(wizard.take());
            // A PST job names its file first.
            if (!c.mailbox) {
                ASSERT_EQ(wizard.nextReply(), quint64(shared::EngineMsgPstFile));
                ASSERT_TRUE(wizard.take());
            }
            ASSERT_EQ(wizard.nextReply(), quint64(shared::EngineMsgLoginOk));
            EXPECT_EQ(profiles().size(), c.mailbox ? 1 : 0);
        }
        // The engine now waits for the wizard to take the reply.
        engine.process().terminate();
        EXPECT_TRUE(engine.waitForEnd());
        EXPECT_EQ(wizard.nextReply(), 0u);

        EXPECT_TRUE(profiles().isEmpty());
        const QString log = stepLog();
        EXPECT_TRUE(log.contains(QStringLiteral("Reply %1 was given up: the engine is ending.").arg(c.untaken)))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logon))) << log.toStdString();
        if (c.untaken == shared::EngineMsgLoginOk) {
            const QStringList tree =
                folderTree(c.mailbox ? site.mailboxStore(QStringLiteral("bob")) : folder + QStringLiteral("/STOP.pst"));
            EXPECT_TRUE(tree.contains(QStringLiteral("Deleted Items [IPF.Note]"))) << tree.join(u',').toStdString();
        }
    }
}

namespace {

// The wizard's window, which takes every reply it is let in for.
class TakingWindow : public ferry::window::WindowHandler
{
public:
    qint64 onCopyData(const ferry::window::WindowRef &, quint64, const QByteArray &) override { return 1; }
};

} // namespace

// An item of many losses: the engine sends their reasons one by one, and one
// that it is asked to end while the wizard has not yet taken a reason sends no
// more. The reply in its way is given up, and no other reason goes to the
// wizard's window, not even over a connection of its own.
TEST(EngineStop, AnEngineAskedToEndSendsNoMoreReasons)
{
    QFile::remove(ferry::logFolder().path + QStringLiteral("LogGenerator.txt"));
    EngineRun engine;
    ASSERT_NO_FATAL_FAILURE(openPstInbox(engine, QStringLiteral("stop-reasons"), QStringLiteral("REASONS.pst")));
    writeEngineItem(QStringLiteral("Missing files"),
                    {{"TextFile1.txt", ferry::toUtf16Le(u"body")},
                     {"Attchment.txt", ferry::toUtf16Le(QStringLiteral("gone.txt\r\n").repeated(300))}});
    TakingWindow taking;
    QString error;
    const std::unique_ptr<ferry::window::WindowEndpoint> wizardWindow =
        ferry::window::WindowEndpoint::open(taking, QString(), &error);
    ASSERT_TRUE(wizardWindow) << error.toStdString();

    int connectError = 0;
    const ferry::FileDescriptor fd = window::connectToSocket(
        window::windowSocketPath(ferry::runtimeFolder().path, window::windowIdForTitle(engine.title())), &connectError);
    window::Frame command;
    command.type = window::FrameType::CopyData;
    command.value = shared::EngineMsgSaveItem;
    command.data = shared::recordBytes(saveItemCommand(GetEngineWorkFolder()));
    command.senderId = wizardWindow->id();
    ASSERT_TRUE(fd.isValid() && window::writeFrame(fd.get(), command));
    const std::optional<window::Frame> first = window::readFrame(fd.get());
    ASSERT_TRUE(first);
    ASSERT_EQ(first->value, quint64(shared::EngineMsgReason));

    engine.process().terminate();
    EXPECT_TRUE(engine.waitForEnd());
    EXPECT_FALSE(window::readFrame(fd.get()));
    const QString log = stepLog();
    EXPECT_EQ(log.count(QStringLiteral("Reply %1 was given up").arg(shared::EngineMsgReason)), 1) << log.right(3000).toStdString();
}
