#pragma once

// CCFenraOutlookEngneDlg: the engine's command window. It has no user interface:
// a window of the window-message channel, named by the title the wizard gave on
// the command line, that receives the commands, answers each with the result of
// its handling and sends the replies. Commands are handled one at a time on the
// engine's only thread, each inside the sender's send call.
//
//   1124  take the job, name the logs, reply 1131, log on and open the target,
//         reply 1129 (ready) or 1130 with the reason (failed; the engine then ends)
//   1125  create or open a folder of the target store
//   1126  split the PST file past its limit, save the item of the work folder;
//         answers 1 (saved), 2 (saved with a loss) or 0
//   1127  write the image page
//   1128  open another target mailbox through the running session
//
// Before a failed 1125, 1126 or 1128 answers, and before a 1126 answers 2, the
// engine sends reply 1132 with each reason.
//
// The engine ends after reply 1130, on WM_CLOSE, when the program that sent
// the job has ended, when the program that started it has gone before a job
// came (it let go of the link it started the engine with, or ended) and on a
// termination signal; every way out releases the session and deletes the
// profile the engine made (OnDestroy).
//
// Between commands the engine keeps its target store open. Within a second
// after a command it flushes the store (between two commands; a flush writes
// nothing when nothing was committed since the last): every item saved is
// then in the file's header, so other programs reading the file (Outlook,
// readpst, pffexport) see the whole of it while the engine still runs, during
// a run, at its end, after a stop, and whatever the wizard does next. A flush
// that fails is tried again every second until one succeeds.
//
// Command handling is in engine_dialog.cpp, the job and the logon in
// engine_logon.cpp, the PST split in pst_split.cpp.

#include "engine/outlook_handler.h"
#include "platform/process/starter_link.h"
#include "platform/window/window_endpoint.h"
#include "platform/window/window_handler.h"
#include "platform/window/window_owner_watch.h"
#include "shared/engine_records.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <memory>

class CCFenraOutlookEngneDlg : public ferry::window::WindowHandler
{
public:
    CCFenraOutlookEngneDlg();
    ~CCFenraOutlookEngneDlg() override;
    CCFenraOutlookEngneDlg(const CCFenraOutlookEngneDlg &) = delete;
    CCFenraOutlookEngneDlg &operator=(const CCFenraOutlookEngneDlg &) = delete;

    enum class InitResult {
        Opened,  // the window is open under its title
        NoTitle, // the command line holds no "<GUID>": the program ends at once
        Failed,  // the window could not be opened (error)
    };
    // Opens the window under the text of the command line (the arguments joined
    // by blanks) from the first "<GUID>" on, and takes network credentials that
    // a launcher handed over. When the starter handed over a link, the engine
    // tells it over the link that its window is open, and watches it.
    InitResult OnInitDialog(const QStringList &arguments, QString *error);

    // After the event loop has ended, on every way out: releases the session,
    // stores and folders and deletes the profile the engine made.
    void OnDestroy();

    // The window channel's calls.
    qint64 onCopyData(const ferry::window::WindowRef &sender, quint64 dwData, const QByteArray &data) override;
    void onClose() override;

    // Logs on and opens the target of the job record (for a mailbox job, its
    // target mailbox); sends 1129, or 1130 with the reason.
    bool OnLoginOutlook();
    // Opens the target mailbox of the job record (Exchange); on failure the
    // reason, which is also logged.
    bool OnOpenTargetMailbox(QString *reason = nullptr);
    // Starts the next PST file when the current one has grown past the limit;
    // run before each item of a job with a limit. A split that fails leaves no
    // file of its own behind and the current file takes the item.
    int CheckPstSizeLimit(const QString &currentPstPath, quint64 limit);
    // The log folder, ending in "/"; "" when it cannot be used (reported once).
    QString GetLogFolder();

    const QString &title() const { return m_strTitle; }

private:
    qint64 OnOpenTargetCommand(const ferry::window::WindowRef &sender, const shared::OpenTargetRecord &record);
    qint64 OnCreateFolderCommand(const shared::CreateFolderRecord &record);
    qint64 OnSaveItemCommand(const shared::SaveItemRecord &record);
    qint64 OnReuseTargetCommand(const shared::OpenTargetRecord &record);

    // The session log path of a job: log folder, base, "_", time stamp, ".txt".
    QString SessionLogPath(const QString &pstFileName);
    // The PST job part of OnLoginOutlook.
    bool LogOnPstJob(QString &errorText);
    // The Exchange job part of OnLoginOutlook.
    bool LogOnExchangeJob(QString &errorText);
    // Watches the program that sent the job and ends the engine when it ends.
    void WatchJobSender(const ferry::window::WindowRef &sender);
    // The starter has gone: without a job none will come, and the engine ends.
    void OnStarterGone();
    // Ends the event loop once the current command has been answered.
    void EndDialog();
    void WriteItemFailure(const QString &reason);
    // A second after a command: the stores are flushed; a flush that failed
    // is tried again a second later.
    void OnFlushTimer();

    std::unique_ptr<ferry::window::WindowEndpoint> m_window;
    QString m_strTitle;
    bool m_bJobTaken = false;
    bool m_bCredentialsInherited = false;
    std::unique_ptr<ferry::window::WindowOwnerWatch> m_senderWatch;
    std::unique_ptr<ferry::StartedLink> m_starterLink;
    bool m_bLogFolderReported = false;
    QTimer m_flushTimer; // started by a command when it is not running, and after a failed flush

    // The job and its state between commands.
    shared::OpenTargetRecord m_openTargetRecord;
    CFenraOutlookHandler m_handler;
    outlook::DispatchRef m_objCurrentFolder;   // the folder of the next item
    QString m_strCurrentPstPath;               // the PST file being written
    QString m_strTargetPstFolder;              // the job's PST folder, ending in "/"
    QString m_strTargetPstName;                // the job's PST file name as received
    int m_nLastFolderKind = 0;                 // of the last create-folder command,
    QString m_strLastFolderPath;               // kept for the PST split
    std::uint8_t m_bLastFolderFlag = 0;
    int m_nPstSplitCount = 0;                  // split files started
    int m_nItemCount = 0;                      // save-item commands received
    int m_nItemsInPstFile = 0;                 // items saved into the current PST file
    QString m_strProfileName;                  // the Exchange job's profile
    bool m_bProfileGiven = false;              // it came with the job: never deleted
    QString m_strSessionLogPath;
};
