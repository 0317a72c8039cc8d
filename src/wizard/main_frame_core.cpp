/*
 * Implements the window-less frame by handing listing and preview calls to the embedded Notes
 * source, keeping the current target session behind a mutex-guarded pointer, and completing PST
 * files an engine left open. Replacing the session first deletes the old one, which closes its
 * engine and completes its left-open files, and then builds a new one with the program folder and
 * sleeper applied. A stop request sets the Notes source's flag and the session's flag, the latter
 * under the same short lock. Engine replies come in through onCopyData, which records the session
 * log path and hands every reply to the current session's engine client.
 */
#include "wizard/main_frame_core.h"

#include "export/pst_completion.h"
#include "notes/wizard_controls.h"
#include "platform/folders/program_folder.h"
#include "platform/msgbox/message_box.h"
#include "shared/engine_messages.h"
#include "shared/engine_records.h"

#include <algorithm>

CMainFrameCore::CMainFrameCore()
{
    // The folder saver gets the same three folder-kind lists that GetFolderList hands the Notes
    // source, so both work from one set.
    m_folderSaver.SetFolderKindLists(&m_listContactFolders, &m_listCalendarFolders, &m_listTaskFolders);
    // The reply window is opened with an empty title; the reason for a failure is kept in
    // m_strFrameWindowError for GetFrameWindowError.
    m_frameWindow = ferry::window::WindowEndpoint::open(*this, QString(), &m_strFrameWindowError);
}

CMainFrameCore::~CMainFrameCore()
{
    // Notes closes first. Deleting the target session then closes its engine and completes any PST
    // files it left open.
    m_notesSource.CloseNotes();
    DeleteTargetSession();
}

// ---- Notes source ----

int CMainFrameCore::GetFolderList(QStringList &folders, int mode)
{
    // The wait dialog is handed over only for mode 0 and only once its window exists; mode 1 sets
    // none here.
    if (mode == 0 && m_pWaitDlg && m_pWaitDlg->HasWindow())
        m_notesSource.SetWaitDialog(m_pWaitDlg);
    m_notesSource.SetFolderKindLists(&m_listContactFolders, &m_listCalendarFolders, &m_listTaskFolders);
    return m_notesSource.OpenNsfAndListFolders(GetSourcePath(), GetSourceServer(), folders, mode,
                                               m_nShowViewFolders);
}

void CMainFrameCore::ListFolderItems(IItemList &itemList, const QString &folder)
{
    m_notesSource.ListFolderItems(itemList, folder);
}

int CMainFrameCore::ListDominoServers(QStringList &servers)
{
    // An earlier stop request is cleared first so that it does not end this listing at once; the
    // same holds for the server file listing below.
    m_notesSource.ClearStop();
    return m_notesSource.ListServers(servers);
}

int CMainFrameCore::ListServerNsfFiles(const QString &server, QStringList &paths, QStringList &names)
{
    m_notesSource.ClearStop();
    return m_notesSource.ListServerDatabases(server, paths, names);
}

QString CMainFrameCore::GetNotesErrorText() const
{
    return m_notesSource.GetErrorText();
}

QString CMainFrameCore::ShowItemPreview(NOTEID noteId, int *previewCode, int *isHtml, QStringList *attachmentNames,
                                        QStringList *attachmentSizes, const QString &reserved,
                                        const std::atomic<bool> *left)
{
    // The preview converts a rich-text body as a saving run does, which reads the
    // frame: before any saving run nothing else has handed it over.
    m_notesSource.SetMainFrame(this);
    return m_notesSource.BuildItemPreview(noteId, previewCode, isHtml, attachmentNames, attachmentSizes, reserved,
                                          left);
}

void CMainFrameCore::RemovePreviewWorkFiles()
{
    m_notesSource.RemoveItemWorkFiles();
}

// ---- Target and saving ----

CTargetSession *CMainFrameCore::GetTargetSession() const
{
    // The lock covers only the read of the pointer; the caller uses the session after the lock is
    // released.
    std::lock_guard lock(m_sessionMutex);
    return m_pTargetSession.get();
}

void CMainFrameCore::DeleteTargetSession()
{
    // The session is moved out under the lock and closed after it, so the lock is never held
    // across CloseEngine; a RequestStop in between finds no session.
    std::unique_ptr<CTargetSession> session;
    {
        std::lock_guard lock(m_sessionMutex);
        session = std::move(m_pTargetSession);
    }
    // Its engine is closed with it: the title names nothing any more.
    m_strEngineTitle.clear();
    // Without a session only the title is cleared.
    if (!session)
        return;
    CEngineClient &engine = session->GetEngineClient();
    engine.CloseEngine();
    CompleteFilesLeftAtClose(engine);
}

void CMainFrameCore::CompleteFilesLeftAtClose(CEngineClient &engine)
{
    // Each file is completed on its own. On success the line is PstFileCompletedText; on failure
    // it names the path, the error and the number of items saved into the file. The line goes to
    // both the program log and the engine's session log.
    for (const CEngineClient::PstFile &file : engine.TakePstFilesLeftOpen()) {
        QString error;
        const QString line = CompletePstFile(file.path, &error)
            ? PstFileCompletedText(file.path)
            : QStringLiteral("The PST file \"%1\" could not be completed after the engine ended: %2. Of the %3 "
                             "item(s) saved into it, other programs may not find those of the last second before "
                             "the end.")
                  .arg(file.path, error)
                  .arg(file.saved);
        CNotesSource::WriteLog(line);
        m_migrationLog.WriteLineAfterFile(engine.GetSessionLog(), line);
    }
}

QString CMainFrameCore::GetTargetError() const
{
    CTargetSession *session = GetTargetSession();
    // An empty string when there is no session; GetTargetRefusal below does the same.
    return session ? session->GetEngineClient().GetErrorText() : QString();
}

QString CMainFrameCore::GetTargetRefusal() const
{
    CTargetSession *session = GetTargetSession();
    return session ? session->GetEngineClient().GetTargetRefusal() : QString();
}

CTargetSession &CMainFrameCore::ReplaceTargetSession()
{
    DeleteTargetSession();
    // The new session is built outside the lock. The program folder and the sleeper are applied
    // only when they were set; otherwise the engine client keeps its own defaults.
    auto session = std::make_unique<CTargetSession>(static_cast<IEngineFrame &>(*this));
    if (!m_strProgramFolder.isEmpty())
        session->GetEngineClient().SetProgramFolder(m_strProgramFolder);
    if (m_pEngineSleeper)
        session->GetEngineClient().SetSleeper(*m_pEngineSleeper);
    // The reference is taken before the move, because the unique_ptr is empty afterwards; the
    // object itself stays alive, owned by m_pTargetSession.
    CTargetSession &result = *session;
    std::lock_guard lock(m_sessionMutex);
    m_pTargetSession = std::move(session);
    return result;
}

int CMainFrameCore::CreatePstTarget()
{
    CTargetSession &session = ReplaceTargetSession();
    QString folder = m_strPstFolder;
    // A "/" is appended when missing, so "C:/out" becomes "C:/out/" and the file name
    // m_strPstFileName + ".pst" joins it.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    if (session.OpenPstTarget(folder, m_strPstFileName + QStringLiteral(".pst"), m_nPstSplitSize,
                              m_strJobLocation))
        return 1;
    // A stop is no failure of Outlook; the run reports it itself.
    if (!session.m_bStopRequested.load())
        ferry::showMessageBox(kPstTargetFailedText, ferry::MessageIcon::Information);
    return 0;
}

int CMainFrameCore::OpenMailboxTarget(const QString &server, const QString &user, const QString &password,
                                      quint8 reuse)
{
    // reuse 0 replaces the session, closing the previous engine; the engine's title is remembered
    // only when the logon result is nonzero.
    if (!reuse) {
        CTargetSession &session = ReplaceTargetSession();
        const int result = session.OpenMailboxTarget(user, server, m_strJobLocation, password, 0);
        if (result)
            m_strEngineTitle = session.GetEngineClient().GetTitle();
        return result;
    }
    // Only a running engine can be re-addressed.
    CTargetSession *session = GetTargetSession();
    // Reuse without a running session fails with 0.
    if (!session)
        return 0;
    return session->OpenMailboxTarget(user, server, m_strJobLocation, password, 1);
}

int CMainFrameCore::SaveFolder(const QString &folder)
{
    CNotesSource::WriteLog(QStringLiteral("CMainFrame::SaveFolder"));
    CTargetSession *session = GetTargetSession();
    // The engine client pointer is refreshed for every folder, because the session may have been
    // replaced since the last one; it is null when there is no session.
    m_notesSource.m_pEngineClient = session ? &session->GetEngineClient() : nullptr;
    m_folderSaver.m_pNotes = &m_notesSource;
    m_folderSaver.m_pTarget = session;
    m_notesSource.SetMainFrame(this);
    return m_folderSaver.SaveNotesFolder(folder);
}

void CMainFrameCore::FinishAfterEngineEnd()
{
    CTargetSession *session = GetTargetSession();
    // Nothing happens without a session or while its engine still runs.
    if (!session || !session->GetEngineClient().HasEngineEnded())
        return;
    CEngineClient &engine = session->GetEngineClient();
    m_notesSource.m_pEngineClient = &engine;
    m_notesSource.SetMainFrame(this);
    m_notesSource.WriteEngineEndLine();
    // The engine did not close its PST files: what it committed since its last
    // flush is in their commit slots, which only this library reads.
    for (const CEngineClient::PstFile &file : engine.TakePstFilesLeftOpen()) {
        QString error;
        if (CompletePstFile(file.path, &error)) {
            m_notesSource.WriteLossLog(PstFileCompletedText(file.path));
            continue;
        }
        // Which of its items the file shows other programs cannot be told:
        // none of them is counted as saved.
        m_notesSource.m_nItemsSaved -= file.saved;
        m_notesSource.m_nItemsNotSaved += file.saved;
        // Of the items with a loss the engine named, those of this file go;
        // the rest stay within the items still saved.
        m_notesSource.m_nItemsSavedWithLoss = std::clamp(m_notesSource.m_nItemsSavedWithLoss - file.savedWithLoss, 0,
                                                         m_notesSource.m_nItemsSaved);
        m_notesSource.WriteLossLog(QStringLiteral("The PST file \"%1\" could not be completed after the engine ended: "
                                                  "%2. The %3 item(s) saved into it are counted as not saved: other "
                                                  "programs may not find those of the last second before the end.")
                                       .arg(file.path, error)
                                       .arg(file.saved));
    }
}

QString CMainFrameCore::GetAppFolder() const
{
    // Without a program folder set for tests, the running program's folder.
    return m_strProgramFolder.isEmpty() ? ferry::programFolder() : m_strProgramFolder;
}

void CMainFrameCore::SetProgramFolder(const QString &folder)
{
    m_strProgramFolder = folder;
    // The folder saver gets the same folder.
    m_folderSaver.SetProgramFolder(folder);
}

void CMainFrameCore::RequestStop()
{
    // The Notes source's flag is set first, without the session lock; the session's flag is set
    // only when a session exists.
    m_notesSource.RequestStop();
    std::lock_guard lock(m_sessionMutex);
    if (m_pTargetSession)
        m_pTargetSession->m_bStopRequested = 1;
}

void CMainFrameCore::ClearStop()
{
    m_notesSource.ClearStop();
    std::lock_guard lock(m_sessionMutex);
    if (m_pTargetSession)
        m_pTargetSession->m_bStopRequested = 0;
}

void CMainFrameCore::SetNsfPath(const QString &path)
{
    CJobSettings::SetNsfPath(path);
    // The path is stored before the Notes source starts its per-file state.
    m_notesSource.StartSourceFile();
}

void CMainFrameCore::SetSavingMode(int mode)
{
    CJobSettings::SetSavingMode(mode);
    m_notesSource.SetSavingMode(mode);
}

void CMainFrameCore::SetMarkUnread(int unread)
{
    CJobSettings::SetMarkUnread(unread);
    m_notesSource.SetMarkUnread(unread);
}

// ---- Replies ----

qint64 CMainFrameCore::OnCopyData(quint64 dwData, const QByteArray &data)
{
    // A 1131 reply whose record cannot be read is passed only to the engine client below.
    if (dwData == shared::EngineMsgLogPath) {
        if (const auto reply = shared::recordFromBytes<shared::LogPathReply>(data)) {
            SetEngineLogPath(reply->logPath.text());
            m_migrationLog.SetSessionLog(reply->logPath.text());
        }
    }
    // The replies belong to the command the session's client is sending.
    if (CTargetSession *session = GetTargetSession())
        session->GetEngineClient().OnEngineReply(dwData, data);
    return 1;
}

qint64 CMainFrameCore::onCopyData(const ferry::window::WindowRef &, quint64 dwData, const QByteArray &data)
{
    // The sender is not looked at.
    return OnCopyData(dwData, data);
}
