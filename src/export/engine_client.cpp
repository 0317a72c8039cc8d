#include "export/engine_client.h"

#include "export/folder_tool.h"
#include "platform/folders/plain_file_name.h"
#include "platform/folders/program_folder.h"
#include "platform/folders/user_folders.h"
#include "platform/guid/guid.h"
#include "platform/process/starter_link.h"
#include "platform/window/window_endpoint.h"
#include "shared/engine_messages.h"
#include "shared/engine_records.h"
#include "shared/source_name.h"
#include "shared/work_files.h"

#include <QFileInfo>

#include <chrono>
#include <utility>

using ferry::window::WindowConnection;

namespace {

// The engine tells over its link when its window is open, however long a busy
// machine takes to start it; the limit only ends the wait for an engine that
// hangs before it.
constexpr std::chrono::milliseconds kEngineReadyLimit { 60000 };

// The fields 1124 and 1128 share. Only a new mailbox job carries the password:
// a PST job logs on without one and 1128 carries the saving mode in its place.
bool fillOpenTargetRecord(shared::OpenTargetRecord &record, const IEngineFrame &frame,
                          const QString &pstFolder, const QString &pstFileName, qint64 splitSize,
                          const QString &userName, const QString &serverName, const QString &targetMailbox,
                          quint8 folderFlag, QString *error)
{
    record.pstSplitSize = splitSize;
    record.folderFlag = folderFlag;
    record.exchange2013 = frame.GetExchange2013();
    record.manualProfile = frame.GetManualProfile();
    return shared::assignText(record.pstFolder, pstFolder, "PST folder", error)
        && shared::assignText(record.pstFileName, pstFileName, "PST file name", error)
        && shared::assignText(record.userName, userName, "user name", error)
        && shared::assignText(record.serverName, serverName, "server name", error)
        && shared::assignText(record.targetAddress, QString(), "target address", error)
        && shared::assignText(record.targetMailbox, targetMailbox, "target mailbox", error)
        && shared::assignText(record.existingProfile, frame.GetExistingProfile(), "existing profile", error);
}

} // namespace

int MakeEngineTitle(QString &title)
{
    title = ferry::newGuidString();
    return 1;
}

CEngineClient::CEngineClient(IEngineFrame &frame)
    : m_frame(frame)
{
}

CEngineClient::~CEngineClient()
{
    CloseEngine();
}

QString CEngineClient::GetEnginePath() const
{
    const QString folder = m_strProgramFolder.isEmpty() ? ferry::programFolder() : m_strProgramFolder;
    return folder + shared::kEngineProgramName.toString();
}

int CEngineClient::Fail(const QString &errorText)
{
    m_strErrorText = errorText;
    m_engineReasons = QStringList { errorText };
    return 0;
}

int CEngineClient::StartEngine(const QString &pstFolder, const QString &pstFileName, qint64 splitSize,
                               const QString &userName, const QString &serverName, const QString &password,
                               const QString &targetMailbox, quint8 folderFlag, quint8 reuse)
{
    m_strTargetRefusal.clear();
    // The record is complete before anything happens, so a text that does not
    // fit leaves no engine started and nothing deleted.
    auto record = shared::emptyRecord<shared::OpenTargetRecord>();
    QString error;
    if (!fillOpenTargetRecord(record, m_frame, pstFolder, pstFileName, splitSize, userName, serverName,
                              targetMailbox, folderFlag, &error))
        return Fail(error);

    if (reuse) {
        if (!shared::assignText(record.password, QString::number(m_frame.GetSavingMode()), "saving mode", &error))
            return Fail(error);
        m_strTitle = m_frame.GetEngineTitle();
        if (SendEngineMessage(m_strTitle, shared::EngineMsgReuseTarget, shared::recordBytes(record), m_strErrorText))
            return 1;
        // The engine stays logged on: what it gave is why the mailbox did not open.
        m_strTargetRefusal = m_engineReasons.join(QStringLiteral("; "));
        return 0;
    }

    const bool pstJob = !pstFolder.isEmpty() && !pstFileName.isEmpty();
    m_strJobPstFolder = pstJob ? pstFolder : QString();
    if (pstJob && !m_strJobPstFolder.endsWith(u'/'))
        m_strJobPstFolder += u'/';
    if (!shared::assignText(record.password, pstJob ? QString() : password, "password", &error)
        || !shared::assignText(record.sourceName, shared::sourceNameOf(m_frame.GetSourcePath()),
                               "source file name", &error))
        return Fail(error);
    return StartNewEngine(shared::recordBytes(record));
}

WindowConnection *CEngineClient::FindEngineWindow(const QString &title, int retries)
{
    // A window without title is never found, so the look-up would only wait.
    if (title.isEmpty())
        return nullptr;
    if (m_pEngineConnection && m_pEngineConnection->title() == title && m_pEngineConnection->isUsable())
        return m_pEngineConnection.get();
    m_pEngineConnection.reset();
    m_pEngineConnection = WindowConnection::open(title);
    for (int retry = 0; !m_pEngineConnection && retry < retries; ++retry) {
        if (!PauseBeforeLookUp(ferry::window::kFindRetryInterval))
            break;
        m_pEngineConnection = WindowConnection::open(title);
    }
    return m_pEngineConnection.get();
}

bool CEngineClient::PauseBeforeLookUp(std::chrono::milliseconds interval)
{
    // The client's own engine is waited for as it runs: the pause ends with it.
    if (m_pEngine)
        return !EngineEndedWithin(interval);
    m_pSleeper->sleep(interval);
    return true;
}

bool CEngineClient::EngineEndedWithin(std::chrono::milliseconds limit)
{
    if (!m_strEngineEnd.isEmpty())
        return true;
    if (!m_pEngine || !m_pEngine->waitForEnd(limit))
        return false;
    m_strEngineEnd = QStringLiteral("The engine has ended: ") + ferry::programEndText(*m_pEngine->end());
    return true;
}

bool CEngineClient::HasEngineEnded()
{
    return EngineEndedWithin(std::chrono::milliseconds(0));
}

std::optional<WindowConnection::Result> CEngineClient::SendOverConnection(const QString &title, int retries,
                                                                          const SendOne &send)
{
    // An engine that has ended is not looked for.
    if (HasEngineEnded())
        return std::nullopt;
    WindowConnection *connection = FindEngineWindow(title, retries);
    if (!connection)
        return std::nullopt;
    WindowConnection::Result result = send(*connection);
    if (result.outcome == WindowConnection::Outcome::Unsent) {
        // The engine had closed the kept connection: the message reached nobody.
        connection = FindEngineWindow(title, retries);
        if (!connection)
            return std::nullopt;
        result = send(*connection);
    }
    if (result.outcome != WindowConnection::Outcome::Answered)
        m_pEngineConnection.reset();
    return result;
}

int CEngineClient::StartNewEngine(const QByteArray &record)
{
    QString guid;
    MakeEngineTitle(guid);
    m_strTitle = shared::kEngineTitlePrefix.toString() + guid;

    // An engine the frame still keeps running is closed first. It is running, so
    // its window is there already: one look is enough.
    const QString previous = m_frame.GetEngineTitle();
    if (!previous.isEmpty())
        CloseEngineWindow(previous);

    // The new job starts with an empty work folder, whether or not the engine
    // can be started.
    const ferry::FolderResult work = ferry::workFolder();
    if (work.ok())
        CFolderTool().DeleteFolderTree(work.path);

    const QString enginePath = GetEnginePath();
    if (!QFileInfo(enginePath).isFile())
        return Fail(kEngineMissingText);
    // The link goes when this function returns: an engine that has not taken
    // the job by then (its window came too late, the job did not reach it)
    // ends by itself, and so does one whose wizard ends before the job.
    QString linkError;
    const std::unique_ptr<ferry::StarterLink> link = ferry::StarterLink::create(&linkError);
    if (!link)
        return Fail(kEngineMissingText);
    m_strEngineEnd.clear();
    m_bFilesLeftAtClose = false;
    m_pstFiles.clear();
    m_strSessionLog.clear();
    m_pEngine = ferry::ChildProgram::start(enginePath, { m_strTitle }, *link, &linkError);
    if (!m_pEngine)
        return Fail(kEngineMissingText);

    // Ready, the engine's window is open: one look finds it.
    if (link->waitUntilReady(kEngineReadyLimit) != ferry::StarterLink::Readiness::Ready
        || !FindEngineWindow(m_strTitle, 0))
        return Fail(kEngineUnreachableText);

    return SendEngineMessage(m_strTitle, shared::EngineMsgOpenTarget, record, m_strErrorText) ? 1 : 0;
}

qint64 CEngineClient::SendEngineMessage(const QString &title, std::uint32_t message, const QByteArray &record,
                                        QString &errorText)
{
    m_engineReasons.clear();
    const ferry::window::WindowEndpoint *sender = m_frame.GetFrameWindow();
    const std::optional<WindowConnection::Result> result =
        SendOverConnection(title, ferry::window::kFindRetries, [&](WindowConnection &connection) {
            return connection.sendCopyData(sender, message, record);
        });
    if (result && result->outcome == WindowConnection::Outcome::Answered)
        return qint64(result->value);
    // A command that found no engine window, or whose connection broke, names
    // the engine's end when the engine has ended: at once once it is known,
    // else as soon as the broken connection's engine has gone.
    if (EngineEndedWithin(result ? ferry::window::kFindRetryInterval : std::chrono::milliseconds(0))) {
        errorText = m_strEngineEnd;
        m_engineReasons = QStringList { m_strEngineEnd };
    } else if (!result) {
        errorText = kEngineUnreachableText;
        m_engineReasons << kEngineUnreachableText;
    }
    return 0;
}

void CEngineClient::OnEngineReply(quint64 reply, const QByteArray &data)
{
    if (reply == shared::EngineMsgReason) {
        if (const auto reason = shared::recordFromBytes<shared::ReasonReply>(data))
            m_engineReasons << reason->reason.text();
    } else if (reply == shared::EngineMsgLogPath) {
        if (const auto log = shared::recordFromBytes<shared::LogPathReply>(data))
            m_strSessionLog = log->logPath.text();
    } else if (reply == shared::EngineMsgPstFile) {
        if (const auto file = shared::recordFromBytes<shared::PstFileReply>(data))
            AddPstFile(file->path.text());
    } else if (reply == shared::EngineMsgLoginFailed) {
        const auto failed = shared::recordFromBytes<shared::JobFailedReply>(data);
        if (!failed || failed->reason.text().isEmpty())
            return;
        m_strErrorText = failed->reason.text();
        if (failed->targetRefused)
            m_strTargetRefusal = m_strErrorText;
    }
}

void CEngineClient::AddPstFile(const QString &path)
{
    // Only a file of the job's PST folder is taken: the path is the folder as
    // the job named it and a plain file name.
    if (m_strJobPstFolder.isEmpty() || !path.startsWith(m_strJobPstFolder)
        || !ferry::isPlainFileName(path.mid(m_strJobPstFolder.size())))
        return;
    for (const PstFile &file : m_pstFiles)
        if (file.path == path)
            return;
    m_pstFiles.push_back(PstFile { path });
}

int CEngineClient::SendCreateFolder(const QString &folderPath, int folderKind)
{
    // Every folder below the address book's contacts goes into that one folder.
    static const QString addressBook = QStringLiteral("All AddressBook Contacts");
    const QString path = folderPath.startsWith(addressBook) ? addressBook + u'\\' : folderPath;

    auto record = shared::emptyRecord<shared::CreateFolderRecord>();
    QString error;
    if (!shared::assignText(record.folderPath, path, "folder path", &error))
        return Fail(error);
    record.folderKind = folderKind;
    return SendEngineMessage(m_strTitle, shared::EngineMsgCreateFolder, shared::recordBytes(record),
                             m_strErrorText) ? 1 : 0;
}

int CEngineClient::SendSaveItem(const QString &workFolder, const QString &attachmentList,
                                const QString &reservedPath)
{
    auto record = shared::emptyRecord<shared::SaveItemRecord>();
    QString error;
    if (!shared::assignText(record.workFolder, workFolder, "work folder", &error)
        || !shared::assignText(record.attachmentList, attachmentList, "attachment list path", &error)
        || !shared::assignText(record.reservedPath, reservedPath, "reserved path", &error))
        return Fail(error);
    record.noDuplicates = m_frame.GetNoDuplicates() != 0 ? 1 : 0;
    const qint64 answer =
        SendEngineMessage(m_strTitle, shared::EngineMsgSaveItem, shared::recordBytes(record), m_strErrorText);
    if (answer == shared::SaveItemNotSaved)
        return shared::SaveItemNotSaved;
    // The item went into the file the engine opened last.
    if (!m_pstFiles.empty()) {
        ++m_pstFiles.back().saved;
        if (answer == shared::SaveItemSavedWithLoss)
            ++m_pstFiles.back().savedWithLoss;
    }
    return answer == shared::SaveItemSavedWithLoss ? shared::SaveItemSavedWithLoss : shared::SaveItemSaved;
}

int CEngineClient::SendImagePageRequest(const QString &folderPath)
{
    auto record = shared::emptyRecord<shared::ImagePageRecord>();
    QString error;
    if (!shared::assignText(record.folderPath, folderPath, "image page folder", &error))
        return Fail(error);
    return SendEngineMessage(m_strTitle, shared::EngineMsgImagePage, shared::recordBytes(record),
                             m_strErrorText) ? 1 : 0;
}

void CEngineClient::CloseEngine()
{
    if (m_strTitle.isEmpty())
        return;
    const bool running = m_pEngine && !HasEngineEnded();
    // The engine has been running since its start: one look finds its window,
    // and an engine that has ended is not waited for.
    CloseEngineWindow(m_strTitle);
    m_strTitle.clear();
    // A running engine closes its stores as it is closed and then ends with
    // exit status 0; a kill or a crash on the way ends it otherwise. One that
    // has not ended within the limit is let go (and reaped once it ends). The
    // end of a closed engine is no reason of a later command.
    if (running && m_pEngine->waitForEnd(kEngineEndLimit)) {
        const ferry::ProgramEnd &end = *m_pEngine->end();
        m_bFilesLeftAtClose = end.kind != ferry::ProgramEnd::Kind::Exited || end.code != 0;
    }
    m_pEngine.reset();
}

std::vector<CEngineClient::PstFile> CEngineClient::TakePstFilesLeftOpen()
{
    if (!m_bFilesLeftAtClose && !HasEngineEnded())
        return {};
    return std::exchange(m_pstFiles, {});
}

void CEngineClient::CloseEngineWindow(const QString &title)
{
    SendOverConnection(title, 0, [](WindowConnection &connection) { return connection.sendClose(); });
    m_pEngineConnection.reset();
}
