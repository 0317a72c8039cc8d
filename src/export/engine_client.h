#pragma once

// CEngineClient: the wizard's handle on one running engine program (Ferrypost).
// It names the engine by a window title of its own ("<GUID>" and a new GUID),
// starts the engine with that title as its one argument, or re-addresses an
// engine that is already running, sends it the command records and finally
// closes it. Each target session embeds one client.
//
// The engine is started with a link to the client (platform/process/
// starter_link.h): the client waits until the engine tells over it that its
// window is open, or learns at once that it ended before, however long a busy
// machine takes; and an engine whose client lets go of the link before it has
// sent the job (or ends) ends by itself. The link is let go once the job has
// been sent.
//
// The client keeps one connection to the engine window of its title and sends
// every command over it; the window is looked up by its title only to connect:
// for the first command, after the title changed, and when the engine had
// closed the kept connection (the command, which did not reach it, then goes
// over the new connection). A look-up (FindEngineWindow) makes one try and,
// while the window is missing, up to three more one second apart.
//
// The engine is the client's child (platform/process/child_program.h), so the
// client learns at once when and how it ended, also when a crash or a kill
// ended it without a word. Once it has ended, every command fails at once with
// that end as its reason ("The engine has ended: it was killed by signal 9
// (SIGKILL)"), without a look-up: a pause of a look-up of the client's own
// engine ends when the engine does, and a command whose connection broke
// waits for the engine's end at most the pause of a look-up before it is
// taken for a failure of a running engine.
//
// The PST files of the job: the engine names every PST file it opens for the
// job (reply 1133); the client keeps those that lie in the job's PST folder,
// with the items saved into each, so that files an engine left without
// closing them can be brought up to date (pst_completion.h). An engine closes
// its files when it is closed and then ends with exit status 0; one that ended
// before it was closed, or after it some other way (a kill, a crash), left
// them as its last commits had them, which only this library reads. Closing
// the engine therefore waits for its end, at most a few seconds: an engine
// that does not end by then is let go and still holds its files.
//
// Failures are kept as the last error text and the operation returns 0; nothing
// is shown or logged here. A text that does not fit its slot of the command
// record is refused: the command is not sent and the error text names the field.
//
// The engine's reasons: while a command is handled the engine may send reply
// 1132 with a reason (why the command failed, or what a saved item lost) and,
// for a failed job, reply 1130 with why it failed. The frame hands these replies
// to the client of its current target session (OnEngineReply); the client keeps
// the reasons of the last command, and the reason of a failed job as its error
// text.
//
// Threads: one client is used by one thread at a time. The engine's replies
// during a command are handled by the frame's window handler on the calling
// thread, inside the send.

#include "export/engine_frame.h"
#include "platform/process/child_program.h"
#include "platform/window/window_connection.h"
#include "platform/window/window_messages.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CEngineClient
{
public:
    explicit CEngineClient(IEngineFrame &frame);
    // Closes the engine, if any.
    virtual ~CEngineClient();
    CEngineClient(const CEngineClient &) = delete;
    CEngineClient &operator=(const CEngineClient &) = delete;

    // reuse 0: starts a new engine under a new title and sends it the job
    // (command 1124); 1 when the engine has logged on and opened the target.
    // reuse 1: re-addresses the engine whose title the frame remembers with the
    // new target mailbox (command 1128); 1 when the engine opened it.
    // The password is sent only with a new mailbox job, the one command that
    // logs on with it.
    int StartEngine(const QString &pstFolder, const QString &pstFileName, qint64 splitSize,
                    const QString &userName, const QString &serverName, const QString &password,
                    const QString &targetMailbox, quint8 folderFlag, quint8 reuse);

    // Command 1125: create or open the target folder (levels ending in "\").
    int SendCreateFolder(const QString &folderPath, int folderKind);
    // Command 1126: save the item whose files lie in the work folder; the
    // engine's answer: 1 saved whole, 2 saved with a loss (the reasons name what
    // it lost), 0 not saved.
    int SendSaveItem(const QString &workFolder, const QString &attachmentList, const QString &reservedPath);
    // Command 1127: write the image page of the folder.
    int SendImagePageRequest(const QString &folderPath);
    // Closes the engine window, if one is open under the client's title, and
    // forgets the title. The engine this client started and that still ran
    // then is waited for at most kEngineEndLimit, to learn how it ended.
    void CloseEngine();

    // Sends the message to the engine window of that title, over the kept
    // connection when it leads there; the engine's answer, 0 when it was not
    // delivered. When no window is found the
    // message is not sent and errorText says so. The reasons of an earlier
    // command are forgotten first.
    qint64 SendEngineMessage(const QString &title, std::uint32_t message, const QByteArray &record,
                             QString &errorText);

    // A reply of the engine during a command: 1132 adds its reason to those of
    // the command; 1130 makes its reason the error text and, when the logon had
    // succeeded, the target refusal; 1133 adds a PST file of the job; 1131
    // names the session log. Other replies are not the client's.
    void OnEngineReply(quint64 reply, const QByteArray &data);
    // Why the last command failed or what its item lost: the reasons the engine
    // gave, in order, or the client's own error when the command could not be
    // sent.
    const QStringList &GetEngineReasons() const { return m_engineReasons; }
    // Why the target mailbox of the last StartEngine could not be opened while
    // the logon went through (1124 with reply 1130 saying so, or a failed 1128);
    // "" when it was opened or when the logon itself failed.
    QString GetTargetRefusal() const { return m_strTargetRefusal; }

    // Whether the engine this client started has ended (looked at now); its
    // end is then GetEngineEnd(). False for an engine the client did not start.
    bool HasEngineEnded();
    // "The engine has ended: ..." once HasEngineEnded() said so, else "".
    QString GetEngineEnd() const { return m_strEngineEnd; }
    // The process id of the engine this client started; 0 when none.
    qint64 GetEngineProcessId() const { return m_pEngine ? m_pEngine->pid() : 0; }

    // A PST file the engine opened for the job, and the items it saved into
    // it (answers 1 and 2 of command 1126), as this client counted them.
    struct PstFile {
        QString path;
        int saved = 0;
        int savedWithLoss = 0;
    };
    // The job's PST files in the order the engine opened them; the items go
    // into the last one.
    const std::vector<PstFile> &GetPstFiles() const { return m_pstFiles; }
    // The job's PST files that the engine left without closing them and that
    // were not taken before: every file once the engine has ended before it
    // was closed, or after it other than with exit status 0; none while it
    // runs, after it ended so once closed, or when it did not end within the
    // wait of CloseEngine. Each file is taken once, to be completed once.
    std::vector<PstFile> TakePstFilesLeftOpen();
    // The session log the engine named (reply 1131); "" before.
    QString GetSessionLog() const { return m_strSessionLog; }

    QString GetTitle() const { return m_strTitle; }
    QString GetErrorText() const { return m_strErrorText; }

    // The folder that holds the engine program; by default the program's own.
    void SetProgramFolder(const QString &folder) { m_strProgramFolder = folder; }
    QString GetEnginePath() const;
    // The pauses of the look-ups of an engine this client did not start; by
    // default real sleeps. Those of its own engine end with the engine.
    void SetSleeper(ferry::window::Sleeper &sleeper) { m_pSleeper = &sleeper; }

private:
    // The look-up of the engine window of that title, as a connection to it: the
    // kept one when it leads there, else a new one, kept from now on, after one
    // look and, while the window is missing, up to `retries` more one second
    // apart. Null when no window is found; an empty title names no engine and
    // finds none.
    ferry::window::WindowConnection *FindEngineWindow(const QString &title,
                                                      int retries = ferry::window::kFindRetries);
    // Sends over the connection FindEngineWindow gives; when the engine had closed
    // the kept connection, once more over a new one. A connection whose message
    // failed is dropped. nullopt when no window is found.
    using SendOne = std::function<ferry::window::WindowConnection::Result(ferry::window::WindowConnection &)>;
    std::optional<ferry::window::WindowConnection::Result> SendOverConnection(const QString &title, int retries,
                                                                              const SendOne &send);
    // Sends WM_CLOSE to the running engine of that title (one look) and lets the
    // connection go.
    void CloseEngineWindow(const QString &title);
    int StartNewEngine(const QByteArray &record);
    int Fail(const QString &errorText);
    // A pause between two looks for the window: true to look again, false when
    // the client's own engine has ended meanwhile.
    bool PauseBeforeLookUp(std::chrono::milliseconds interval);
    // Whether the client's own engine has ended, waiting at most `limit` for
    // its end; keeps the end's text.
    bool EngineEndedWithin(std::chrono::milliseconds limit);
    void AddPstFile(const QString &path);

    IEngineFrame &m_frame;
    QString m_strTitle;
    std::unique_ptr<ferry::ChildProgram> m_pEngine; // the engine this client started
    QString m_strEngineEnd;
    bool m_bFilesLeftAtClose = false;               // once closed, it ended other than with exit status 0
    QString m_strSessionLog;
    QString m_strJobPstFolder;                      // the PST folder of the job sent, ending in "/"
    std::vector<PstFile> m_pstFiles;
    std::unique_ptr<ferry::window::WindowConnection> m_pEngineConnection;
    QString m_strErrorText;
    QStringList m_engineReasons;
    QString m_strTargetRefusal;
    QString m_strProgramFolder;
    ferry::window::ThreadSleeper m_threadSleeper;
    ferry::window::Sleeper *m_pSleeper = &m_threadSleeper;
};

// Fills title with the text of a new GUID ("{...}", 38 characters); returns 1.
int MakeEngineTitle(QString &title);

// How long closing the engine waits for its end. An engine closes its stores
// before it answers the close, so it ends within moments; one that does not
// end by then is let go, and neither a run nor the wizard's end waits longer.
inline constexpr std::chrono::milliseconds kEngineEndLimit { 5000 };

// The texts the client keeps as its last error.
inline const QString kEngineMissingText = QStringLiteral("Unable to open outlook engine");
inline const QString kEngineUnreachableText = QStringLiteral("Can not comunicate with service");
