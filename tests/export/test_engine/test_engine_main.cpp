// A stand-in for the engine program, for the tests of the wizard's engine link.
// Built as "Ferrypost" in a folder of its own, so that the engine client can start
// it as the engine. Its interface and the file it writes are described in
// engine_recording.h.
#include "folder_change_wait.h"
#include "platform/folders/user_folders.h"
#include "platform/process/starter_link.h"
#include "platform/window/window_endpoint.h"
#include "platform/window/window_messages.h"
#include "shared/engine_messages.h"
#include "shared/engine_records.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <csignal>
#include <map>
#include <sys/resource.h>
#include <unistd.h>

using namespace ferry::window;

namespace {

// main looks for this marker in the joined arguments. The window title runs from its first
// occurrence to the end, and without it the program exits with status 0 before recording anything.
const QString kGuidMarker = QStringLiteral("<GUID>");
// main sets this once, before the first record call, so every event written carries the same
// title.
QString g_title;

// Opens the file anew for each event and appends one compact JSON object plus a newline, so
// readRecording can split the file by lines. Without FERRY_TEST_ENGINE_RECORD, or when the file
// will not open, the event is dropped without notice.
void record(QJsonObject event)
{
    event["title"] = g_title;
    const QString path = qEnvironmentVariable("FERRY_TEST_ENGINE_RECORD");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n');
}

// "1126" picks every 1126; "1126:2" only the second one.
class CommandRule
{
public:
    // Each comma-separated entry is "command" or "command:occurrence", and a missing occurrence is
    // stored as 0, meaning every one. For example, "1126,1125:2" gives 1126 → [0] and 1125 → [2].
    explicit CommandRule(const char *variable)
    {
        const QStringList entries = qEnvironmentVariable(variable).split(u',', Qt::SkipEmptyParts);
        for (const QString &entry : entries) {
            const QStringList parts = entry.trimmed().split(u':');
            const quint64 command = parts[0].toULongLong();
            m_rules[command].push_back(parts.size() > 1 ? parts[1].toInt() : 0);
        }
    }

    // Counts the command and tells whether this occurrence is picked.
    bool next(quint64 command)
    {
        // Every call counts its command, also when no rule names it, so occurrences start at 1 per
        // command number. With "1126:2", the first 1126 gives false, the second true and the third
        // false.
        const int occurrence = ++m_counts[command];
        const auto rule = m_rules.find(command);
        if (rule == m_rules.end())
            return false;
        for (int wanted : rule->second)
            if (wanted == 0 || wanted == occurrence)
                return true;
        return false;
    }

private:
    std::map<quint64, std::vector<int>> m_rules;
    std::map<quint64, int> m_counts;
};

// 1124 and 1128 share this, since both decode as OpenTargetRecord. reservedZero is true only when
// all four reserved bytes are 0, and the split size is recorded as decimal text.
QJsonObject openTargetFields(const shared::OpenTargetRecord &r)
{
    bool reservedZero = true;
    for (int i = 0; i < 4; ++i)
        reservedZero = reservedZero && r.reserved[i] == 0;
    return QJsonObject {
        { "pstFolder", r.pstFolder.text() },
        { "pstFileName", r.pstFileName.text() },
        { "pstSplitSize", QString::number(r.pstSplitSize) },
        { "userName", r.userName.text() },
        { "password", r.password.text() },
        { "serverName", r.serverName.text() },
        { "targetAddress", r.targetAddress.text() },
        { "targetMailbox", r.targetMailbox.text() },
        { "existingProfile", r.existingProfile.text() },
        { "folderFlag", int(r.folderFlag) },
        { "exchange2013", int(r.exchange2013) },
        { "manualProfile", int(r.manualProfile) },
        { "reservedZero", reservedZero },
        { "sourceName", r.sourceName.text() },
    };
}

// The files of the work folder; a FIFO a test put there is no file of the item
// (and would not open) and is left out.
QJsonArray workFolderFiles(const QString &folder)
{
    QJsonArray files;
    // Only files, hidden ones included, sorted by name, so the order of "files" is stable. A
    // folder that does not exist gives an empty list, and a file that will not open is skipped
    // rather than failing the command.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &entry : entries) {
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        files.append(QJsonObject { { "name", entry.fileName() },
                                   { "base64", QString::fromLatin1(file.readAll().toBase64()) } });
    }
    return files;
}

// The session log path the engine names in reply 1131: the log folder, the PST
// file name before its first "." (when that is not its first character), "_" and
// the local time.
QString sessionLogPath(const QString &pstFileName)
{
    // "export.part1.pst" gives base "export". ".pst" (dot at 0) and "pst" (no dot, -1) both give
    // an empty base. So the path becomes the log folder path, then "export_" and the stamp, then
    // ".txt".
    const qsizetype dot = pstFileName.indexOf(u'.');
    const QString base = dot >= 1 ? pstFileName.left(dot) : QString();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("dd_MM_yyyy_hh_mm_ss"));
    return ferry::logFolder().path + base + u'_' + stamp + QStringLiteral(".txt");
}

// main assigns window once the endpoint is open. reply passes it to sendCopyData as the window the
// replies come from.
class EngineHandler : public WindowHandler
{
public:
    const WindowEndpoint *window = nullptr;

    qint64 onCopyData(const WindowRef &sender, quint64 dwData, const QByteArray &data) override
    {
        QJsonObject event { { "event", "command" }, { "command", qint64(dwData) }, { "size", data.size() },
                            { "sender", !sender.isNull() } };
        // All three rules are advanced before the switch, for every command including unknown and
        // malformed ones, so their occurrence counts stay in step with the commands received.
        const bool zero = m_zero.next(dwData);
        const bool loss = m_loss.next(dwData);
        // endInCommand never returns, so this event is recorded with "ended" and without fields,
        // replies or result.
        if (m_end.next(dwData))
            endInCommand(event);
        QJsonArray replies;
        // Starts at 0, so an unknown command or a record of the wrong size answers 0.
        qint64 result = 0;
        switch (dwData) {
        case shared::EngineMsgOpenTarget:
            result = openTarget(sender, data, zero, event, replies);
            break;
        case shared::EngineMsgCreateFolder:
            if (const auto r = shared::recordFromBytes<shared::CreateFolderRecord>(data)) {
                event["fields"] = QJsonObject { { "folderPath", r->folderPath.text() },
                                                { "folderKind", int(r->folderKind) } };
                result = zero ? 0 : 1;
            }
            break;
        case shared::EngineMsgSaveItem:
            if (const auto r = shared::recordFromBytes<shared::SaveItemRecord>(data)) {
                event["fields"] = QJsonObject { { "workFolder", r->workFolder.text() },
                                                { "reservedPath", r->reservedPath.text() },
                                                { "attachmentList", r->attachmentList.text() },
                                                { "noDuplicates", int(r->noDuplicates) } };
                event["files"] = workFolderFiles(r->workFolder.text());
                // zero wins over loss: a 1126 picked by both answers 0. With loss, the two reasons
                // are sent before the answer 2 returns.
                result = zero ? 0 : loss ? 2 : 1;
                if (result == 2) {
                    reason(sender, QStringLiteral("The test engine left out the first part"), replies);
                    reason(sender, QStringLiteral("The test engine left out the second part"), replies);
                }
            }
            break;
        case shared::EngineMsgImagePage:
            if (const auto r = shared::recordFromBytes<shared::ImagePageRecord>(data)) {
                event["fields"] = QJsonObject { { "folderPath", r->folderPath.text() } };
                result = zero ? 0 : 1;
            }
            break;
        case shared::EngineMsgReuseTarget:
            if (const auto r = shared::recordFromBytes<shared::OpenTargetRecord>(data)) {
                event["fields"] = openTargetFields(*r);
                result = zero ? 0 : 1;
            }
            break;
        default:
            break;
        }
        // A command within the handled range that produced no fields had a record of the wrong
        // size. Then a zeroed command other than the logon (which sends its own refusal) and the
        // image page (which sends none) gets a reason reply.
        if (!event.contains("fields") && dwData >= shared::EngineMsgOpenTarget && dwData <= shared::EngineMsgReuseTarget)
            event["malformed"] = true;
        // A refused folder, item or mailbox comes with its reason.
        if (zero && result == 0 && dwData != shared::EngineMsgOpenTarget && dwData != shared::EngineMsgImagePage)
            reason(sender, QStringLiteral("The test engine refused command %1").arg(dwData), replies);
        if (!replies.isEmpty())
            event["replies"] = replies;
        // The result is set last, so the recorded replies are exactly those sent before the
        // answer.
        event["result"] = result;
        record(event);
        return result;
    }

    // The close event is written before the event loop quits, so main returns the status of
    // app.exec().
    void onClose() override
    {
        record(QJsonObject { { "event", "close" } });
        QCoreApplication::quit();
    }

private:
    // Notes each reply's message number and what sendCopyData returned, in the order sent.
    qint64 reply(const WindowRef &sender, quint64 message, const QByteArray &data, QJsonArray &replies)
    {
        const qint64 result = sendCopyData(sender, window, message, data);
        replies.append(QJsonObject { { "reply", qint64(message) }, { "result", result } });
        return result;
    }

    void reason(const WindowRef &sender, const QString &text, QJsonArray &replies)
    {
        auto reply = shared::emptyRecord<shared::ReasonReply>();
        reply.reason.assignFitted(text);
        this->reply(sender, shared::EngineMsgReason, shared::recordBytes(reply), replies);
    }

    // A malformed record answers 0 with no log and no reply. Otherwise the session log is written
    // and its path is always sent first. A PST job (folder and file name both non-empty) whose
    // folder is missing then gets nothing more. A zeroed logon gets the failure reply and a
    // deferred quit, so the answer still reaches the sender first. Any other logon gets the PST
    // file replies and then the success reply.
    qint64 openTarget(const WindowRef &sender, const QByteArray &data, bool zero, QJsonObject &event,
                      QJsonArray &replies)
    {
        const auto r = shared::recordFromBytes<shared::OpenTargetRecord>(data);
        if (!r)
            return 0;
        event["fields"] = openTargetFields(*r);
        // The session log exists, as the engine's does, before its path is named.
        const QString sessionLog = sessionLogPath(r->pstFileName.text());
        // Append mode creates the file when missing and adds another line when it exists. A log
        // that will not open is skipped, but its path is still named in the reply.
        QFile log(sessionLog);
        if (log.open(QIODevice::Append)) {
            // UTF-16LE, as the engine writes its logs.
            const QString line = QStringLiteral("Session log of the test engine\r\n");
            log.write(reinterpret_cast<const char *>(line.utf16()), line.size() * 2);
        }
        auto logPath = shared::emptyRecord<shared::LogPathReply>();
        logPath.logPath.assign(sessionLog);
        reply(sender, shared::EngineMsgLogPath, shared::recordBytes(logPath), replies);

        qint64 result = 1;
        const bool pstJob = !r->pstFolder.text().isEmpty() && !r->pstFileName.text().isEmpty();
        if (pstJob && !QDir(r->pstFolder.text()).exists()) {
            result = 0;  // no reply; the engine stays open
        } else if (zero) {
            auto failed = shared::emptyRecord<shared::JobFailedReply>();
            // Only the exact text "1" selects the target-mailbox refusal; it is read at each
            // refused logon.
            failed.targetRefused = qEnvironmentVariable("FERRY_TEST_ENGINE_TARGET_REFUSED") == QLatin1String("1");
            failed.reason.assignFitted(failed.targetRefused ? QStringLiteral("The test engine refused the target mailbox")
                                                            : QStringLiteral("The test engine refused the logon"));
            reply(sender, shared::EngineMsgLoginFailed, shared::recordBytes(failed), replies);
            result = 0;
            // A failed logon ends the engine once the command has been answered.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
        } else {
            // The PST files the job opened, as the test says.
            for (const QString &path : qEnvironmentVariable("FERRY_TEST_ENGINE_PST_FILES").split(u',', Qt::SkipEmptyParts)) {
                // One reply per listed path, in list order, with empty entries skipped, all before
                // the success reply.
                auto file = shared::emptyRecord<shared::PstFileReply>();
                file.path.assign(path);
                reply(sender, shared::EngineMsgPstFile, shared::recordBytes(file), replies);
            }
            reply(sender, shared::EngineMsgLoginOk, QByteArray(), replies);
        }
        return result;
    }

    // Ends the engine as FERRY_TEST_ENGINE_END_BY says, in the middle of the
    // command: a signal number, or "exit:N" for exit status N.
    [[noreturn]] void endInCommand(QJsonObject event)
    {
        // "exit:3" leaves with status 3 through _exit, skipping Qt shutdown, so no close event is
        // written. "9" raises SIGKILL after restoring the default action, so a handler cannot
        // catch it. Status 125 is reached only when raise returns.
        const QString by = qEnvironmentVariable("FERRY_TEST_ENGINE_END_BY");
        event["ended"] = by;
        record(event);
        if (by.startsWith(QLatin1String("exit:")))
            ::_exit(by.mid(5).toInt());
        // A crash leaves no core file behind.
        const rlimit noCore { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &noCore);
        const int signal = by.toInt();
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        ::_exit(125);
    }

    // The rules read their variables once, when main constructs the handler. END_BY,
    // TARGET_REFUSED and PST_FILES are read again at each use.
    CommandRule m_zero { "FERRY_TEST_ENGINE_ZERO" };
    CommandRule m_loss { "FERRY_TEST_ENGINE_LOSS" };
    CommandRule m_end { "FERRY_TEST_ENGINE_END" };
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The arguments are joined with spaces, so a title split over several arguments is rejoined.
    // For example, "x <GUID>{1} y" gives the title "<GUID>{1} y".
    const QString commandLine = app.arguments().mid(1).join(u' ');
    const qsizetype marker = commandLine.indexOf(kGuidMarker);
    if (marker < 0)
        return 0;
    const QString title = commandLine.mid(marker);
    g_title = title;
    QString error;
    const std::unique_ptr<ferry::StartedLink> link = ferry::StartedLink::adopt(&error);
    // The start is recorded whether or not a link was adopted; "link" tells which.
    record(QJsonObject { { "event", "start" }, { "pid", app.applicationPid() }, { "link", bool(link) } });
    if (qEnvironmentVariable("FERRY_TEST_ENGINE_NO_WINDOW") == QLatin1String("1"))
        return 0;
    const QString gate = qEnvironmentVariable("FERRY_TEST_ENGINE_WINDOW_GATE");
    if (!gate.isEmpty()) {
        // Waits on changes to the gate's folder rather than polling. The outcome of until is not
        // checked, so after a minute without the file the window opens anyway.
        FolderChangeWait changes(QFileInfo(gate).path());
        changes.until([&gate] { return QFileInfo::exists(gate); }, std::chrono::minutes(1));
    }

    EngineHandler handler;
    const std::unique_ptr<WindowEndpoint> window = WindowEndpoint::open(handler, title, &error);
    // A failed window is recorded as an "error" event, and the program ends with status 1 without
    // telling the starter it is ready.
    if (!window) {
        record(QJsonObject { { "event", "error" }, { "text", error } });
        return 1;
    }
    // Set before sayReady, so commands that follow the ready signal can be replied to.
    handler.window = window.get();
    if (link)
        link->sayReady();
    return app.exec();
}
