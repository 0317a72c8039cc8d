#pragma once

// The test engine: a stand-in for the engine program Ferrypost that the engine
// link tests start through the real engine client.
//
// Program: FERRY_TEST_ENGINE_FOLDER "Ferrypost" (testEngineFolder() below; hand
// the folder to CEngineClient::SetProgramFolder). Started with the window title
// as its argument, it opens its window under the text from the first "<GUID>" on
// (without "<GUID>" it ends at once, as the engine does), tells a starter that
// handed it a link that it is ready, as the engine does, and serves commands on
// its event loop until WM_CLOSE:
//   1124  writes a session log in the log folder (one UTF-16LE line), replies 1131 with its path and then 1129 and
//         answers 1; when told to answer 0 it replies 1130 instead, with the
//         reason "The test engine refused the logon" (or, told so, "The test
//         engine refused the target mailbox" with the target byte at 1), and
//         ends after the answer; for a PST job whose PST folder does not exist it
//         replies nothing after 1131, answers 0 and stays open.
//   1125, 1126, 1127, 1128  answer 1 (0 when told; 1125, 1126 and 1128 then
//         reply 1132 "The test engine refused command <number>" first); a 1126
//         told to lose answers 2 after two replies 1132, "The test engine left
//         out the first part" and "... the second part".
//   other commands answer 0.
//
// Control, read from the environment it inherits when it starts:
//   FERRY_TEST_ENGINE_RECORD     file to append the recording to (none: no recording)
//   FERRY_TEST_ENGINE_ZERO       commands to answer 0, comma-separated: "1126" for
//                                every 1126, "1126:2" for the second one only
//   FERRY_TEST_ENGINE_LOSS       the 1126 commands to answer 2, the same way
//   FERRY_TEST_ENGINE_TARGET_REFUSED  "1": a 1124 answered 0 refuses the target mailbox
//   FERRY_TEST_ENGINE_NO_WINDOW  "1": record the start and end without a window
//   FERRY_TEST_ENGINE_WINDOW_GATE  a file: the window opens only once it exists
//   FERRY_TEST_ENGINE_END        the command in whose middle the engine ends, as
//                                FERRY_TEST_ENGINE_ZERO picks them ("1126:3"); its
//                                event has "ended" and no result
//   FERRY_TEST_ENGINE_END_BY     how it ends: a signal number ("9"), or "exit:N"
//   FERRY_TEST_ENGINE_PST_FILES  paths, comma-separated, that a 1124 that logs on
//                                names in replies 1133 before its reply 1129
//
// Recording: JSON lines, one object per event, appended as they happen (several
// engines may share one file); every event carries the engine's "title":
//   {"event":"start","title":"<GUID>{...}","pid":123,"link":true}
//   {"event":"command","command":1126,"size":1801,"sender":true,"result":1,
//    "fields":{...},"files":[...],"replies":[...]}
//   {"event":"close"}
// "link": the engine was handed a link by its starter. "sender": the command
// named a window to reply to. "fields" holds the decoded
// record: 1124/1128 pstFolder, pstFileName, pstSplitSize (decimal text),
// userName, password, serverName, targetAddress, targetMailbox, existingProfile,
// folderFlag, exchange2013, manualProfile, reservedZero (bytes 7051-7054 are 0),
// sourceName; 1125 folderPath, folderKind; 1126 workFolder, reservedPath,
// attachmentList, noDuplicates; 1127 folderPath. A record of the wrong size gives
// "malformed":true and no fields. 1126 also has "files": every file of the record's
// work folder when the command came, by name, as [{"name":..,"base64":..}].
// A command that sent replies has "replies": [{"reply":1131,"result":..},...].

#include "platform/window/window_messages.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>

namespace ferrytest::engine {

inline QString testEngineFolder()
{
    return QStringLiteral(FERRY_TEST_ENGINE_FOLDER);
}

// Every event of the recording, in order; empty when there is none.
inline std::vector<QJsonObject> readRecording(const QString &path)
{
    std::vector<QJsonObject> events;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return events;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty())
            events.push_back(QJsonDocument::fromJson(line).object());
    }
    return events;
}

// The command events only.
inline std::vector<QJsonObject> commands(const std::vector<QJsonObject> &events)
{
    std::vector<QJsonObject> result;
    for (const QJsonObject &event : events)
        if (event.value("event").toString() == QLatin1String("command"))
            result.push_back(event);
    return result;
}

// The bytes of one work-folder file of a 1126 event, or nothing when absent.
inline std::optional<QByteArray> fileBytes(const QJsonObject &saveItem, const QString &name)
{
    for (const QJsonValue &file : saveItem.value("files").toArray())
        if (file.toObject().value("name").toString() == name)
            return QByteArray::fromBase64(file.toObject().value("base64").toString().toLatin1());
    return std::nullopt;
}

// Sets the engine's control variables for engines started while it lives and
// removes them again; the recording goes to `recordPath`.
class TestEngineControl
{
public:
    explicit TestEngineControl(const QString &recordPath, const QString &zero = QString(), bool noWindow = false,
                               const QString &loss = QString(), bool targetRefused = false)
    {
        QFile::remove(recordPath);
        setenv("FERRY_TEST_ENGINE_RECORD", QFile::encodeName(recordPath).constData(), 1);
        setenv("FERRY_TEST_ENGINE_ZERO", zero.toUtf8().constData(), 1);
        setenv("FERRY_TEST_ENGINE_NO_WINDOW", noWindow ? "1" : "0", 1);
        setenv("FERRY_TEST_ENGINE_LOSS", loss.toUtf8().constData(), 1);
        setenv("FERRY_TEST_ENGINE_TARGET_REFUSED", targetRefused ? "1" : "0", 1);
    }
    ~TestEngineControl()
    {
        unsetenv("FERRY_TEST_ENGINE_RECORD");
        unsetenv("FERRY_TEST_ENGINE_ZERO");
        unsetenv("FERRY_TEST_ENGINE_NO_WINDOW");
        unsetenv("FERRY_TEST_ENGINE_LOSS");
        unsetenv("FERRY_TEST_ENGINE_TARGET_REFUSED");
    }
    TestEngineControl(const TestEngineControl &) = delete;
    TestEngineControl &operator=(const TestEngineControl &) = delete;
};

// Pauses that return at once and are only noted.
class NotingSleeper : public ferry::window::Sleeper
{
public:
    void sleep(std::chrono::milliseconds duration) override { requested.push_back(duration); }
    std::vector<std::chrono::milliseconds> requested;
};

} // namespace ferrytest::engine
