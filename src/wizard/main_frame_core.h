#pragma once

// CMainFrameCore: the main frame without its window. It holds the job settings,
// embeds the Notes source and the folder saver, owns the current target session
// and offers the operations through which the pages, the Domino file dialog and
// the saving run reach them: listing folders, items, servers and server files,
// opening a PST or mailbox target, saving one folder, stopping. The main frame
// window derives from it.
//
// It also owns the frame's window for the engine's replies: an untitled window
// that every engine command names as its sender. The engine answers command 1124
// with its session log path (1131) and the logon outcome (1129/1130), and any
// command with the reasons of a failure or of a loss (1132); these arrive on the
// thread that sends the command, inside the send.
//
// The running engine's title: a mailbox job's engine stays running for the later
// files of a single-target run, which re-address it (command 1128). Its title is
// remembered in m_strEngineTitle when a new mailbox engine has logged on, and
// forgotten whenever its target session is deleted (which closes the engine), so
// the frame never names an engine that is gone.
//
// Threads: the operations run on the calling thread (a worker or the
// user-interface thread); the target session pointer is replaced by the saving
// worker while the user-interface thread may request a stop, so the two meet
// under a short lock that is never held across an engine command.

#include "export/engine_frame.h"
#include "export/folder_saver.h"
#include "export/migration_log.h"
#include "export/target_session.h"
#include "notes/main_frame_link.h"
#include "notes/notes_source.h"
#include "platform/window/window_endpoint.h"
#include "platform/window/window_handler.h"
#include "platform/window/window_messages.h"
#include "wizard/job_settings.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

class IItemList;
class IWaitDialog;

class CMainFrameCore : public CJobSettings,
                       public INotesMainFrame,
                       public IEngineFrame,
                       private ferry::window::WindowHandler
{
public:
    CMainFrameCore();
    // Closes the Notes session and deletes the target session, which closes its engine.
    ~CMainFrameCore() override;

    // ---- Notes source ----

    // A worker's turn on the Notes source, taken before its first operation and
    // kept until it ends (see CNotesSource::TakeTurn); never on the
    // user-interface thread.
    [[nodiscard]] std::unique_lock<std::mutex> TakeNotesTurn() { return m_notesSource.TakeTurn(); }
    // Lists the folders of the current source file. Mode 0 fills the folder page's
    // tree with progress on the wait dialog, mode 1 lists names only (saving run).
    int GetFolderList(QStringList &folders, int mode);
    void ListFolderItems(IItemList &itemList, const QString &folder);
    int ListDominoServers(QStringList &servers);
    int ListServerNsfFiles(const QString &server, QStringList &paths, QStringList &names);
    QString GetNotesErrorText() const;
    // The preview of one document of the listed source file; see
    // CNotesSource::BuildItemPreview (left: the preview's own stop, or null).
    // Works before any saving run.
    QString ShowItemPreview(NOTEID noteId, int *previewCode, int *isHtml, QStringList *attachmentNames,
                            QStringList *attachmentSizes, const QString &reserved,
                            const std::atomic<bool> *left = nullptr);
    // Removes the files the last preview's body conversion wrote into the work
    // folder; only by the worker that has the turn, or while no worker runs.
    void RemovePreviewWorkFiles();

    // ---- Target and saving ----

    // Starts the engine of the PST job (closing the previous job's engine);
    // 1 when the PST file is open. A failure other than a stop is told to the user.
    int CreatePstTarget();
    // reuse 0: a new target session and engine for the mailbox; reuse 1: the
    // running engine is pointed at the next file's target mailbox.
    int OpenMailboxTarget(const QString &server, const QString &user, const QString &password, quint8 reuse);
    // Deletes the target session and closes its engine. The PST files of an
    // engine that ended without closing them (before the close, or by a kill
    // or a crash after it) and that FinishAfterEngineEnd did not see to are
    // completed now, each with a line in the program log and in the engine's
    // session log, after the file's status (CompleteFilesLeftAtClose).
    void DeleteTargetSession();
    // Why the current target session's target could not be opened: the engine's
    // reason or the engine client's error ("" without a session).
    QString GetTargetError() const;
    // When the logon went through but the target mailbox could not be opened,
    // the engine's reason; "" otherwise.
    QString GetTargetRefusal() const;
    // Saves one Notes folder of the current source file into the current target.
    int SaveFolder(const QString &folder);
    // After the folders of a source file, when the engine of its target ended
    // before the file did: the items the file still held are named in one
    // line with the engine's end, and every PST file the engine had opened for
    // the job is brought up to its last commit, each with a line; the items
    // saved into a file that cannot be are counted as not saved, with a line
    // that says why. Nothing while the engine runs.
    void FinishAfterEngineEnd();

    // The folder of the running program, ending in "/".
    QString GetAppFolder() const;

    // Stop request of the running job, safe from any thread: the flag that the
    // Notes loops poll and the target session's. Both take only short locks
    // that no holder keeps while it waits for another thread (the target
    // session pointer, which the saving worker replaces at any time); they
    // never wait for a worker.
    void RequestStop();
    void ClearStop();
    // A new source file: the Notes source starts its per-file state afresh.
    void SetNsfPath(const QString &path) override;
    // The job's saving mode and read mark, also handed to the Notes source.
    void SetSavingMode(int mode) override;
    void SetMarkUnread(int unread) override;

    // The engine's replies: 1131 names the session log; every reply goes to
    // the engine client of the current target session too (the reasons, the
    // PST files, its session log). Every message is answered 1.
    qint64 OnCopyData(quint64 dwData, const QByteArray &data);

    // ---- Wiring ----

    void SetWaitDialog(IWaitDialog *dialog) { m_pWaitDlg = dialog; }
    // The question asked before a large item is previewed.
    void SetPreviewSizeQuestion(IPreviewSizeQuestion *question) { m_notesSource.SetPreviewSizeQuestion(question); }
    CTargetSession *GetTargetSession() const;
    // The wizard's lines in the engine's session log, the log the saving page opens.
    CMigrationLog &MigrationLog() { return m_migrationLog; }
    // Why the reply window could not be opened ("" when it is open).
    QString GetFrameWindowError() const { return m_strFrameWindowError; }

    // For tests: the program folder (engine and marker file) and the engine
    // client's pauses.
    void SetProgramFolder(const QString &folder);
    void SetEngineSleeper(ferry::window::Sleeper *sleeper) { m_pEngineSleeper = sleeper; }

    // ---- What the Notes source and the engine client read ----

    QString GetNsfPath() const override { return CJobSettings::GetNsfPath(); }
    QString GetSourcePath() const override { return CJobSettings::GetSourcePath(); }
    const QStringList *GetRangeStartDates() const override { return CJobSettings::GetRangeStartDates(); }
    const QStringList *GetRangeEndDates() const override { return CJobSettings::GetRangeEndDates(); }
    int IsSaveMails() const override { return CJobSettings::IsSaveMails(); }
    int IsSaveContacts() const override { return CJobSettings::IsSaveContacts(); }
    int IsSaveCalendars() const override { return CJobSettings::IsSaveCalendars(); }
    int IsSaveTasks() const override { return CJobSettings::IsSaveTasks(); }
    void WriteMigrationLog(const QString &line) override { m_migrationLog.WriteLine(line); }

    QString GetEngineTitle() const override { return CJobSettings::GetEngineTitle(); }
    QString GetExistingProfile() const override { return m_strExistingProfile; }
    int GetSavingMode() const override { return CJobSettings::GetSavingMode(); }
    quint8 GetExchange2013() const override { return m_bExchange2013; }
    quint8 GetManualProfile() const override { return m_bManualProfile; }
    int GetNoDuplicates() const override { return m_bNoDuplicates; }
    const ferry::window::WindowEndpoint *GetFrameWindow() const override { return m_frameWindow.get(); }

protected:
    CNotesSource m_notesSource;
    CFolderSaver m_folderSaver;
    IWaitDialog *m_pWaitDlg = nullptr;

private:
    qint64 onCopyData(const ferry::window::WindowRef &sender, quint64 dwData, const QByteArray &data) override;

    // A new target session as the current one; the previous one is deleted first.
    CTargetSession &ReplaceTargetSession();
    // Completes the PST files the closed engine left without closing them. The
    // status of their file was given already and stays: a file that cannot be
    // completed gets a line that says what other programs may miss.
    void CompleteFilesLeftAtClose(CEngineClient &engine);

    mutable std::mutex m_sessionMutex;           // guards the pointer, not the session
    std::unique_ptr<CTargetSession> m_pTargetSession;
    QString m_strProgramFolder;
    ferry::window::Sleeper *m_pEngineSleeper = nullptr;
    std::unique_ptr<ferry::window::WindowEndpoint> m_frameWindow;
    QString m_strFrameWindowError;
    CMigrationLog m_migrationLog;
};

// The message of a PST target that could not be opened.
inline const QString kPstTargetFailedText = QStringLiteral(
    "Please make sure that Outlook is installed and configured properly. If Outlook is already installed, then "
    "please reinstall the software and perform the migration.");
