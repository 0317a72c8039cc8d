/*
 * Exercises CMainFrameCore against engines started under TestEngineControl, whose start, command
 * and close events are written to recordPath. Each test drives the frame's target, save, stop,
 * reply or preview methods, then reads the events back per engine title to check their order and
 * the fields each command carried. The fixture installs a ScriptedMessageBoxService as the global
 * message box service so shown boxes can be inspected. It also hands the frame a NotingSleeper
 * whose requested list shows whether the frame paused. FrameProbe exposes the embedded
 * m_notesSource so stop requests and engine links can be checked on the object the frame itself
 * uses.
 */
#include "wizard/main_frame_core.h"
#include "qt_printers.h"

#include "engine_recording.h"
#include "platform/folders/user_folders.h"
#include "platform/msgbox/scripted_message_box.h"
#include "platform/notes/database_builder.h"
#include "platform/text/utf16_file.h"
#include "shared/engine_records.h"
#include "test_env.h"
#include "whole_run.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <thread>
#include <vector>

using namespace ferrytest::engine;

namespace {

// Reaches the frame's embedded parts.
class FrameProbe : public CMainFrameCore
{
public:
    // Returns the embedded member by reference, so calls on it act on the very object the frame
    // works with.
    CNotesSource &notes() { return m_notesSource; }
};

class MainFrameCoreTest : public ::testing::Test
{
protected:
    // All members, frame included, are built before this body runs, so the box service and sleeper
    // are in place before any test step.
    MainFrameCoreTest()
    {
        ferry::MessageBoxService::setInstance(boxes);
        frame.SetProgramFolder(testEngineFolder());
        frame.SetEngineSleeper(&sleeper);
    }
    // The body runs before the members are destroyed, so the service is cleared while frame still
    // exists.
    ~MainFrameCoreTest() override { ferry::MessageBoxService::setInstance(nullptr); }

    // The start, command and close events: "start <title>", "1124 <title>", ...
    std::vector<QJsonObject> recorded() const { return readRecording(recordPath); }
    // Lists one title's events in recorded order: a command event as its command number, any other
    // event by its name. For example, it gives start, 1124, close.
    QStringList eventsOf(const QString &title) const
    {
        QStringList events;
        for (const QJsonObject &event : recorded())
            if (event.value("title").toString() == title)
                events.append(event.value("event").toString() == QLatin1String("command")
                                  ? QString::number(event.value("command").toInt())
                                  : event.value("event").toString());
        return events;
    }
    // Titles in the order their engines started; a title started twice would appear twice.
    QStringList startedTitles() const
    {
        QStringList titles;
        for (const QJsonObject &event : recorded())
            if (event.value("event").toString() == QLatin1String("start"))
                titles.append(event.value("title").toString());
        return titles;
    }

    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/frame-record.jsonl");
    std::shared_ptr<ferry::ScriptedMessageBoxService> boxes = std::make_shared<ferry::ScriptedMessageBoxService>();
    // Declared before frame, so it is destroyed after the frame that holds its address through
    // SetEngineSleeper.
    NotingSleeper sleeper;
    FrameProbe frame;
};

} // namespace

TEST_F(MainFrameCoreTest, PstTargetsReplaceEachOtherAndAFailureIsToldAndKeepsTheSession)
{
    TestEngineControl control(recordPath);
    const QString pstFolder = ferrytest::sandboxFolder() + QStringLiteral("/pst");
    QDir().mkpath(pstFolder);
    ASSERT_TRUE(frame.GetFrameWindowError().isEmpty());
    frame.SetSourcePath(QStringLiteral("/nsf/archive.nsf"));
    frame.SetPstFolder(pstFolder);
    frame.SetPstFileName(QStringLiteral("ARCHIVE"));
    // The split size later sent for these arguments is 4294967296, which is 1 × 2^32 + 0.
    frame.SetPstSplitSize(0, 1);
    frame.SetJobLocation(QStringLiteral("location"));

    ASSERT_EQ(frame.CreatePstTarget(), 1);
    // CreatePstTarget names the engine log in the log folder after the file name, starting
    // ARCHIVE_, yet leaves the engine title empty.
    EXPECT_TRUE(frame.GetEngineLogPath().startsWith(ferry::logFolder().path + QStringLiteral("ARCHIVE_")));
    EXPECT_TRUE(frame.GetEngineTitle().isEmpty());
    // The same folder with a trailing slash is accepted too; the folder fields checked below show
    // how both forms are sent.
    frame.SetPstFolder(pstFolder + u'/');
    ASSERT_EQ(frame.CreatePstTarget(), 1);
    EXPECT_TRUE(boxes->shown().isEmpty());

    // A folder that does not exist makes CreatePstTarget return 0 and show one information box,
    // yet a target session remains until DeleteTargetSession.
    frame.SetPstFolder(pstFolder + QStringLiteral("/missing"));
    EXPECT_EQ(frame.CreatePstTarget(), 0);
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].text, kPstTargetFailedText);
    EXPECT_EQ(boxes->shown()[0].icon, ferry::MessageIcon::Information);
    EXPECT_NE(frame.GetTargetSession(), nullptr);
    frame.DeleteTargetSession();
    EXPECT_EQ(frame.GetTargetSession(), nullptr);

    // Each of the three calls started its own engine, which got command 1124 and was then closed.
    const QStringList titles = startedTitles();
    ASSERT_EQ(titles.size(), 3);
    EXPECT_EQ(eventsOf(titles[0]), (QStringList { "start", "1124", "close" }));
    EXPECT_EQ(eventsOf(titles[1]), (QStringList { "start", "1124", "close" }));
    EXPECT_EQ(eventsOf(titles[2]), (QStringList { "start", "1124", "close" }));
    // The first engine was closed before the second started.
    const std::vector<QJsonObject> events = recorded();
    // Events 0 to 2 belong to the first engine, so its close comes before the second engine's
    // start.
    EXPECT_EQ(events[2].value("event").toString(), "close");
    EXPECT_EQ(events[3].value("title").toString(), titles[1]);

    const std::vector<QJsonObject> sent = commands(events);
    // Both calls send pstFolder plus one slash: the folder given without a slash gains one, and
    // the one given with it is not doubled.
    EXPECT_EQ(sent[0].value("fields").toObject().value("pstFolder").toString(), pstFolder + u'/');
    EXPECT_EQ(sent[1].value("fields").toObject().value("pstFolder").toString(), pstFolder + u'/');
    // The file name gains .pst, the job location becomes targetMailbox, and sourceName is the base
    // name of /nsf/archive.nsf, that is archive.
    EXPECT_EQ(sent[0].value("fields").toObject().value("pstFileName").toString(), "ARCHIVE.pst");
    EXPECT_EQ(sent[0].value("fields").toObject().value("pstSplitSize").toString(), "4294967296");
    EXPECT_EQ(sent[0].value("fields").toObject().value("targetMailbox").toString(), "location");
    EXPECT_EQ(sent[0].value("fields").toObject().value("sourceName").toString(), "archive");
}

TEST_F(MainFrameCoreTest, SingleTargetMailboxRunReAddressesOneEngineUntilItsSessionIsDeleted)
{
    TestEngineControl control(recordPath);
    frame.SetSavingMode(3);
    frame.SetJobLocation(QStringLiteral("first mailbox"));
    // With 0 as the last argument the call starts an engine and sends 1124. With 1, below, the
    // same engine receives 1128 and no new engine starts.
    ASSERT_EQ(frame.OpenMailboxTarget(QStringLiteral("dc"), QStringLiteral("jdoe@corp"), QStringLiteral("pw"), 0), 1);
    const QString title = frame.GetEngineTitle();
    EXPECT_EQ(title, frame.GetTargetSession()->GetEngineClient().GetTitle());
    frame.SetJobLocation(QStringLiteral("second mailbox"));
    EXPECT_EQ(frame.OpenMailboxTarget(QStringLiteral("dc"), QStringLiteral("jdoe@corp"), QStringLiteral("pw"), 1), 1);

    // Pauses are counted here, so the checks below show that neither deleting the session nor the
    // refused call asks the sleeper to wait.
    const std::size_t pauses = sleeper.requested.size();
    frame.DeleteTargetSession();
    EXPECT_TRUE(frame.GetEngineTitle().isEmpty());
    // Nothing is left to re-address.
    EXPECT_EQ(frame.OpenMailboxTarget(QStringLiteral("dc"), QStringLiteral("jdoe@corp"), QStringLiteral("pw"), 1), 0);
    EXPECT_EQ(sleeper.requested.size(), pauses);

    EXPECT_EQ(startedTitles(), QStringList { title });
    // Only one engine ever started, and its close is the last event.
    EXPECT_EQ(eventsOf(title), (QStringList { "start", "1124", "1128", "close" }));
    const std::vector<QJsonObject> sent = commands(recorded());
    EXPECT_EQ(sent[0].value("fields").toObject().value("password").toString(), "pw");
    // The re-addressing command carries "3" rather than "pw" in its password field, along with the
    // new job location.
    EXPECT_EQ(sent[1].value("fields").toObject().value("password").toString(), "3");
    EXPECT_EQ(sent[1].value("fields").toObject().value("targetMailbox").toString(), "second mailbox");
}

TEST_F(MainFrameCoreTest, FailedMailboxLogonIsNotRememberedAndItsEngineIsNotWaitedFor)
{
    // With "1124" also given to TestEngineControl, the logon fails: OpenMailboxTarget returns 0,
    // no title is kept and no box is shown.
    TestEngineControl control(recordPath, QStringLiteral("1124"));
    EXPECT_EQ(frame.OpenMailboxTarget(QStringLiteral("dc"), QStringLiteral("u"), QStringLiteral("pw"), 0), 0);
    EXPECT_TRUE(frame.GetEngineTitle().isEmpty());
    EXPECT_TRUE(boxes->shown().isEmpty());
    // Deleting the session after the failed logon requests no pause from the sleeper.
    const std::size_t pauses = sleeper.requested.size();
    frame.DeleteTargetSession();
    EXPECT_EQ(sleeper.requested.size(), pauses);
}

TEST_F(MainFrameCoreTest, SaveFolderLogsLinksTheNotesSourceAndSavesIntoTheMappedFolder)
{
    TestEngineControl control(recordPath);
    ASSERT_EQ(frame.OpenMailboxTarget(QStringLiteral("dc"), QStringLiteral("u"), QStringLiteral("pw"), 0), 1);
    EXPECT_EQ(frame.SaveFolder(QStringLiteral("($Inbox)\\")), 1);
    EXPECT_EQ(frame.SaveFolder(QStringLiteral("Task\\")), 1);
    // After saving, m_notesSource points at the target session's own engine client, checked by
    // address.
    EXPECT_EQ(frame.notes().m_pEngineClient, &frame.GetTargetSession()->GetEngineClient());

    const std::vector<QJsonObject> sent = commands(recorded());
    // One 1124 from the logon plus one command for each saved folder.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].value("fields").toObject().value("folderPath").toString(), "Inbox\\");
    EXPECT_EQ(sent[2].value("fields").toObject().value("folderPath").toString(), "Task\\");
    EXPECT_EQ(sent[2].value("fields").toObject().value("folderKind").toInt(), 0);

    QFile log(ferry::systemTempFolder().path + QStringLiteral("log.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Each SaveFolder call appends the same line, ending in the bytes \r\r\n, to log.txt in the
    // system temp folder.
    EXPECT_EQ(log.readAll(), QByteArray("CMainFrame::SaveFolder\r\r\nCMainFrame::SaveFolder\r\r\n"));
}

TEST_F(MainFrameCoreTest, StopReachesTheTargetSessionAndIsClearedAgain)
{
    TestEngineControl control(recordPath);
    ASSERT_EQ(frame.OpenMailboxTarget(QStringLiteral("dc"), QStringLiteral("u"), QStringLiteral("pw"), 0), 1);
    // A single RequestStop reaches both the poll of m_notesSource and the target session's
    // m_bStopRequested, and a single ClearStop resets both.
    frame.RequestStop();
    EXPECT_TRUE(frame.notes().Stop().Poll());
    EXPECT_EQ(frame.GetTargetSession()->m_bStopRequested.load(), 1);
    frame.ClearStop();
    EXPECT_FALSE(frame.notes().Stop().Poll());
    EXPECT_EQ(frame.GetTargetSession()->m_bStopRequested.load(), 0);
}

TEST_F(MainFrameCoreTest, RepliesNameTheLogAndAreAllAnswered)
{
    auto reply = shared::emptyRecord<shared::LogPathReply>();
    ASSERT_TRUE(reply.logPath.assign(QStringLiteral("/logs/a_01_02_2024_10_11_12.txt")));
    // Command 1131 carrying a whole LogPathReply record sets the engine log path to the path held
    // in the record.
    EXPECT_EQ(frame.OnCopyData(1131, shared::recordBytes(reply)), 1);
    EXPECT_EQ(frame.GetEngineLogPath(), "/logs/a_01_02_2024_10_11_12.txt");
    // 1129 and 1130 with no data, and 1131 with only five bytes, still return 1. The short record
    // leaves the log path as it was.
    EXPECT_EQ(frame.OnCopyData(1129, QByteArray()), 1);
    EXPECT_EQ(frame.OnCopyData(1130, QByteArray()), 1);
    EXPECT_EQ(frame.OnCopyData(1131, QByteArray("short")), 1);  // not a reply record: ignored
    EXPECT_EQ(frame.GetEngineLogPath(), "/logs/a_01_02_2024_10_11_12.txt");
}

TEST_F(MainFrameCoreTest, PreviewBeforeAnySavingRunShowsTheItemWithoutAMainFrameLink)
{
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/preview.nsf");
    NOTEID id = 0;
    {
        notesrt::DatabaseBuilder builder(dbPath);
        richtext::Document body;
        body.blocks.append(richtext::Paragraph { { richtext::TextRun { QStringLiteral("Body text"), {} } } });
        notesrt::DocumentSpec mail;
        mail.items = { notesrt::ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("Hi")),
                       notesrt::ItemSpec::text(QStringLiteral("SendTo"), QStringLiteral("bob@example.com")),
                       notesrt::ItemSpec::richText(QStringLiteral("Body"), body) };
        id = builder.addDocument(mail);
        builder.addViewFolder(QStringLiteral("($Inbox)"), true, { notesrt::EntrySpec::document(id) });
        builder.finish();
    }
    // The order here is InitNotes, then SetSourcePath, then GetFolderList, and only then the
    // preview.
    ASSERT_EQ(frame.notes().InitNotes(), 1);
    frame.SetSourcePath(dbPath);
    QStringList folders;
    ASSERT_EQ(frame.GetFolderList(folders, 1), 1);

    int code = -1, isHtml = -1;
    QStringList names, sizes;
    // The preview is a kind line, then each text item as name:value, with SendTo ending in a
    // semicolon, then the rich-text body. Every line ends in \r\n.
    EXPECT_EQ(frame.ShowItemPreview(id, &code, &isHtml, &names, &sizes, QString()),
              QStringLiteral("Email Item \r\nSubject:Hi\r\nSendTo:bob@example.com;\r\nBody text\r\n"));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(isHtml, 0);
}

namespace {

// Decodes the UTF-16LE file 11comtextjj.txt of a save command; a save without that file gives an
// empty string.
QString RecordText(const QJsonObject &saveItem)
{
    return ferry::fromUtf16Le(fileBytes(saveItem, QStringLiteral("11comtextjj.txt")).value_or(QByteArray()));
}

// Sorted, so the comparison does not depend on the order in which the command lists its files.
QStringList FileNames(const QJsonObject &saveItem)
{
    QStringList names;
    for (const QJsonValue &file : saveItem.value("files").toArray())
        names << file.toObject().value("name").toString();
    names.sort();
    return names;
}

} // namespace

TEST_F(MainFrameCoreTest, AWholeSourceFileIsSavedFolderByFolderIntoThePstEngine)
{
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/whole.nsf");
    // SaveWholeRunTwice saves this file twice. Each pass starts its own engine, as the two titles
    // below show.
    ferrytest::BuildWholeRunDatabase(dbPath);

    TestEngineControl control(recordPath);
    const QString pstFolder = ferrytest::sandboxFolder() + QStringLiteral("/whole-pst");
    QDir().mkpath(pstFolder);
    ASSERT_NO_FATAL_FAILURE(ferrytest::SaveWholeRunTwice(frame, frame.notes(), dbPath, pstFolder, QStringLiteral("whole")));
    EXPECT_TRUE(boxes->shown().isEmpty());

    const QStringList titles = startedTitles();
    ASSERT_EQ(titles.size(), 2);
    // Each pass sends start and 1124, then a 1125 and 1126 pair for each of six folders, then
    // close.
    const QStringList oneFile = { "start", "1124", "1125", "1126", "1125", "1126", "1125", "1126",
                                  "1125", "1126", "1125", "1126", "1125", "1126", "close" };
    EXPECT_EQ(eventsOf(titles[0]), oneFile);
    EXPECT_EQ(eventsOf(titles[1]), oneFile);

    std::vector<QJsonObject> saves;
    QStringList createdFolders;
    for (const QJsonObject &command : commands(recorded())) {
        // Only the second pass is inspected; its commands are recorded under its own title.
        if (command.value("title").toString() != titles[1])
            continue;
        if (command.value("command").toInt() == 1125)
            createdFolders << command.value("fields").toObject().value("folderPath").toString()
                                  + QStringLiteral(" %1").arg(command.value("fields").toObject().value("folderKind").toInt());
        if (command.value("command").toInt() == 1126)
            saves.push_back(command);
    }
    EXPECT_EQ(createdFolders, (QStringList { "Inbox\\ 0", "Calendar\\ 4", "Contacts\\ 3", "Task\\ 0", "Journal\\ 6",
                                             "Groups\\ 3" }));
    ASSERT_EQ(saves.size(), 6u);
    const QStringList keywords = { "EMAIL", "CALENDER", "CONTACT", "TASK", "JOURNAL", "DIST_LIST" };
    for (std::size_t i = 0; i < saves.size(); ++i) {
        SCOPED_TRACE(keywords[int(i)].toStdString());
        const QString record = RecordText(saves[i]);
        EXPECT_TRUE(record.startsWith(keywords[int(i)] + QStringLiteral("\r\n")));
        EXPECT_TRUE(record.endsWith(QStringLiteral("\r\n")));
        EXPECT_EQ(saves[i].value("fields").toObject().value("noDuplicates").toInt(), 1);
    }

    // The mail: its attachments are detached under safe names beside the record;
    // the list keeps the names the user sees.
    const QJsonObject &mail = saves[0];
    // Line index 9 of the mail record holds the body text Hello.
    EXPECT_EQ(RecordText(mail).split(QStringLiteral("\r\n")).value(9), "Hello");
    // An attachment named like the record file is stored as 11comtextjj (2).txt, so the record
    // file keeps its name. The bytes inject show which file is which.
    EXPECT_EQ(FileNames(mail), (QStringList { "11comtextjj (2).txt", "11comtextjj.txt", "Attchment.txt", "_.._evil.sh", "report.txt" }));
    // Attchment.txt lists, one line each in UTF-16LE, the stored name, a tab and the name the
    // attachment came with.
    EXPECT_EQ(fileBytes(mail, QStringLiteral("Attchment.txt")),
              ferry::toUtf16Le(u"report.txt\treport.txt\r\n_.._evil.sh\t../../evil.sh\r\n"
                               u"11comtextjj (2).txt\t11comtextjj.txt\r\n"));
    EXPECT_EQ(fileBytes(mail, QStringLiteral("_.._evil.sh")), QByteArray("evil"));
    EXPECT_EQ(fileBytes(mail, QStringLiteral("11comtextjj (2).txt")), QByteArray("inject"));
    EXPECT_TRUE(RecordText(saves[2]).contains(QStringLiteral("Ann")));
    EXPECT_TRUE(RecordText(saves[5]).contains(QStringLiteral("a@x.org")));
    // The journal record ends with its categories item.
    EXPECT_TRUE(RecordText(saves[4]).endsWith(QStringLiteral("<ITEM>Categories : Diary</ITEM>\r\n")));
    // Kinds with item lines come with their header file.
    for (std::size_t i : { 2u, 3u, 4u })
        EXPECT_TRUE(fileBytes(saves[i], QStringLiteral("aasesedd.eml")).has_value()) << keywords[int(i)].toStdString();

    // Nothing is left in the work folder, and nothing was written outside it.
    const QString workFolder = mail.value("fields").toObject().value("workFolder").toString();
    // The filter also lists hidden and system entries, so no leftover file slips past the check.
    EXPECT_EQ(QDir(workFolder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    // The attachment name with parent-folder steps was not written relative to the work folder.
    EXPECT_FALSE(QFile::exists(QDir(workFolder).absoluteFilePath(QStringLiteral("../../evil.sh"))));
}

TEST(MainFrameCoreStop, RequestAndClearFromManyThreadsReachTheNotesLoops)
{
    FrameProbe frame;
    // Starts count threads that wait on the latch until all have arrived, then run call. All are
    // joined before the helper returns.
    const auto onThreads = [](int count, const std::function<void()> &call) {
        std::latch start(count);
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i)
            threads.emplace_back([&] {
                start.arrive_and_wait();
                call();
            });
        for (std::thread &thread : threads)
            thread.join();
    };
    // Eight concurrent requests leave the poll set and eight clears leave it clear, since every
    // call writes the same value.
    onThreads(8, [&] { frame.RequestStop(); });
    EXPECT_TRUE(frame.notes().Stop().Poll());
    onThreads(8, [&] { frame.ClearStop(); });
    EXPECT_FALSE(frame.notes().Stop().Poll());

    // A worker polling as the Notes loops do sees a request made on another thread.
    std::latch polling(1);
    // The latch makes sure the worker is running before the request is made. If the request never
    // reached the poll, the join below would not return.
    std::thread worker([&] {
        polling.count_down();
        while (!frame.notes().Stop().Poll())
            std::this_thread::yield();
    });
    polling.wait();
    std::thread([&] { frame.RequestStop(); }).join();
    worker.join();
    EXPECT_TRUE(frame.notes().Stop().Poll());
}
