/*
 * Tests CEngineClient against a test engine program that records each event it sees (its start,
 * each command with its fields and attached files, its close) as JSON lines in a sandbox file,
 * steered by TestEngineControl and by environment variables. Each test follows the same order:
 * build a client on the fixture's TestFrame, point it at the engine folder and swap in a
 * NotingSleeper, call StartEngine, send commands, call CloseEngine, and only then read the
 * recording. The frame notes the replies the client passes on, so a test can place them against a
 * "result" marker it notes after a call returns. The sleeper keeps every pause the client asks
 * for, so tests can prove that waits ran on no clock.
 */
#include "export/engine_client.h"

#include "engine_recording.h"
#include "engine_test_frame.h"
#include "folder_change_wait.h"
#include "platform/folders/user_folders.h"
#include "platform/window/window_names.h"
#include "test_env.h"
#include "window_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <thread>

using namespace ferrytest::engine;
using namespace std::chrono_literals;

namespace {

// An empty name yields the sandbox folder with a trailing slash, which is how a test passes a bare
// folder as the PST folder.
QString sandboxPath(const QString &name)
{
    return ferrytest::sandboxFolder() + u'/' + name;
}

// ASSERT_TRUE in a void helper returns only from this helper on failure, so the calling test goes
// on and fails later at its own checks.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Tests append file names straight onto this path, so their checks rely on it ending in a
// separator.
QString workFolder()
{
    return ferry::workFolder().path;
}

class EngineClientTest : public ::testing::Test
{
protected:
    // Every TestEngineControl in these tests is given this path, so recorded() reads what the
    // engines of the current test wrote.
    const QString recordPath = sandboxPath(QStringLiteral("engine-record.jsonl"));
    TestFrame frame;
    // Installed by useTestEngine; tests that must check pauses apart from the fixture make their
    // own NotingSleeper instead.
    NotingSleeper sleeper;

    void useTestEngine(CEngineClient &client)
    {
        client.SetProgramFolder(testEngineFolder());
        client.SetSleeper(sleeper);
    }
    // Read after CloseEngine, so the engine's close event is in the file.
    std::vector<QJsonObject> recorded() const { return readRecording(recordPath); }
};

} // namespace

TEST_F(EngineClientTest, PstJobStartsEngineRepliesComeBeforeResultAndCommandsArrive)
{
    // Given only the record path, the engine accepts every command.
    TestEngineControl control(recordPath);
    const QString pstFolder = sandboxPath(QStringLiteral("pst/"));
    QDir().mkpath(pstFolder);
    // A file left in the work folder, which the start must delete before the engine runs.
    writeFile(workFolder() + QStringLiteral("stale.txt"), "old");
    // These three frame values come back as the job's existingProfile, exchange2013 and
    // manualProfile fields.
    frame.existingProfile = QStringLiteral("Outlook");
    frame.exchange2013 = 1;
    frame.manualProfile = 1;

    CEngineClient client(frame);
    useTestEngine(client);
    // The split size 5000000000 does not fit in 32 bits and is recorded as the text "5000000000";
    // the password argument is not sent in a PST job, whose password field stays empty.
    ASSERT_EQ(client.StartEngine(pstFolder, QStringLiteral("Archive.pst"), 5000000000LL, QString(), QString(),
                                 QStringLiteral("not for a PST job"), QStringLiteral("job location"), 0, 0), 1)
        << client.GetErrorText().toStdString();
    // Noting the marker after StartEngine returns shows that the replies 1131 and 1129 reached the
    // frame before the call's result.
    frame.note(QStringLiteral("result"));
    EXPECT_EQ(frame.events(), (std::vector<QString> { "1131", "1129", "result" }));
    EXPECT_TRUE(client.GetTitle().startsWith(QStringLiteral("<GUID>{")));
    // The title is the six characters of "<GUID>" followed by a 38-character braced GUID.
    EXPECT_EQ(client.GetTitle().size(), 6 + 38);
    // The start waits for the engine's word that its window is open, on no clock.
    EXPECT_TRUE(sleeper.requested.empty());
    EXPECT_FALSE(QFileInfo::exists(workFolder() + QStringLiteral("stale.txt")));

    // A file under this name in the work folder travels with the next save command, and its bytes
    // must arrive unchanged.
    writeFile(workFolder() + QStringLiteral("11comtextjj.txt"), QByteArray("E\0M\0", 4));
    // Only "All AddressBook Contacts\\" is recorded as the folder path; the rest of the path is
    // not sent.
    EXPECT_EQ(client.SendCreateFolder(QStringLiteral("All AddressBook Contacts\\Friends\\"), 3), 1);
    EXPECT_EQ(client.SendSaveItem(workFolder(), workFolder() + QStringLiteral("Attchment.txt"), QString()), 1);
    EXPECT_EQ(client.SendImagePageRequest(workFolder()), 1);
    const QString title = client.GetTitle();
    client.CloseEngine();
    EXPECT_TRUE(client.GetTitle().isEmpty());

    const std::vector<QJsonObject> events = recorded();
    // The six events are start, job, create folder, save item, image page request and close.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].value("event").toString(), "start");
    EXPECT_EQ(events[0].value("title").toString(), title);
    EXPECT_TRUE(events[0].value("link").toBool());

    const QJsonObject open = events[1];
    EXPECT_EQ(open.value("command").toInt(), 1124);
    EXPECT_EQ(open.value("size").toInt(), 7576);
    EXPECT_TRUE(open.value("sender").toBool());
    const QJsonObject job = open.value("fields").toObject();
    EXPECT_EQ(job.value("pstFolder").toString(), pstFolder);
    EXPECT_EQ(job.value("pstFileName").toString(), "Archive.pst");
    EXPECT_EQ(job.value("pstSplitSize").toString(), "5000000000");
    EXPECT_EQ(job.value("password").toString(), "");
    EXPECT_EQ(job.value("userName").toString(), "");
    EXPECT_EQ(job.value("serverName").toString(), "");
    EXPECT_EQ(job.value("targetAddress").toString(), "");
    EXPECT_EQ(job.value("targetMailbox").toString(), "job location");
    EXPECT_EQ(job.value("existingProfile").toString(), "Outlook");
    EXPECT_EQ(job.value("folderFlag").toInt(), 0);
    EXPECT_EQ(job.value("exchange2013").toInt(), 1);
    EXPECT_EQ(job.value("manualProfile").toInt(), 1);
    EXPECT_TRUE(job.value("reservedZero").toBool());
    // No StartEngine argument carries this name, so it comes from the client or the frame.
    EXPECT_EQ(job.value("sourceName").toString(), "jdoe");

    const QJsonObject folder = events[2].value("fields").toObject();
    EXPECT_EQ(events[2].value("command").toInt(), 1125);
    EXPECT_EQ(folder.value("folderPath").toString(), "All AddressBook Contacts\\");
    EXPECT_EQ(folder.value("folderKind").toInt(), 3);

    const QJsonObject save = events[3];
    EXPECT_EQ(save.value("command").toInt(), 1126);
    EXPECT_EQ(save.value("size").toInt(), 1801);
    EXPECT_EQ(save.value("fields").toObject().value("workFolder").toString(), workFolder());
    EXPECT_EQ(save.value("fields").toObject().value("attachmentList").toString(),
              workFolder() + QStringLiteral("Attchment.txt"));
    EXPECT_EQ(save.value("fields").toObject().value("reservedPath").toString(), "");
    EXPECT_EQ(save.value("fields").toObject().value("noDuplicates").toInt(), 1);
    EXPECT_EQ(save.value("files").toArray().size(), 1);
    EXPECT_EQ(fileBytes(save, QStringLiteral("11comtextjj.txt")), QByteArray("E\0M\0", 4));

    EXPECT_EQ(events[4].value("command").toInt(), 1127);
    EXPECT_EQ(events[4].value("size").toInt(), 600);
    EXPECT_EQ(events[5].value("event").toString(), "close");
}

TEST_F(EngineClientTest, MailboxJobCarriesThePasswordOnlyInItsJobAndReuseSendsTheSavingMode)
{
    // "1128:2" makes the engine refuse the second 1128 command it gets, which is the reuse aimed
    // at mailbox three.
    TestEngineControl control(recordPath, QStringLiteral("1128:2"));
    // The saving mode reaches the engine in the password field of the reuse command, as "3".
    frame.savingMode = 3;
    CEngineClient first(frame);
    useTestEngine(first);
    ASSERT_EQ(first.StartEngine(QString(), QString(), 0, QStringLiteral("jdoe@corp"), QStringLiteral("dc1"),
                                QStringLiteral("s3cret"), QStringLiteral("mailbox one"), 0, 0), 1);

    // The next source file re-addresses the running engine; no engine starts.
    frame.engineTitle = first.GetTitle();
    CEngineClient again(frame);
    useTestEngine(again);
    EXPECT_EQ(again.StartEngine(QString(), QString(), 0, QStringLiteral("jdoe@corp"), QStringLiteral("dc1"),
                                QStringLiteral("s3cret"), QStringLiteral("mailbox two"), 0, 1), 1);
    EXPECT_EQ(again.GetTitle(), first.GetTitle());
    EXPECT_TRUE(again.GetTargetRefusal().isEmpty());
    // The engine's 0 is the command's result, and its reason the refusal of the
    // target: the logon of the running engine stands.
    frame.client = &again;
    EXPECT_EQ(again.StartEngine(QString(), QString(), 0, QStringLiteral("jdoe@corp"), QStringLiteral("dc1"),
                                QStringLiteral("s3cret"), QStringLiteral("mailbox three"), 0, 1), 0);
    EXPECT_EQ(again.GetTargetRefusal(), QStringLiteral("The test engine refused command 1128"));
    first.CloseEngine();

    // The first engine gets three commands: the job, the reuse for mailbox two, and the refused
    // reuse for mailbox three, recorded with result 0.
    const std::vector<QJsonObject> sent = commands(recorded());
    ASSERT_EQ(sent.size(), 3u);
    const QJsonObject job = sent[0].value("fields").toObject();
    EXPECT_EQ(job.value("userName").toString(), "jdoe@corp");
    EXPECT_EQ(job.value("serverName").toString(), "dc1");
    EXPECT_EQ(job.value("password").toString(), "s3cret");
    EXPECT_EQ(job.value("pstFolder").toString(), "");
    EXPECT_EQ(job.value("pstSplitSize").toString(), "0");
    const QJsonObject reuse = sent[1].value("fields").toObject();
    EXPECT_EQ(sent[1].value("command").toInt(), 1128);
    EXPECT_EQ(reuse.value("password").toString(), "3");
    EXPECT_EQ(reuse.value("targetMailbox").toString(), "mailbox two");
    // A reuse command carries no source name.
    EXPECT_EQ(reuse.value("sourceName").toString(), "");
    EXPECT_EQ(sent[2].value("result").toInt(), 0);
}

TEST_F(EngineClientTest, FailedJobAnswersZeroAfterReply1130WithItsReason)
{
    for (const bool targetRefused : {false, true}) {
        SCOPED_TRACE(targetRefused);
        // "1124" makes the engine refuse the job command; the last argument picks whether the
        // refusal names the target mailbox or the logon.
        TestEngineControl control(recordPath, QStringLiteral("1124"), false, QString(), targetRefused);
        CEngineClient client(frame);
        useTestEngine(client);
        frame.client = &client;
        EXPECT_EQ(client.StartEngine(QString(), QString(), 0, QStringLiteral("u"), QStringLiteral("s"),
                                     QStringLiteral("p"), QString(), 0, 0), 0);
        frame.note(QStringLiteral("result"));
        const std::vector<QString> events = frame.events();
        // The frame is the fixture's and keeps events from the first pass, so only the last three
        // are compared.
        EXPECT_EQ(std::vector<QString>(events.end() - 3, events.end()), (std::vector<QString> { "1131", "1130", "result" }));
        // A failed logon names its reason; a refused target mailbox is told apart.
        EXPECT_EQ(client.GetErrorText(), targetRefused ? QStringLiteral("The test engine refused the target mailbox")
                                                       : QStringLiteral("The test engine refused the logon"));
        // A target refusal is kept apart from other failures; after a failed logon it stays empty.
        EXPECT_EQ(client.GetTargetRefusal(), targetRefused ? client.GetErrorText() : QString());
    }
}

TEST_F(EngineClientTest, EachCommandKeepsTheReasonsTheEngineGaveWithItsAnswer)
{
    // The second create folder and second save are refused; the third save gets answer 2 with two
    // reasons.
    TestEngineControl control(recordPath, QStringLiteral("1125:2,1126:2"), false, QStringLiteral("1126:3"));
    CEngineClient client(frame);
    useTestEngine(client);
    frame.client = &client;
    ASSERT_EQ(client.StartEngine(QString(), QString(), 0, QStringLiteral("u"), QStringLiteral("s"),
                                 QStringLiteral("p"), QString(), 0, 0), 1);
    EXPECT_TRUE(client.GetEngineReasons().isEmpty());
    EXPECT_EQ(client.SendCreateFolder(QStringLiteral("One\\"), 0), 1);
    // A success leaves the reasons empty, so each command's reasons replace those of the one
    // before.
    EXPECT_TRUE(client.GetEngineReasons().isEmpty());
    EXPECT_EQ(client.SendCreateFolder(QStringLiteral("Two\\"), 0), 0);
    EXPECT_EQ(client.GetEngineReasons(), QStringList { QStringLiteral("The test engine refused command 1125") });

    const struct {
        int answer;
        QStringList reasons;
    } items[] = {
        {1, {}},
        {0, {QStringLiteral("The test engine refused command 1126")}},
        {2, {QStringLiteral("The test engine left out the first part"), QStringLiteral("The test engine left out the second part")}},
        {1, {}},
    };
    // The table gives save two as refused with one reason, save three as answer 2 with the two
    // parts left out, and save four as a clean success that clears them.
    for (const auto &item : items) {
        EXPECT_EQ(client.SendSaveItem(workFolder(), QString(), QString()), item.answer);
        EXPECT_EQ(client.GetEngineReasons(), item.reasons);
    }
    client.CloseEngine();
    // Without an engine the client's own reason stands in.
    EXPECT_EQ(client.SendSaveItem(workFolder(), QString(), QString()), 0);
    EXPECT_EQ(client.GetEngineReasons(), QStringList { QStringLiteral("Can not comunicate with service") });
}

TEST_F(EngineClientTest, MissingEngineFileFailsAfterTheWorkFolderWasEmptied)
{
    writeFile(workFolder() + QStringLiteral("TextFile1.txt"), "left over");
    NotingSleeper noting;
    CEngineClient client(frame);
    // This folder holds no engine program, so the start cannot launch one.
    client.SetProgramFolder(sandboxPath(QStringLiteral("empty-program-folder/")));
    client.SetSleeper(noting);
    EXPECT_EQ(client.StartEngine(QString(), QString(), 0, QStringLiteral("u"), QStringLiteral("s"),
                                 QStringLiteral("p"), QString(), 0, 0), 0);
    EXPECT_EQ(client.GetErrorText(), "Unable to open outlook engine");
    // The work folder is emptied before the launch is tried, so the left-over file is gone even
    // though the start failed.
    EXPECT_FALSE(QFileInfo::exists(workFolder() + QStringLiteral("TextFile1.txt")));
    EXPECT_TRUE(noting.requested.empty());
}

TEST_F(EngineClientTest, AnEngineThatEndsWithoutOpeningItsWindowFailsTheStartAtOnce)
{
    // The third argument makes the engine end before it opens its window.
    TestEngineControl control(recordPath, QString(), true);
    NotingSleeper noting;
    CEngineClient client(frame);
    client.SetProgramFolder(testEngineFolder());
    client.SetSleeper(noting);
    EXPECT_EQ(client.StartEngine(QString(), QString(), 0, QStringLiteral("u"), QStringLiteral("s"),
                                 QStringLiteral("p"), QString(), 0, 0), 0);
    EXPECT_EQ(client.GetErrorText(), "Can not comunicate with service");
    // The ended process is seen at once, so no pause is asked for before the start fails.
    EXPECT_TRUE(noting.requested.empty());
}

TEST_F(EngineClientTest, AnEngineSlowToOpenItsWindowIsWaitedForWhateverTheClockSays)
{
    // The engine opens its window only once the gate file exists, which comes
    // after its start was recorded: on a loaded machine an engine takes that
    // long. The client's pauses pass at once, as seconds pass for a slow engine.
    TestEngineControl control(recordPath);
    const QString gate = sandboxPath(QStringLiteral("window-gate"));
    QFile::remove(gate);
    // The engine reads the gate path from this variable; the guard unsets it even when an
    // assertion leaves the test early.
    qputenv("FERRY_TEST_ENGINE_WINDOW_GATE", QFile::encodeName(gate));
    const auto ungate = qScopeGuard([] { qunsetenv("FERRY_TEST_ENGINE_WINDOW_GATE"); });
    std::thread opener([&] {
        // Waits on changes to the sandbox folder until the engine's record file exists, at most 60
        // seconds, and only then writes the gate.
        FolderChangeWait changes(ferrytest::sandboxFolder());
        changes.until([&] { return QFileInfo::exists(recordPath); }, 60s);
        writeFile(gate, "open");
    });
    NotingSleeper noting;
    CEngineClient client(frame);
    client.SetProgramFolder(testEngineFolder());
    client.SetSleeper(noting);
    const int started = client.StartEngine(QString(), QString(), 0, QStringLiteral("u"), QStringLiteral("s"),
                                           QStringLiteral("p"), QString(), 0, 0);
    // Joined before any assertion, because the thread captures locals such as the gate path by
    // reference.
    opener.join();
    EXPECT_EQ(started, 1) << client.GetErrorText().toStdString();
    EXPECT_TRUE(noting.requested.empty());
    client.CloseEngine();
    // Only the job command was sent.
    EXPECT_EQ(commands(recorded()).size(), 1u);
}

TEST_F(EngineClientTest, CommandsWithoutAReachableEngineAreNotSent)
{
    NotingSleeper noting;
    CEngineClient client(frame);
    client.SetSleeper(noting);
    // Never started: no title, no look-up, nothing to close.
    EXPECT_EQ(client.SendCreateFolder(QStringLiteral("Inbox\\"), 0), 0);
    EXPECT_EQ(client.GetErrorText(), "Can not comunicate with service");
    EXPECT_TRUE(noting.requested.empty());
    client.CloseEngine();

    // A title that names no window: one look and three more, a second apart.
    frame.engineTitle = QStringLiteral("<GUID>{00000000-0000-0000-0000-000000000000}");
    // The last argument 1 makes StartEngine use the frame's title rather than launch an engine; no
    // window answers to it, so it fails.
    EXPECT_EQ(client.StartEngine(QString(), QString(), 0, QStringLiteral("u"), QStringLiteral("s"), QString(),
                                 QString(), 0, 1), 0);
    // The pauses are only noted, so the failed look-up costs the test no time.
    EXPECT_EQ(noting.requested, (std::vector<std::chrono::milliseconds> { 1000ms, 1000ms, 1000ms }));
}

TEST_F(EngineClientTest, TextsThatDoNotFitTheirSlotAreRefusedAndNothingIsSentOrStarted)
{
    TestEngineControl control(recordPath);
    writeFile(workFolder() + QStringLiteral("keep.txt"), "x");
    NotingSleeper noting;
    CEngineClient client(frame);
    client.SetProgramFolder(testEngineFolder());
    client.SetSleeper(noting);

    // The name is 260 plus 4 = 264 characters against a limit of 259; the check comes before the
    // work folder is emptied and before any title is made.
    EXPECT_EQ(client.StartEngine(sandboxPath(QString()), QString(260, u'n') + QStringLiteral(".pst"), 0, QString(),
                                 QString(), QString(), QString(), 0, 0), 0);
    EXPECT_EQ(client.GetErrorText(),
              "The PST file name of the engine command is too long: 264 characters, at most 259 fit.");
    EXPECT_TRUE(client.GetTitle().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(workFolder() + QStringLiteral("keep.txt")));

    // 5000 characters and, for the work folder, 300 characters each exceed their slot, so both
    // commands fail before a send is tried.
    EXPECT_EQ(client.SendCreateFolder(QString(5000, u'f'), 0), 0);
    EXPECT_TRUE(client.GetErrorText().startsWith("The folder path of the engine command is too long"));
    EXPECT_EQ(client.SendSaveItem(QString(300, u'w'), QString(), QString()), 0);
    EXPECT_TRUE(client.GetErrorText().startsWith("The work folder of the engine command is too long"));
    // Nothing was recorded because no engine was started.
    EXPECT_TRUE(recorded().empty());
    EXPECT_TRUE(noting.requested.empty());
}

// Both clients share one frame, yet each makes its own title when it starts its own engine.
TEST_F(EngineClientTest, TwoClientsGetDifferentTitlesAndEachReachesOnlyItsOwnEngine)
{
    TestEngineControl control(recordPath);
    CEngineClient first(frame);
    CEngineClient second(frame);
    useTestEngine(first);
    useTestEngine(second);
    ASSERT_EQ(first.StartEngine(QString(), QString(), 0, QStringLiteral("u"), QStringLiteral("s"),
                                QStringLiteral("p"), QString(), 0, 0), 1);
    ASSERT_EQ(second.StartEngine(QString(), QString(), 0, QStringLiteral("u"), QStringLiteral("s"),
                                 QStringLiteral("p"), QString(), 0, 0), 1);
    EXPECT_NE(first.GetTitle(), second.GetTitle());
    EXPECT_EQ(first.SendCreateFolder(QStringLiteral("One\\"), 0), 1);
    EXPECT_EQ(second.SendCreateFolder(QStringLiteral("Two\\"), 0), 1);
    const QString firstTitle = first.GetTitle();
    const QString secondTitle = second.GetTitle();
    first.CloseEngine();
    second.CloseEngine();

    // Each create folder command is recorded with the title of the engine that got it, which must
    // be its own client's.
    for (const QJsonObject &command : commands(recorded())) {
        if (command.value("command").toInt() != 1125)
            continue;
        const QString path = command.value("fields").toObject().value("folderPath").toString();
        EXPECT_EQ(command.value("title").toString(), path == "One\\" ? firstTitle : secondTitle);
    }
}

TEST_F(EngineClientTest, EveryCommandGoesOverTheConnectionMadeWhenTheEngineStarted)
{
    TestEngineControl control(recordPath);
    CEngineClient client(frame);
    useTestEngine(client);
    ASSERT_EQ(client.StartEngine(QString(), QString(), 0, QStringLiteral("u"), QStringLiteral("s"),
                                 QStringLiteral("p"), QString(), 0, 0), 1);
    // Without its socket file the engine window can be looked up no more: only
    // the connection the client keeps reaches it.
    const QString socket = ferry::window::detail::windowSocketPath(
        ferry::runtimeFolder().path, ferry::window::detail::windowIdForTitle(client.GetTitle()));
    ASSERT_TRUE(QFile::remove(socket));
    NotingSleeper noting;
    client.SetSleeper(noting);
    // Fifty saves and one create folder, plus the job, make the 52 commands counted below, all
    // over the kept connection with no pause.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(client.SendSaveItem(workFolder(), QString(), QString()), 1) << i;
    EXPECT_EQ(client.SendCreateFolder(QStringLiteral("Inbox\\"), 0), 1);
    EXPECT_TRUE(noting.requested.empty());
    client.CloseEngine();

    const std::vector<QJsonObject> events = recorded();
    EXPECT_EQ(commands(events).size(), 52u);
    EXPECT_EQ(events.back().value("event").toString(), "close");
}

TEST_F(EngineClientTest, AnEngineWindowOpenedAgainUnderItsTitleGetsTheNextCommandOverANewConnection)
{
    using ferrytest::window::RecordingHandler;
    using ferrytest::window::WindowThread;
    const QString title = QStringLiteral("<GUID>{00000000-0000-0000-0000-00000000000A}");
    frame.engineTitle = title;
    NotingSleeper noting;
    CEngineClient client(frame);
    client.SetSleeper(noting);
    // The first window lives only inside the block and closes when it ends.
    RecordingHandler first;
    {
        // A window opened by the test itself under the frame's title stands in for an engine;
        // StartEngine with last argument 1 reaches it.
        WindowThread window(first, title);
        ASSERT_TRUE(window.openWindow());
        EXPECT_EQ(client.StartEngine(QString(), QString(), 0, QStringLiteral("u"), QStringLiteral("s"), QString(),
                                     QString(), 0, 1), 1);
        EXPECT_EQ(client.SendCreateFolder(QStringLiteral("One\\"), 0), 1);
    }
    RecordingHandler second;
    WindowThread window(second, title);
    ASSERT_TRUE(window.openWindow());
    // The kept connection leads to the closed window: the command goes once, to the new one.
    EXPECT_EQ(client.SendCreateFolder(QStringLiteral("Two\\"), 0), 1);
    EXPECT_EQ(client.SendCreateFolder(QStringLiteral("Three\\"), 0), 1);
    client.CloseEngine();

    // The first window gets the reuse command from the start and the first create folder.
    EXPECT_EQ(first.events(), (std::vector<std::string> { "copydata 1128", "copydata 1125" }));
    // The second window gets "Two" and "Three" once each, then the close.
    EXPECT_EQ(second.events(), (std::vector<std::string> { "copydata 1125", "copydata 1125", "close" }));
    EXPECT_TRUE(noting.requested.empty());
}

namespace {

// Sets an environment variable of the test engine for the engines started
// while it lives.
class EngineVariable
{
public:
    // Only the pointer to the name is kept, so the name must outlive the object, as the string
    // literals used here do.
    EngineVariable(const char *name, const QString &value) : m_name(name) { qputenv(name, value.toUtf8()); }
    ~EngineVariable() { qunsetenv(m_name); }
    // Copying is deleted so that one variable is never unset twice.
    EngineVariable(const EngineVariable &) = delete;
    EngineVariable &operator=(const EngineVariable &) = delete;

private:
    const char *m_name;
};

} // namespace

// An engine that ends in the middle of a command, by a kill, a crash, a
// termination or an exit of its own: that command and every later one fail at
// once with the end as their reason, and no window is looked for any more.
TEST_F(EngineClientTest, AnEngineThatEndsFailsItsCommandAndEveryLaterOneAtOnceNamingTheEnd)
{
    const struct {
        const char *by;
        const char *end;
    } cases[] = {
        {"9", "The engine has ended: it was killed by signal 9 (SIGKILL)"},
        {"11", "The engine has ended: it was killed by signal 11 (SIGSEGV)"},
        {"15", "The engine has ended: it was killed by signal 15 (SIGTERM)"},
        {"exit:3", "The engine has ended: it exited with status 3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.by);
        TestEngineControl control(recordPath);
        // "1126:2" makes the engine end while it handles the second save.
        const EngineVariable end("FERRY_TEST_ENGINE_END", QStringLiteral("1126:2"));
        const EngineVariable by("FERRY_TEST_ENGINE_END_BY", QString::fromLatin1(c.by));
        CEngineClient client(frame);
        useTestEngine(client);
        ASSERT_EQ(client.StartEngine(QString(), QString(), 0, QStringLiteral("u"), QStringLiteral("s"),
                                     QStringLiteral("p"), QString(), 0, 0), 1);
        // The client knows the process id of the engine it launched.
        EXPECT_GT(client.GetEngineProcessId(), 0);
        EXPECT_EQ(client.SendSaveItem(workFolder(), QString(), QString()), 1);
        EXPECT_FALSE(client.HasEngineEnded());
        EXPECT_TRUE(client.GetEngineEnd().isEmpty());

        EXPECT_EQ(client.SendSaveItem(workFolder(), QString(), QString()), 0);
        EXPECT_EQ(client.GetEngineReasons(), QStringList{c.end});
        EXPECT_TRUE(client.HasEngineEnded());
        EXPECT_EQ(client.GetEngineEnd(), c.end);
        EXPECT_EQ(client.SendCreateFolder(QStringLiteral("Later\\"), 0), 0);
        EXPECT_EQ(client.GetEngineReasons(), QStringList{c.end});
        EXPECT_EQ(client.SendSaveItem(workFolder(), QString(), QString()), 0);
        EXPECT_EQ(client.GetErrorText(), c.end);
        client.CloseEngine();
        // The fixture's sleeper, installed by useTestEngine, saw no pause: no window was looked
        // for after the end.
        EXPECT_TRUE(sleeper.requested.empty());

        const std::vector<QJsonObject> sent = commands(recorded());
        // Only the job and the two saves reached the engine; the later commands failed before any
        // send, and the last save recorded how the engine ended.
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[2].value("ended").toString(), c.by);
    }
}

// The engine names the PST files it opens; the client keeps those of the job's
// folder only, and counts the items saved into the last one.
TEST_F(EngineClientTest, OnlyThePstFilesOfTheJobsFolderAreKeptWithTheItemsSavedIntoThem)
{
    const QString folder = sandboxPath(QStringLiteral("named-pst/"));
    QDir().mkpath(folder);
    const QString other = sandboxPath(QStringLiteral("other-pst/"));
    // The fourth save is refused, and the second answers 2, which counts as a save with loss.
    TestEngineControl control(recordPath, QStringLiteral("1126:4"), false, QStringLiteral("1126:2"));
    // Of these, only the first "A.pst" and "Mail.PST.bak" lie directly in the job's folder: B is
    // elsewhere, C is in a subfolder, D is outside, the second A repeats, and the folder and
    // "folder." are not files; the ".bak" name shows the extension is not checked.
    const EngineVariable files("FERRY_TEST_ENGINE_PST_FILES",
                               QStringList{folder + "A.pst", other + "B.pst", folder + "sub/C.pst",
                                           folder + "../D.pst", folder + "A.pst", folder, folder + ".",
                                           folder + "Mail.PST.bak"}
                                   .join(u','));
    CEngineClient client(frame);
    frame.client = &client;
    useTestEngine(client);
    ASSERT_EQ(client.StartEngine(folder, QStringLiteral("A.pst"), 0, QString(), QString(), QString(), QString(), 0,
                                 0), 1);
    for (int i = 0; i < 4; ++i)
        client.SendSaveItem(workFolder(), QString(), QString());
    const std::vector<CEngineClient::PstFile> kept = client.GetPstFiles();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].path, folder + "A.pst");
    EXPECT_EQ(kept[0].saved, 0);
    EXPECT_EQ(kept[1].path, folder + "Mail.PST.bak");
    // The fourth item was refused.
    EXPECT_EQ(kept[1].saved, 3);
    EXPECT_EQ(kept[1].savedWithLoss, 1);
    client.CloseEngine();
    // The frame is the fixture's and outlives this client, so its pointer is cleared.
    frame.client = nullptr;
}
