#pragma once

// Drives the real engine program over the window channel, as the wizard does:
// starts Ferrypost with a new title, sends command records from a window of its
// own (which receives the replies) and closes it.

#include "platform/process/starter_link.h"
#include "platform/window/socket_io.h"
#include "platform/window/window_endpoint.h"
#include "platform/window/window_handler.h"
#include "shared/engine_records.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace enginetest {

// The program under test, build/bin/Ferrypost.
QString enginePath();

// The job of a PST file.
shared::OpenTargetRecord pstJob(const QString &folder, const QString &fileName, qint64 splitSize = 0);
// The job of a mailbox: the logon account, its password, the server and the
// target mailbox's distinguished name.
shared::OpenTargetRecord mailboxJob(const QString &user, const QString &password, const QString &server,
                                    const QString &targetMailbox, const QString &existingProfile = QString(),
                                    quint8 exchange2013 = 0, quint8 manualProfile = 0);
shared::CreateFolderRecord folderCommand(const QString &path, int kind = 0);
shared::SaveItemRecord saveItemCommand(const QString &workFolder);
// Sends the save-item command of the work folder to the engine of the title over
// a connection of its own, without waiting for the answer; the connection,
// which the answer would come over.
ferry::FileDescriptor sendSaveItem(const QString &engineTitle, const QString &workFolder);

// One reply the wizard's window received.
struct Reply
{
    quint64 message = 0;
    QByteArray data;
};

// The session log path that reply 1131 among the replies names; "" without one.
QString sessionLogPathOf(const std::vector<Reply> &replies);

// The account the run-as launcher hands to the engine it starts.
struct LauncherAccount
{
    QString user;
    QString password;
};

// Whether the engine is handed a link to its starter, as the wizard hands it
// (platform/process/starter_link.h).
enum class StarterLinkUse { None, Handed };

class EngineRun : public ferry::window::WindowHandler
{
public:
    // Starts the engine, directly or through the run-as launcher Ferryrun (which
    // reads the password from its standard input), with these variables added
    // to its environment, and waits until its window is open; with a link, also
    // until the engine said over it that it is ready. process() is the program
    // started.
    explicit EngineRun(const std::optional<LauncherAccount> &launcher = std::nullopt,
                       StarterLinkUse link = StarterLinkUse::None, const QProcessEnvironment &settings = {});
    ~EngineRun() override;

    bool started() const { return m_started; }
    const QString &title() const { return m_title; }
    QProcess &process() { return m_process; }
    // Lets go of the link, as a wizard that gives up or ends does.
    void dropStarterLink() { m_link.reset(); }

    // Sends a command with the wizard's window as the sender; the engine's answer.
    template <typename Record>
    qint64 send(quint64 command, const Record &record)
    {
        return sendBytes(command, shared::recordBytes(record));
    }
    qint64 sendBytes(quint64 command, const QByteArray &data);
    // The same, waiting for the answer at most `limit`: nothing when none came.
    template <typename Record>
    std::optional<qint64> sendWithin(quint64 command, const Record &record, std::chrono::milliseconds limit)
    {
        return sendBytesWithin(command, shared::recordBytes(record), limit);
    }
    std::optional<qint64> sendBytesWithin(quint64 command, const QByteArray &data, std::chrono::milliseconds limit);

    // The replies received so far, and the session log path of reply 1131.
    const std::vector<Reply> &replies() const { return m_replies; }
    QStringList replyNumbers() const;
    QString sessionLogPath() const;
    // The reasons of the 1132 replies received since the last call, which
    // leaves them out of the replies.
    QStringList takeReasons();
    // Reply 1130, when one came (nothing when its data is no such record).
    std::optional<shared::JobFailedReply> jobFailed() const;

    // WM_CLOSE, then waits until the program has ended (the launcher ends on its
    // own once it has started the engine); true when it ended with exit code 0.
    bool close();
    // Waits until the program ends by itself (after a failed logon, say).
    bool waitForEnd();
    // Waits until the engine's window has closed, also of an engine that the
    // launcher started; false when it is still open at the limit.
    bool waitForWindowClosed();

    // The window's calls (the replies).
    qint64 onCopyData(const ferry::window::WindowRef &sender, quint64 dwData, const QByteArray &data) override;

private:
    QString m_title;
    QProcess m_process;
    std::unique_ptr<ferry::window::WindowEndpoint> m_wizardWindow;
    std::unique_ptr<ferry::StarterLink> m_link;
    std::vector<Reply> m_replies;
    bool m_started = false;
};

// Opens the job of a PST file of that name in a fresh folder of that name
// (freshFolder) and creates the folder "($Inbox)" in it; the test fails when the
// engine did not start or refused either command.
void openPstInbox(EngineRun &engine, const QString &folderName, const QString &fileName);

// The bytes of a file, or an empty array.
QByteArray fileBytes(const QString &path);
// The text of an engine log (UTF-16LE, checked to be whole 16-bit units).
QString logText(const QString &path);

} // namespace enginetest
