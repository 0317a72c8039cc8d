/*
 * Builds the engine's command records and runs the engine program as a child that the test talks
 * to from a window of its own. EngineRun's constructor opens that window, may create a starter
 * link, starts the engine directly or through the launcher, and waits for the engine's window by
 * its title. Each send looks that window up again by title, and onCopyData stores every reply in
 * m_replies, which the reply readers search. The destructor kills a process that close or
 * waitForEnd has not ended.
 */
#include "engine_driver.h"

#include "engine_test_support.h"
#include "folder_change_wait.h"
#include "platform/folders/user_folders.h"
#include "platform/guid/guid.h"
#include "platform/text/utf16_file.h"
#include "platform/window/socket_io.h"
#include "platform/window/window_messages.h"
#include "platform/window/window_names.h"
#include "shared/engine_messages.h"
#include "shared/work_files.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>

namespace enginetest {

namespace {

// Limits that only stop a broken run; nothing waits for them to pass.
constexpr int kStartLimitMs = 20000;
constexpr int kEndLimitMs = 60000;

} // namespace

QString enginePath()
{
    // The path comes from the FERRY_ENGINE_PROGRAM definition the build supplies, so it is fixed
    // when this file is compiled.
    return QStringLiteral(FERRY_ENGINE_PROGRAM);
}

// Each text assign that refuses its value fails the test but still returns the record.
shared::OpenTargetRecord pstJob(const QString &folder, const QString &fileName, qint64 splitSize)
{
    auto record = shared::emptyRecord<shared::OpenTargetRecord>();
    EXPECT_TRUE(record.pstFolder.assign(folder));
    EXPECT_TRUE(record.pstFileName.assign(fileName));
    record.pstSplitSize = splitSize;
    return record;
}

shared::OpenTargetRecord mailboxJob(const QString &user, const QString &password, const QString &server,
                                    const QString &targetMailbox, const QString &existingProfile, quint8 exchange2013,
                                    quint8 manualProfile)
{
    auto record = shared::emptyRecord<shared::OpenTargetRecord>();
    EXPECT_TRUE(record.userName.assign(user));
    EXPECT_TRUE(record.password.assign(password));
    EXPECT_TRUE(record.serverName.assign(server));
    EXPECT_TRUE(record.targetMailbox.assign(targetMailbox));
    EXPECT_TRUE(record.existingProfile.assign(existingProfile));
    record.exchange2013 = exchange2013;
    record.manualProfile = manualProfile;
    return record;
}

shared::CreateFolderRecord folderCommand(const QString &path, int kind)
{
    auto record = shared::emptyRecord<shared::CreateFolderRecord>();
    EXPECT_TRUE(record.folderPath.assign(path));
    record.folderKind = kind;
    return record;
}

shared::SaveItemRecord saveItemCommand(const QString &workFolder)
{
    auto record = shared::emptyRecord<shared::SaveItemRecord>();
    EXPECT_TRUE(record.workFolder.assign(workFolder));
    // The attachment list path is the work folder joined to the list's file name with no separator
    // added, so the folder string must end in one for the list to land inside it.
    EXPECT_TRUE(record.attachmentList.assign(workFolder + shared::kAttachmentListFile.toString()));
    record.noDuplicates = 1;
    return record;
}

// When the connection fails, the frame is never written (the && stops first), the expectation
// fails, and the invalid descriptor is still returned.
ferry::FileDescriptor sendSaveItem(const QString &engineTitle, const QString &workFolder)
{
    namespace window = ferry::window::detail;
    int error = 0;
    ferry::FileDescriptor fd = window::connectToSocket(
        window::windowSocketPath(ferry::runtimeFolder().path, window::windowIdForTitle(engineTitle)), &error);
    window::Frame frame;
    frame.type = window::FrameType::CopyData;
    frame.value = shared::EngineMsgSaveItem;
    frame.data = shared::recordBytes(saveItemCommand(workFolder));
    // A fresh untitled id names the sender, so the answer comes back over this connection and not
    // to any open window.
    frame.senderId = window::newUntitledWindowId();
    EXPECT_TRUE(fd.isValid() && window::writeFrame(fd.get(), frame));
    return fd;
}

EngineRun::EngineRun(const std::optional<LauncherAccount> &launcher, StarterLinkUse link,
                     const QProcessEnvironment &settings)
    : m_title(shared::kEngineTitlePrefix.toString() + ferry::newGuidString())
{
    QString error;
    // The wizard window must exist before the engine starts, because every command later names it
    // as the sender and the replies arrive at it.
    m_wizardWindow = ferry::window::WindowEndpoint::open(*this, QString(), &error);
    if (!m_wizardWindow) {
        ADD_FAILURE() << error.toStdString();
        return;
    }
    if (link == StarterLinkUse::Handed) {
        m_link = ferry::StarterLink::create(&error);
        if (!m_link) {
            ADD_FAILURE() << error.toStdString();
            return;
        }
        const int end = m_link->startedEnd();
        // Clearing the descriptor flags in the child turns off close-on-exec for the link's end,
        // so the program started, and through it the engine, keeps that end open.
        m_process.setChildProcessModifier([end] { ::fcntl(end, F_SETFD, 0); });
    }
    if (launcher) {
        m_process.setProgram(QFileInfo(enginePath()).path() + QStringLiteral("/Ferryrun"));
        m_process.setArguments({ u'<' + launcher->user + QStringLiteral("><><><>"), m_title });
    } else {
        m_process.setProgram(enginePath());
        m_process.setArguments({ m_title });
    }
    // Forwarded channels let the engine's output reach the test's own output, while standard input
    // stays writable for the launcher's password.
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(settings);
    // The started program (the launcher passes it on to the engine) inherits the link's end.
    if (m_link)
        environment.insert(QString::fromLatin1(ferry::kStarterLinkVariable), QString::number(m_link->startedEnd()));
    m_process.setProcessEnvironment(environment);
    m_process.start();
    const bool running = m_process.waitForStarted();
    // The link is told it was handed over once the start has been tried, whether or not the
    // program came up.
    if (m_link)
        m_link->handedOver();
    if (!running) {
        ADD_FAILURE() << "the engine did not start: " << m_process.errorString().toStdString();
        return;
    }
    if (launcher) {
        // The password goes as one line, and closing the channel afterwards ends the launcher's
        // input.
        m_process.write((launcher->password + u'\n').toUtf8());
        m_process.closeWriteChannel();
    }
    // As QTRY_VERIFY does: look again until the window is open or the engine has ended.
    const QDeadlineTimer limit(kStartLimitMs);
    while (!ferry::window::findWindow(m_title)) {
        // For the launcher, finishing with exit code 0 is not an end: it exits once it has started
        // the engine, whose window may still be on its way.
        const bool ended = m_process.waitForFinished(10) && (!launcher || m_process.exitCode() != 0);
        if (limit.hasExpired() || ended) {
            ADD_FAILURE() << "the engine window did not open";
            return;
        }
    }
    // Only a Ready answer passes; any other readiness, or none within the start limit, fails the
    // start.
    if (m_link && m_link->waitUntilReady(std::chrono::milliseconds(kStartLimitMs)) != ferry::StarterLink::Readiness::Ready) {
        ADD_FAILURE() << "the engine did not say over its link that it is ready";
        return;
    }
    m_started = true;
}

EngineRun::~EngineRun()
{
    // A process already ended, by close or by itself, is left alone; otherwise it is killed so
    // that no engine outlives the test.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

qint64 EngineRun::sendBytes(quint64 command, const QByteArray &data)
{
    const std::optional<ferry::window::WindowRef> engine = ferry::window::findWindow(m_title);
    // Without the engine's window the answer is 0, the same as an engine that answered 0.
    if (!engine)
        return 0;
    return ferry::window::sendCopyData(*engine, m_wizardWindow.get(), command, data);
}

std::optional<qint64> EngineRun::sendBytesWithin(quint64 command, const QByteArray &data, std::chrono::milliseconds limit)
{
    const std::optional<ferry::window::WindowRef> engine = ferry::window::findWindow(m_title);
    if (!engine)
        return std::nullopt;
    const ferry::window::SendReport report =
        ferry::window::sendCopyDataWithin(*engine, m_wizardWindow.get(), command, data, {limit});
    // Any outcome but Answered, a timeout say, gives nothing, so a real answer of 0 stays apart
    // from no answer.
    if (report.outcome != ferry::window::SendOutcome::Answered)
        return std::nullopt;
    return report.result;
}

QString sessionLogPathOf(const std::vector<Reply> &replies)
{
    for (const Reply &reply : replies)
        if (reply.message == shared::EngineMsgLogPath)
            if (const auto record = shared::recordFromBytes<shared::LogPathReply>(reply.data))
                return record->logPath.text();
    return QString();
}

QStringList EngineRun::replyNumbers() const
{
    QStringList numbers;
    for (const Reply &reply : m_replies)
        numbers << QString::number(reply.message);
    return numbers;
}

QString EngineRun::sessionLogPath() const
{
    return sessionLogPathOf(m_replies);
}

QStringList EngineRun::takeReasons()
{
    QStringList reasons;
    for (const Reply &reply : m_replies)
        if (reply.message == shared::EngineMsgReason) {
            const auto record = shared::recordFromBytes<shared::ReasonReply>(reply.data);
            reasons << (record ? record->reason.text() : QStringLiteral("<malformed>"));
        }
    // The reason replies are removed only after all of them are read, so the next call returns
    // just the ones that arrive later.
    std::erase_if(m_replies, [](const Reply &reply) { return reply.message == shared::EngineMsgReason; });
    return reasons;
}

std::optional<shared::JobFailedReply> EngineRun::jobFailed() const
{
    for (const Reply &reply : m_replies)
        if (reply.message == shared::EngineMsgLoginFailed)
            return shared::recordFromBytes<shared::JobFailedReply>(reply.data);
    return std::nullopt;
}

bool EngineRun::close()
{
    const std::optional<ferry::window::WindowRef> engine = ferry::window::findWindow(m_title);
    // Without the window, or when the close message cannot be sent, the process is not waited for.
    if (!engine || !ferry::window::sendClose(*engine))
        return false;
    return waitForEnd();
}

bool EngineRun::waitForEnd()
{
    // A process still running after the end limit counts as failed; a crash or a nonzero exit code
    // also gives false.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(kEndLimitMs))
        return false;
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

bool EngineRun::waitForWindowClosed()
{
    // The window check is repeated whenever the runtime folder changes, because the windows'
    // socket paths lie in that folder.
    FolderChangeWait changes(ferry::runtimeFolder().path);
    return changes.until([this] { return !ferry::window::findWindow(m_title); }, std::chrono::milliseconds(kEndLimitMs));
}

qint64 EngineRun::onCopyData(const ferry::window::WindowRef &, quint64 dwData, const QByteArray &data)
{
    m_replies.push_back({ dwData, data });
    // Every reply is answered with 1 and kept in the order it came.
    return 1;
}

void openPstInbox(EngineRun &engine, const QString &folderName, const QString &fileName)
{
    ASSERT_TRUE(engine.started());
    // Each command must be answered with 1; an ASSERT failure returns from this function at once,
    // so the folder is never created after a refused job.
    ASSERT_EQ(engine.send(shared::EngineMsgOpenTarget, pstJob(freshFolder(folderName), fileName)), 1);
    ASSERT_EQ(engine.send(shared::EngineMsgCreateFolder, folderCommand(QStringLiteral("($Inbox)\\"))), 1);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString logText(const QString &path)
{
    const QByteArray bytes = fileBytes(path);
    // Odd-sized data fails the expectation, yet its text is still decoded and returned.
    EXPECT_EQ(bytes.size() % 2, 0) << path.toStdString();
    return ferry::fromUtf16Le(bytes);
}

} // namespace enginetest
