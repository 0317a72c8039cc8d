// A small database through the save loop into the test engine: every command and
// every file the engine received.

#include "engine_recording.h"
#include "engine_test_frame.h"
#include "export/engine_client.h"
#include "export/folder_saver.h"
#include "export/target_session.h"
#include "export_test_util.h"
#include "notes_test_frame.h"
#include "notes/notes_source.h"
#include "notes/notes_strings.h"
#include "nsf_sql.h"
#include "planted_fifo_watch.h"
#include "platform/folders/user_folders.h"
#include "platform/notes/database_builder.h"
#include "platform/notes/fault_injection.h"
#include "platform/notes/notes_c_api.h"
#include "platform/richtext/codec.h"
#include "platform/text/utf16_file.h"
#include "scoped_time_zone.h"
#include "test_env.h"

#include <QDir>
#include <QJsonArray>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace ferrytest::engine;

namespace {

using exporttest::TextItem;

// Scans the command's "files" array for the first entry whose name matches exactly and returns its
// base64-decoded bytes. When no entry matches it returns the marker "<missing>" rather than an
// empty array, so a real empty file stays distinguishable; later checks compare against that
// marker.
QByteArray FileOf(const QJsonObject &command, const QString &name)
{
    for (const QJsonValue &file : command.value("files").toArray())
        if (file.toObject().value("name").toString() == name)
            return QByteArray::fromBase64(file.toObject().value("base64").toString().toLatin1());
    return QByteArray("<missing>");
}

// Collects the name of every file of a command, keeping duplicates. The list is sorted so that
// checks do not depend on the order in which the engine recorded the files.
QStringList NamesOf(const QJsonObject &command)
{
    QStringList names;
    for (const QJsonValue &file : command.value("files").toArray())
        names << file.toObject().value("name").toString();
    // QStringList::sort is case-sensitive by default, which is why the expected lists put
    // "11comtextjj.txt" before "Attchment.txt" and "TextFile1 (2).txt" before "_escape.txt":
    // digits sort before upper case, and upper case sorts before '_' and lower case.
    names.sort();
    return names;
}

// The save-item commands the test engine recorded, in order.
std::vector<QJsonObject> SaveCommands(const QString &recordPath)
{
    std::vector<QJsonObject> saves;
    // readRecording yields every recorded event in order. Only those whose "command" value is 1126
    // are kept; other commands, such as folder creation, are dropped.
    for (const QJsonObject &event : readRecording(recordPath))
        if (event.value("command").toInt() == 1126)
            saves.push_back(event);
    return saves;
}

// Lines of the item record of each save-item command, in order.
std::vector<QStringList> SavedRecords(const QString &recordPath)
{
    std::vector<QStringList> records;
    for (const QJsonObject &event : SaveCommands(recordPath))
        records.push_back(ferry::fromUtf16Le(FileOf(event, QStringLiteral("11comtextjj.txt"))).split(QStringLiteral("\r\n")));
    return records;
}

QStringList SavedSubjects(const QString &recordPath)
{
    QStringList subjects;
    for (const QStringList &record : SavedRecords(recordPath))
        subjects << record.value(9);
    return subjects;
}

// An engine started through the real client and a Notes source over the
// database, linked as the main frame links them before a folder is saved.
struct SavingRun {
    // Must be declared before client, because members are built in declaration order and client is
    // constructed from a reference to engineFrame.
    TestFrame engineFrame;
    CEngineClient client{engineFrame};
    // The Notes side. Start points its m_pEngineClient at client, so the source sends its items
    // through this engine.
    CNotesSource source;
    // The main frame the source reports to. Tests set its switches (saveContacts, starts, ends)
    // before Start and read its migrationLog afterwards.
    exporttest::NotesFrame frame;

    // True when the engine runs and the database is open.
    bool Start(const QString &dbPath, IProgressBar *itemBar, IProgressBar *stepBar)
    {
        // The program folder must be set before StartEngine so that the engine is started from the
        // test engine's folder.
        client.SetProgramFolder(testEngineFolder());
        // Back link from the frame to the client, set before the engine starts.
        engineFrame.client = &client;
        // Both StartEngine and InitNotes signal success with 1. The || short-circuits, so Notes is
        // initialised only once the engine is running.
        if (client.StartEngine(QString(), QString(), 0, QStringLiteral("u"), QStringLiteral("s"), QString(),
                               QStringLiteral("job"), 0, 0) != 1 || source.InitNotes() != 1)
            return false;
        // The path must be on the frame before the frame is handed to the source.
        frame.path = dbPath;
        source.SetMainFrame(&frame);
        source.SetSaveProgress(itemBar, stepBar);
        // Mode 1 is the default here; SaveInbox and several tests set another mode after Start
        // returns.
        source.SetSavingMode(1);
        source.m_pEngineClient = &client;
        QStringList folders;
        // The folder list is discarded. Only the open result counts, and later SaveFolderItems
        // calls name their folders directly.
        return source.OpenNsfAndListFolders(dbPath, QString(), folders, 1, 0) == 1;
    }
    void End()
    {
        // The engine is closed before Notes. End runs whatever SaveFolderItems returned, so both
        // sides are shut for every run that started.
        client.CloseEngine();
        source.CloseNotes();
    }
    // Starts, saves the folder "($Inbox)" in the saving mode and ends, with the
    // test engine's control in place.
    void SaveInbox(const QString &dbPath, int mode)
    {
        // ASSERT_TRUE in a void member only returns from this member, so End is not reached when
        // Start fails. Callers wrap SaveInbox in ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(Start(dbPath, nullptr, nullptr)) << source.GetErrorText().toStdString();
        // Set after Start because Start itself sets mode 1.
        source.SetSavingMode(mode);
        EXPECT_EQ(source.SaveFolderItems(QStringLiteral("($Inbox)\\")), 1);
        End();
    }
};

} // namespace

TEST(SaveLoop, SmallDatabaseReachesTheTestEngine)
{
    // Every test keeps its recording and database under the sandbox folder, each under its own
    // file names.
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/save-loop.jsonl");
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/save-loop.nsf");
    // Declared before the run, so it exists before the engine starts and, as locals are destroyed
    // in reverse order, is destroyed only after the run.
    TestEngineControl control(recordPath, QStringLiteral("1126:3"));  // the engine refuses the third item
    {
        // The builder lives in its own block, so it is finished and destroyed before the source
        // opens the database.
        notesrt::DatabaseBuilder builder(dbPath);
        notesrt::DocumentSpec mail;
        mail.items = {TextItem("Subject", QStringLiteral("Hello")), TextItem("From", QStringLiteral("CN=Ann Lee/O=Acme")),
                      TextItem("SendTo", QStringLiteral("bob@example.com"))};
        // Two attachments. The second name climbs out of its folder with "../". The checks below
        // expect it saved as "_escape.txt" and the first renamed "TextFile1 (2).txt", with the
        // list file mapping each saved name back to the stored one.
        mail.attachments = {{QByteArray("TextFile1.txt"), QByteArray("attached")},
                            {QByteArray("../escape.txt"), QByteArray("x")}};
        notesrt::DocumentSpec task;
        task.items = {TextItem("Subject", QStringLiteral("Do")), TextItem("DueDate", QStringLiteral("x")),
                      TextItem("Chair", QStringLiteral("Ann"))};
        notesrt::DocumentSpec contact;
        contact.items = {TextItem("FirstName", QStringLiteral("Ann")), TextItem("LastName", QStringLiteral("Lee"))};
        notesrt::DocumentSpec journal;
        journal.items = {TextItem("Subject", QStringLiteral("Day")), TextItem("DiaryDate", QStringLiteral("x"))};
        // The folder lists the notes in this order, so mail, task, contact and journal are items 1
        // to 4 of the loop.
        const NOTEID a = builder.addDocument(mail), b = builder.addDocument(task), c = builder.addDocument(contact),
                     d = builder.addDocument(journal);
        builder.addViewFolder(QStringLiteral("($Inbox)"), true,
                              {notesrt::EntrySpec::document(a), notesrt::EntrySpec::document(b),
                               notesrt::EntrySpec::document(c), notesrt::EntrySpec::document(d)});
        builder.finish();
    }

    SavingRun run;
    // Contacts are switched off. The contact still takes a progress step but sends no save command
    // and, per the counts below, enters no count.
    run.frame.saveContacts = 0;
    exporttest::NotedBar itemBar, stepBar;
    ASSERT_TRUE(run.Start(dbPath, &itemBar, &stepBar)) << run.source.GetErrorText().toStdString();
    EXPECT_EQ(run.source.SaveFolderItems(QStringLiteral("($Inbox)\\")), 1);
    run.End();
    const CNotesSource &source = run.source;

    // Every entry gets a bar text, including the contact that is not sent: "Saving Item n of 4
    // ...".
    EXPECT_EQ(itemBar.texts, (QStringList{QStringLiteral("Saving Item 1 of 4 ..."), QStringLiteral("Saving Item 2 of 4 ..."),
                                          QStringLiteral("Saving Item 3 of 4 ..."), QStringLiteral("Saving Item 4 of 4 ...")}));
    // Positions are n*100/4, which gives 25, 50, 75 and 100 for items 1 to 4.
    EXPECT_EQ(itemBar.positions, (QList<int>{25, 50, 75, 100}));
    // Mail and task saved; the contact's switch is off; the journal refused by the engine.
    EXPECT_EQ(source.m_nItemsSaved, 2);
    EXPECT_EQ(source.m_nItemsNotSaved, 1);
    EXPECT_EQ(source.m_nItemsFailed, 0);

    const std::vector<QJsonObject> saves = SaveCommands(recordPath);
    // Three commands: mail, task and the journal the engine refused. The contact has none.
    ASSERT_EQ(saves.size(), 3u);

    const QJsonObject &mail = saves[0];
    // The mail's item files, sorted as NamesOf does: record, attachment list, and both attachments
    // under their saved names.
    EXPECT_EQ(NamesOf(mail), (QStringList{QStringLiteral("11comtextjj.txt"), QStringLiteral("Attchment.txt"),
                                          QStringLiteral("TextFile1 (2).txt"), QStringLiteral("_escape.txt")}));
    // The list file is UTF-16LE with one line per attachment: the saved name, a tab, the name as
    // stored, then CRLF.
    EXPECT_EQ(FileOf(mail, QStringLiteral("Attchment.txt")),
              exporttest::Utf16Le(QStringLiteral("TextFile1 (2).txt\tTextFile1.txt\r\n_escape.txt\t../escape.txt\r\n")));
    // The attachment's bytes arrive unchanged under the name it was given to avoid the clash.
    EXPECT_EQ(FileOf(mail, QStringLiteral("TextFile1 (2).txt")), QByteArray("attached"));
    // Decodes the record directly. The UTF-16 code unit count is the byte size divided by 2.
    const QString mailRecord = QString::fromUtf16(reinterpret_cast<const char16_t *>(FileOf(mail, QStringLiteral("11comtextjj.txt")).constData()),
                                                  FileOf(mail, QStringLiteral("11comtextjj.txt")).size() / 2);
    const QStringList lines = mailRecord.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines.at(0), QStringLiteral("EMAIL"));
    EXPECT_EQ(lines.at(1), QStringLiteral("; ;"));
    EXPECT_EQ(lines.at(3), QStringLiteral("01/01/2020 09:00:00 AM"));  // the creation date
    EXPECT_EQ(lines.at(5), QStringLiteral("Ann Lee"));
    EXPECT_EQ(lines.at(9), QStringLiteral("Hello"));

    const QJsonObject &task = saves[1];
    // A task's command carries its record and an "aasesedd.eml" file; the task has no attachment
    // list.
    EXPECT_EQ(NamesOf(task), (QStringList{QStringLiteral("11comtextjj.txt"), QStringLiteral("aasesedd.eml")}));
    // The task's "Chair" item ends the record as an Owner line.
    EXPECT_TRUE(FileOf(task, QStringLiteral("11comtextjj.txt")).endsWith(exporttest::Utf16Le(QStringLiteral("<ITEM>Owner : Ann</ITEM>\r\n"))));
    EXPECT_TRUE(FileOf(task, QStringLiteral("aasesedd.eml")).startsWith("Date: "));
    // The third save, the journal, names as its attachment list the fixed file "Attchment.txt" in
    // the same work folder the mail used.
    EXPECT_EQ(saves[2].value("fields").toObject().value("attachmentList").toString(),
              saves[0].value("fields").toObject().value("workFolder").toString() + QStringLiteral("Attchment.txt"));

    // After the run the work folder holds no item file.
    EXPECT_EQ(QDir(saves[0].value("fields").toObject().value("workFolder").toString()).entryList(QDir::Files),
              QStringList());
}

namespace {

// An item bar that asks the source to stop when it is told about one item.
class StoppingBar : public exporttest::NotedBar
{
public:
    // Holds a reference to the source. The bar is created after the run and destroyed before it,
    // so the reference never outlives the source.
    StoppingBar(CNotesSource &source, QString stopAt) : m_source(source), m_stopAt(std::move(stopAt)) {}
    void SetText(const QString &text) override
    {
        // The text is recorded before the stop is requested, so the stopping text itself still
        // appears in texts.
        NotedBar::SetText(text);
        // Only an exact match stops the loop. The request is made from inside the progress
        // callback, while item 2 is being saved.
        if (text == m_stopAt)
            m_source.RequestStop();
    }

private:
    CNotesSource &m_source;
    QString m_stopAt;
};

} // namespace

TEST(SaveLoop, AStopMidFolderLetsTheItemInProgressFinishAndSendsNoMore)
{
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/stop-loop.jsonl");
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/stop-loop.nsf");
    {
        notesrt::DatabaseBuilder builder(dbPath);
        QList<notesrt::EntrySpec> entries;
        // Four mails, "Mail 1" to "Mail 4", listed in that order.
        for (int i = 1; i <= 4; ++i)
            entries << notesrt::EntrySpec::document(builder.addDocument(
                exporttest::Doc({TextItem("Subject", QStringLiteral("Mail %1").arg(i))})));
        builder.addViewFolder(QStringLiteral("($Inbox)"), true, entries);
        builder.finish();
    }
    TestEngineControl control(recordPath);
    SavingRun run;
    // The stop arrives as the loop announces item 2 of 4.
    StoppingBar itemBar(run.source, QStringLiteral("Saving Item 2 of 4 ..."));
    exporttest::NotedBar stepBar;
    ASSERT_TRUE(run.Start(dbPath, &itemBar, &stepBar)) << run.source.GetErrorText().toStdString();
    // A folder stopped partway still reports 1.
    EXPECT_EQ(run.source.SaveFolderItems(QStringLiteral("($Inbox)\\")), 1);
    run.End();
    const CNotesSource &source = run.source;

    // No third text appears, so no item after the one in progress was started.
    EXPECT_EQ(itemBar.texts, (QStringList{QStringLiteral("Saving Item 1 of 4 ..."), QStringLiteral("Saving Item 2 of 4 ...")}));
    // Two saved: item 1 and item 2, the item in progress when the stop came, which was allowed to
    // finish.
    EXPECT_EQ(source.m_nItemsSaved, 2);
    QString workFolder;
    // Keeps the work folder of the last save command. If no command was recorded it stays empty.
    for (const QJsonObject &event : SaveCommands(recordPath))
        workFolder = event.value("fields").toObject().value("workFolder").toString();
    EXPECT_EQ(SavedSubjects(recordPath), (QStringList{QStringLiteral("Mail 1"), QStringLiteral("Mail 2")}));
    // The item in progress was cleaned up as well.
    EXPECT_EQ(QDir(workFolder).entryList(QDir::Files), QStringList());
}

// Notes keeps contacts, calendar entries and tasks in two folders each; a source
// file gives the target only the first of them that holds documents. A calendar
// entry without a start is not written.
TEST(SaveLoop, OneFolderOfEachKindPerSourceFileAndNoCalendarEntryWithoutAStart)
{
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/kinds-loop.jsonl");
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/kinds-loop.nsf");
    // 1 June 2021 at 09:00, used as the start of every calendar entry that has one.
    const LNDatetime day = LNDatetime::fromParts(QDate(2021, 6, 1), QTime(9, 0));
    // Each folder's documents are added to the database, and SaveFolderItems is called on the
    // folders in this array's order.
    const struct {
        const char *folder;
        QList<notesrt::DocumentSpec> documents;
    } folders[] = {
        {"($Calendar)",
         {exporttest::Doc({TextItem("Subject", QStringLiteral("Meeting 1")), notesrt::ItemSpec::datetimes(QStringLiteral("STARTDATETIME"), {day}),
                           TextItem("Location", QStringLiteral("Room"))}),
          exporttest::Doc({TextItem("Subject", QStringLiteral("No start")), TextItem("Location", QStringLiteral("Room"))}),
          exporttest::Doc({TextItem("Subject", QStringLiteral("Time only")), notesrt::ItemSpec::datetimes(QStringLiteral("StartTime"), {day}),
                           TextItem("Location", QStringLiteral("Room"))})}},
        {"($Meetings)",
         {exporttest::Doc({TextItem("Subject", QStringLiteral("Meeting 2")), notesrt::ItemSpec::datetimes(QStringLiteral("STARTDATETIME"), {day}),
                           TextItem("Location", QStringLiteral("Room"))})}},
        {"(My Contacts)", {}},  // empty: the next contact folder still counts as the first
        {"($Contacts)", {exporttest::Doc({TextItem("Subject", QStringLiteral("Contact 1")), TextItem("FirstName", QStringLiteral("Ann"))})}},
        {"(My Contacts)2", {exporttest::Doc({TextItem("Subject", QStringLiteral("Contact 2")), TextItem("FirstName", QStringLiteral("Bo"))})}},
        {"(To Do)", {exporttest::Doc({TextItem("Subject", QStringLiteral("Task 1")), TextItem("DueDate", QStringLiteral("x"))})}},
        {"Task", {exporttest::Doc({TextItem("Subject", QStringLiteral("Task 2")), TextItem("DueDate", QStringLiteral("x"))})}},
    };
    {
        notesrt::DatabaseBuilder builder(dbPath);
        for (const auto &folder : folders) {
            QList<notesrt::EntrySpec> entries;
            for (const notesrt::DocumentSpec &document : folder.documents)
                entries << notesrt::EntrySpec::document(builder.addDocument(document));
            builder.addViewFolder(QString::fromLatin1(folder.folder), true, entries);
        }
        builder.finish();
    }
    // The kind lists use the same trailing backslash as the names passed to SaveFolderItems.
    const QStringList contacts{QStringLiteral("(My Contacts)\\"), QStringLiteral("($Contacts)\\"),
                               QStringLiteral("(My Contacts)2\\")};
    const QStringList calendar{QStringLiteral("($Calendar)\\"), QStringLiteral("($Meetings)\\")};
    const QStringList tasks{QStringLiteral("(To Do)\\"), QStringLiteral("Task\\")};

    TestEngineControl control(recordPath);
    SavingRun run;
    ASSERT_TRUE(run.Start(dbPath, nullptr, nullptr)) << run.source.GetErrorText().toStdString();
    // Takes pointers to the three local lists. They outlive every call up to End.
    run.source.SetFolderKindLists(&contacts, &calendar, &tasks);
    // Opens a source file, so that no folder of any kind has yet been taken for it.
    run.source.StartSourceFile();
    for (const auto &folder : folders)
        EXPECT_EQ(run.source.SaveFolderItems(QString::fromLatin1(folder.folder) + u'\\'), 1) << folder.folder;
    // The next source file saves its folders of these kinds again.
    run.source.StartSourceFile();
    // After the second StartSourceFile, "($Meetings)" is the first calendar folder of the new
    // file, so "Meeting 2" is sent.
    EXPECT_EQ(run.source.SaveFolderItems(QStringLiteral("($Meetings)\\")), 1);
    run.End();

    // From "($Calendar)" only "Meeting 1" arrives: neither the entry with no start nor the one
    // with only "StartTime" is sent.
    EXPECT_EQ(SavedSubjects(recordPath), (QStringList{QStringLiteral("Meeting 1"), QStringLiteral("Contact 1"),
                                                      QStringLiteral("Task 1"), QStringLiteral("Meeting 2")}));
    EXPECT_EQ(run.source.m_nItemsSaved, 4);
    // The unwritten calendar entries and the passed-over folders count as failures neither, so
    // m_nItemsFailed stays 0.
    EXPECT_EQ(run.source.m_nItemsFailed, 0);
}

// A mail without sent date and without "OriginalModTime" is dated by its
// creation; one whose creation date cannot be read has no date at all, not the
// date of the mail before it.
TEST(SaveLoop, AMailWithoutCreationDateDoesNotTakeThePreviousOne)
{
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/created-loop.jsonl");
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/created-loop.nsf");
    // Kept outside the builder block so its note id can select the injected failure after the
    // database is open.
    NOTEID second = 0;
    {
        notesrt::DatabaseBuilder builder(dbPath);
        const NOTEID first = builder.addDocument(exporttest::Doc({TextItem("Subject", QStringLiteral("Mail 1"))}));
        second = builder.addDocument(exporttest::Doc({TextItem("Subject", QStringLiteral("Mail 2"))}));
        builder.addViewFolder(QStringLiteral("($Inbox)"), true,
                              {notesrt::EntrySpec::document(first), notesrt::EntrySpec::document(second)});
        builder.finish();
    }
    TestEngineControl control(recordPath);
    SavingRun run;
    ASSERT_TRUE(run.Start(dbPath, nullptr, nullptr)) << run.source.GetErrorText().toStdString();
    // Injected after Start, so opening is not affected. The note id argument limits the read
    // failure of the creation date to the second mail.
    notesrt::faults::inject(QStringLiteral("LNNote::GetCreated"), LNERR_READ_FAILED, QString(), second);
    EXPECT_EQ(run.source.SaveFolderItems(QStringLiteral("($Inbox)\\")), 1);
    // Cleared before End so that no injected failure carries into later tests.
    notesrt::faults::clear();
    run.End();

    const std::vector<QStringList> records = SavedRecords(recordPath);
    ASSERT_EQ(records.size(), 2u);
    // The first mail, which has neither a sent date nor "OriginalModTime", is dated by its
    // creation.
    EXPECT_EQ(records[0].value(3), QStringLiteral("01/01/2020 09:00:00 AM"));
    // An empty date line, not the first mail's date left over from the item before.
    EXPECT_EQ(records[1].value(3), QString());
}

// The MIME message of a mail goes to the engine and not beyond its item: the
// engine imports any "EmlFile.Eml" it finds, so none may stay after the last
// document of a folder.
TEST(SaveLoop, AMimeMailLeavesNoMessageBehind)
{
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/mime-loop.jsonl");
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/mime-loop.nsf");
    {
        notesrt::DatabaseBuilder builder(dbPath);
        notesrt::DocumentSpec mime = exporttest::Doc({TextItem("Subject", QStringLiteral("MIME"))});
        // A minimal single-part MIME message whose body text the checks below search for.
        mime.mimeStream = QByteArray("MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nHello MIME\r\n");
        builder.addViewFolder(QStringLiteral("($Inbox)"), true, {notesrt::EntrySpec::document(builder.addDocument(mime))});
        builder.finish();
    }
    TestEngineControl control(recordPath);
    SavingRun run;
    // Mode 2. ASSERT_NO_FATAL_FAILURE stops here when the helper's own ASSERT failed.
    ASSERT_NO_FATAL_FAILURE(run.SaveInbox(dbPath, 2));

    QString workFolder;
    for (const QJsonObject &event : SaveCommands(recordPath)) {
        workFolder = event.value("fields").toObject().value("workFolder").toString();
        // Each save command carries the message as "EmlFile.Eml", and it holds the body text.
        EXPECT_TRUE(FileOf(event, QStringLiteral("EmlFile.Eml")).contains("Hello MIME"));
    }
    // Without a save command workFolder would be empty, and QDir("") is the current directory;
    // this check stops that case first.
    ASSERT_FALSE(workFolder.isEmpty());
    EXPECT_EQ(QDir(workFolder).entryList(QDir::Files), QStringList());
}

// After each document exactly the files written for it are removed: its body
// files, its record and header and its attachments. A file that none of its
// steps wrote stays, whatever its name.
TEST(SaveLoop, EachDocumentRemovesTheFilesWrittenForItAndNoOthers)
{
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/written-loop.jsonl");
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/written-loop.nsf");
    {
        notesrt::DatabaseBuilder builder(dbPath);
        richtext::Document body;
        // One left-aligned paragraph "Hello" as the rich-text body, so mode 3 writes RTF body
        // files for it.
        body.blocks.append(richtext::Paragraph{{richtext::TextRun{QStringLiteral("Hello"), {}}}, richtext::Alignment::Left});
        notesrt::DocumentSpec mail = exporttest::Doc({TextItem("Subject", QStringLiteral("Rich")),
                                                      notesrt::ItemSpec::richText(QStringLiteral("Body"), body)});
        mail.attachments = {{QByteArray("report.pdf"), QByteArray("pdf")}};
        notesrt::DocumentSpec task;
        task.items = {TextItem("Subject", QStringLiteral("Do")), TextItem("DueDate", QStringLiteral("x")),
                      TextItem("Chair", QStringLiteral("Ann"))};
        builder.addViewFolder(QStringLiteral("($Inbox)"), true,
                              {notesrt::EntrySpec::document(builder.addDocument(mail)),
                               notesrt::EntrySpec::document(builder.addDocument(task))});
        builder.finish();
    }
    TestEngineControl control(recordPath);
    SavingRun run;
    ASSERT_TRUE(run.Start(dbPath, nullptr, nullptr)) << run.source.GetErrorText().toStdString();
    // Mode 3, set after Start has set mode 1.
    run.source.SetSavingMode(3);
    // The path ends in a separator, so file names are appended directly.
    const QString work = ferry::workFolder().path;
    // Files planted before the loop under names like those the steps write: "ch1110.rtf" and
    // "notes.txt". They were written by no step, so they must survive.
    for (const char *name : {"ch1110.rtf", "notes.txt"}) {
        QFile file(work + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(run.source.SaveFolderItems(QStringLiteral("($Inbox)\\")), 1);
    run.End();

    const std::vector<QJsonObject> saves = SaveCommands(recordPath);
    ASSERT_EQ(saves.size(), 2u);
    QStringList mailFiles = NamesOf(saves[0]);
    // The saved name of "report.pdf" is not fixed here, so it is left out of the comparison.
    mailFiles.removeIf([](const QString &name) { return name.contains(QStringLiteral("report")); });
    // The mail's own RTF and text files arrive beside the two planted files, which are sent along
    // with it.
    EXPECT_EQ(mailFiles, (QStringList{"11comtextjj.txt", "Attchment.txt", "TextFile1.txt", "ch111.rtf", "ch1110.rtf",
                                      "ch2111.rtf", "notes.txt"}));
    // The task still sees both planted files, so the cleanup after the mail removed only what the
    // mail's steps wrote.
    EXPECT_EQ(NamesOf(saves[1]), (QStringList{"11comtextjj.txt", "aasesedd.eml", "ch1110.rtf", "notes.txt"}));
    // After the loop only the two planted files remain.
    EXPECT_EQ(QDir(work).entryList(QDir::Files, QDir::Name), (QStringList{"ch1110.rtf", "notes.txt"}));
}

// The work folder is resolved and checked once for the documents of a saved
// folder: a data folder named afresh while the folder is saved is taken up only
// by the next saved folder.
TEST(SaveLoop, TheDocumentsOfASavedFolderGoThroughTheWorkFolderResolvedForIt)
{
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/resolved-once.jsonl");
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/resolved-once.nsf");
    {
        notesrt::DatabaseBuilder builder(dbPath);
        QList<notesrt::EntrySpec> entries;
        for (const char *subject : {"One", "Two", "Three"})
            entries << notesrt::EntrySpec::document(
                builder.addDocument(exporttest::Doc({TextItem("Subject", QString::fromLatin1(subject))})));
        builder.addViewFolder(QStringLiteral("($Inbox)"), true, entries);
        builder.finish();
    }
    // Keeps the caller's value of FERRYMAIL_HOME for the scope guard below.
    const QByteArray home = qgetenv("FERRYMAIL_HOME");
    // Restores the variable when the test ends, on any return, including a failed ASSERT.
    const auto restoreHome = qScopeGuard([&home] { qputenv("FERRYMAIL_HOME", home); });
    const QString otherHome = ferrytest::sandboxFolder() + QStringLiteral("/resolved-once-home");
    // A leftover folder from an earlier run is removed so that the new home starts empty.
    QDir(otherHome).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(otherHome));
    // Once the second document is under way, the data folder is named afresh.
    class RenamingBar : public IProgressBar
    {
    public:
        // A progress bar that stores only the path it is to switch to.
        explicit RenamingBar(const QString &home) : m_home(home) {}
        void SetPos(int) override {}
        void SetText(const QString &text) override
        {
            // Once item 2 is announced, FERRYMAIL_HOME points at the other home. Items 2 and 3 are
            // then saved after the change.
            if (text.startsWith(QStringLiteral("Saving Item 2 ")))
                qputenv("FERRYMAIL_HOME", QFile::encodeName(m_home));
        }

    private:
        QString m_home;
    } itemBar(otherHome);

    TestEngineControl control(recordPath);
    SavingRun run;
    ASSERT_TRUE(run.Start(dbPath, &itemBar, nullptr)) << run.source.GetErrorText().toStdString();
    // The work folder as resolved under the original home, before the loop starts.
    const QString work = ferry::workFolder().path;
    EXPECT_EQ(run.source.SaveFolderItems(QStringLiteral("($Inbox)\\")), 1);
    run.End();

    QStringList folders, subjects;
    for (const QJsonObject &event : SaveCommands(recordPath)) {
        folders << event.value("fields").toObject().value("workFolder").toString();
        subjects << ferry::fromUtf16Le(FileOf(event, QStringLiteral("11comtextjj.txt"))).split(QStringLiteral("\r\n")).value(9);
    }
    // All three commands name the same folder, so the change made during item 2 is not taken up
    // within this saved folder.
    EXPECT_EQ(folders, QStringList(3, work));
    EXPECT_EQ(subjects, (QStringList { "One", "Two", "Three" }));
    EXPECT_EQ(run.source.m_nItemsSaved, 3);
}

namespace {

// The lines the run wrote to the program log.
QStringList ProgramLogLines()
{
    // The log is read as Latin-1 from "log.txt" in the system temporary folder. Empty lines are
    // skipped.
    const QString log = QString::fromLatin1(exporttest::ReadBytes(ferry::systemTempFolder().path + QStringLiteral("log.txt")));
    QStringList lines;
    // The loop takes each line by value so chop changes only the copy. Every trailing CR is
    // removed, which handles CRLF line ends.
    for (QString line : log.split(u'\n', Qt::SkipEmptyParts)) {
        while (line.endsWith(u'\r'))
            line.chop(1);
        lines << line;
    }
    return lines;
}

void ClearProgramLog()
{
    // Removes the log so that the lines read later are only those of the run that follows.
    QFile::remove(ferry::systemTempFolder().path + QStringLiteral("log.txt"));
}

notesrt::DocumentSpec Mail(const QString &subject)
{
    // A document whose only item is its subject.
    return exporttest::Doc({TextItem("Subject", subject)});
}

QString NoteIdText(NOTEID id)
{
    // Upper-case hexadecimal: id 255 gives "(note id 0xFF)" and id 0 gives "(note id 0x0)".
    return QStringLiteral("(note id 0x%1)").arg(QString::number(id, 16).toUpper());
}

} // namespace

TEST(SaveLoop, EveryDocumentThatDoesNotArriveWholeIsCountedAndLogged)
{
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/losses.jsonl");
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/losses.nsf");
    // Filled inside the builder block and used afterwards to select injected failures and to build
    // log lines.
    NOTEID unopenable = 0, attached = 0, notDocument = 0, damagedHeader = 0, damagedBody = 0, brokenMime = 0, old = 0;
    // Never added as documents. The log expects 9996 to be reported as not found; the row for 9992
    // is rewritten below.
    const NOTEID missing = 9996, unreadable = 9992;
    {
        notesrt::DatabaseBuilder builder(dbPath);
        const NOTEID good1 = builder.addDocument(Mail(QStringLiteral("Good 1")));
        // The note id of a view folder, listed as a document entry so that it is read as a note
        // that is not a document.
        notDocument = builder.addViewFolder(QStringLiteral("Other"), true);
        notesrt::DocumentSpec header = Mail(QStringLiteral("Header"));
        // A creation date in the year 10000. The log expects this header to be reported as damaged
        // or truncated.
        header.created = LNDatetime::fromParts(QDate(10000, 1, 1), std::nullopt);
        damagedHeader = builder.addDocument(header);
        unopenable = builder.addDocument(Mail(QStringLiteral("Unopenable")));
        attached = builder.addDocument(exporttest::Doc({TextItem("Subject", QStringLiteral("Attached"))},
                                                       {{QByteArray("a.txt"), QByteArray("lost")}}));
        richtext::Document paragraphs;
        for (const char *text : {"kept", "cut"})
            paragraphs.blocks.append(richtext::Paragraph{{richtext::TextRun{QString::fromLatin1(text), {}}}, {}});
        const QByteArray body = richtext::encode(paragraphs);
        // The encoded body loses its last two bytes. The paragraph "kept" still arrives while
        // "cut" does not.
        damagedBody = builder.addDocument(exporttest::Doc(
            {TextItem("Subject", QStringLiteral("Damaged body")), notesrt::ItemSpec{"Body", LNITEMTYPE_RICHTEXT, body.left(body.size() - 2)}}));
        notesrt::DocumentSpec mime = Mail(QStringLiteral("Broken MIME"));
        // A MIME stream that is not a message at all.
        mime.mimeStream = "no message at all";
        brokenMime = builder.addDocument(mime);
        notesrt::DocumentSpec dated = Mail(QStringLiteral("Old"));
        // Sent 1 June 2009, before the job's range of 1/1/2010 to 12/31/2030, so this item is
        // skipped.
        dated.items << notesrt::ItemSpec::datetimes(QStringLiteral("PostedDate"),
                                                    {LNDatetime::fromParts(QDate(2009, 6, 1), QTime(8, 0))});
        old = builder.addDocument(dated);
        const NOTEID good2 = builder.addDocument(Mail(QStringLiteral("Good 2")));
        using notesrt::EntrySpec;
        // Twelve entries. The category row "June" is item 2: it gets no log line and enters no
        // count, while items 3 to 11 each get one line.
        builder.addViewFolder(QStringLiteral("Probe"), true,
                              {EntrySpec::document(good1), EntrySpec::categoryRow(QStringLiteral("June")),
                               EntrySpec::document(missing), EntrySpec::document(notDocument),
                               EntrySpec::document(damagedHeader), EntrySpec::document(unopenable),
                               EntrySpec::document(unreadable), EntrySpec::document(attached),
                               EntrySpec::document(damagedBody), EntrySpec::document(brokenMime),
                               EntrySpec::document(old), EntrySpec::document(good2)});
        builder.finish();
    }
    // A row whose note id is no number.
    ferrytest::RunSqlOnNsf(dbPath, "UPDATE entries SET note_id = 'abc' WHERE note_id = 9992;");
    // Only the "Unopenable" document fails to open.
    notesrt::faults::inject(QStringLiteral("LNDocument::Open"), LNERR_READ_FAILED, QString(), unopenable);
    // Only the "Attached" document's attachment fails to detach.
    notesrt::faults::inject(QStringLiteral("LNAttachment::Detach"), LNERR_READ_FAILED, QString(), attached);
    ClearProgramLog();

    TestEngineControl control(recordPath);
    SavingRun run;
    // The job's date range; "Old" falls outside it.
    run.frame.starts = {QStringLiteral("1/1/2010")};
    run.frame.ends = {QStringLiteral("12/31/2030")};
    exporttest::NotedBar itemBar, stepBar;
    ASSERT_TRUE(run.Start(dbPath, &itemBar, &stepBar)) << run.source.GetErrorText().toStdString();
    EXPECT_EQ(run.source.SaveFolderItems(QStringLiteral("Probe\\")), 1);
    run.End();
    // Cleared after End, so the injected failures stay active for the whole run.
    notesrt::faults::clear();
    const CNotesSource &source = run.source;

    EXPECT_EQ(SavedSubjects(recordPath), (QStringList{QStringLiteral("Good 1"), QStringLiteral("Attached"),
                                                     QStringLiteral("Damaged body"), QStringLiteral("Broken MIME"),
                                                     QStringLiteral("Good 2")}));
    // Five saved: Good 1, Attached, Damaged body, Broken MIME and Good 2. This count includes the
    // three saved with a loss.
    EXPECT_EQ(source.m_nItemsSaved, 5);
    EXPECT_EQ(source.m_nItemsSavedWithLoss, 3);
    // Five failed: missing, not a document, damaged header, unopenable and the entry with no valid
    // id.
    EXPECT_EQ(source.m_nItemsFailed, 5);
    EXPECT_EQ(source.m_nItemsNotSaved, 0);
    EXPECT_EQ(source.m_nItemsSkipped, 1);
    const QString prefix = QStringLiteral("Saving item %1 of folder \"Probe\" %2: ");
    EXPECT_EQ(ProgramLogLines(),
              (QStringList{
                  prefix.arg(3).arg(NoteIdText(missing)) + QStringLiteral("the document cannot be read: Note not found in the database"),
                  prefix.arg(4).arg(NoteIdText(notDocument)) + QStringLiteral("the document cannot be read: Note is not a document"),
                  prefix.arg(5).arg(NoteIdText(damagedHeader)) + QStringLiteral("the document cannot be read: Database is damaged or truncated"),
                  prefix.arg(6).arg(NoteIdText(unopenable)) + QStringLiteral("the document cannot be opened: Database cannot be read"),
                  prefix.arg(7).arg(NoteIdText(0))
                      + QStringLiteral("the document cannot be read: The view entry is damaged: it names no valid note id"),
                  prefix.arg(8).arg(NoteIdText(attached))
                      + QStringLiteral("saved with a loss: The attachment \"a.txt\" could not be detached: Database cannot be read"),
                  prefix.arg(9).arg(NoteIdText(damagedBody))
                      + QStringLiteral("saved with a loss: The rich-text body is damaged: it is saved as far as it could be read."),
                  prefix.arg(10).arg(NoteIdText(brokenMime))
                      + QStringLiteral("saved with a loss: The body cannot be read: MIME content of the note cannot be read"),
                  prefix.arg(11).arg(NoteIdText(old))
                      + QStringLiteral("skipped: its date 06/01/2009 08:00:00 AM lies outside the date ranges of the job."),
              }));
    // What could be read of the damaged body arrived.
    for (const QJsonObject &event : readRecording(recordPath)) {
        // The damaged body's command is found by its subject in the record.
        if (FileOf(event, QStringLiteral("11comtextjj.txt")).contains(exporttest::Utf16Le(QStringLiteral("Damaged body")))) {
            // Only the first paragraph, "kept", is in the body file; the cut paragraph is gone.
            EXPECT_EQ(FileOf(event, QStringLiteral("TextFile1.txt")), exporttest::Utf16Le(QStringLiteral("kept\r\n")));
        }
    }
}

TEST(SaveLoop, AMimeMessageThatCannotBeExportedIsSavedFromItsOtherFormatsWithALoss)
{
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/mime-cut.jsonl");
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/mime-cut.nsf");
    NOTEID cut = 0;
    {
        notesrt::DatabaseBuilder builder(dbPath);
        notesrt::DocumentSpec mime = Mail(QStringLiteral("Cut short"));
        mime.mimeStream = QByteArray("MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nHello MIME\r\n");
        cut = builder.addDocument(mime);
        builder.addViewFolder(QStringLiteral("($Inbox)"), true, {notesrt::EntrySpec::document(cut)});
        builder.finish();
    }
    // The MIME stream of this note fails to read.
    notesrt::faults::inject(QStringLiteral("ReadMimeStream"), notesapi::ERR_MIME_READ, QString(), cut);
    ClearProgramLog();
    TestEngineControl control(recordPath);
    SavingRun run;
    // Mode 2, the mode that exports the message whole.
    ASSERT_NO_FATAL_FAILURE(run.SaveInbox(dbPath, 2));
    notesrt::faults::clear();

    EXPECT_EQ(SavedSubjects(recordPath), QStringList{QStringLiteral("Cut short")});
    EXPECT_EQ(run.source.m_nItemsSavedWithLoss, 1);
    // One loss line: the body is saved from the note's other formats.
    EXPECT_EQ(ProgramLogLines(),
              QStringList{QStringLiteral("Saving item 1 of folder \"($Inbox)\" %1: saved with a loss: The MIME message "
                                         "cannot be exported (MIME content of the note cannot be read): its body is "
                                         "saved from its other formats.")
                              .arg(NoteIdText(cut))});
    // No recorded event carries a message file.
    for (const QJsonObject &event : readRecording(recordPath))
        EXPECT_EQ(FileOf(event, QStringLiteral("EmlFile.Eml")), "<missing>");
}

// A MIME message the C interface cannot read (its database handle did not open,
// its note does not open there, its stream breaks off) loses its MIME form and
// the files only it holds in every saving mode: the body is saved from the
// document's other formats with one line that says so. Without the handle the
// class library tells which documents hold a message; the others lose nothing.
TEST(SaveLoop, AMimeMessageTheCInterfaceCannotReadIsALossInEverySavingMode)
{
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/mime-unread.jsonl");
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/mime-unread.nsf");
    NOTEID mime = 0, plain = 0;
    {
        notesrt::DatabaseBuilder builder(dbPath);
        notesrt::DocumentSpec message = Mail(QStringLiteral("MIME"));
        // A two-part message whose second part is a PDF that only the message holds.
        message.mimeStream = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                             "--b\r\nContent-Type: text/plain\r\n\r\nHello MIME\r\n"
                             "--b\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; "
                             "filename=\"only.pdf\"\r\n\r\n%PDF\r\n--b--\r\n";
        mime = builder.addDocument(message);
        plain = builder.addDocument(Mail(QStringLiteral("Plain")));
        builder.addViewFolder(QStringLiteral("($Inbox)"), true,
                              {notesrt::EntrySpec::document(mime), notesrt::EntrySpec::document(plain)});
        builder.finish();
    }
    // The loss line for every case but the last; %1 is the reason.
    const QString lost = QStringLiteral("saved with a loss: The MIME message cannot be read (%1): its body is saved "
                                        "from its other formats, without the files that only the message holds.");
    // The reason given when the database handle could not be opened.
    const QString noHandle = QStringLiteral("the database cannot be opened through the Notes C interface: Database "
                                            "cannot be opened: the file is missing, locked, damaged or not a Notes "
                                            "database, or the server path is not valid");
    const struct {
        const char *name;
        // The second field is the status the call is made to fail with.
        QList<std::pair<const char *, LNSTATUS>> faults; // for the MIME note, "OpenDatabase" for all
        QList<int> modes;
        QString line;
    } cases[] = {
        {"no database handle", {{"OpenDatabase", notesapi::ERR_DATABASE_OPEN}}, {1, 2, 3}, lost.arg(noHandle)},
        {"the note does not open", {{"OpenNote", notesapi::ERR_NOTE_READ}}, {1, 2, 3},
         lost.arg(QStringLiteral("the note cannot be opened through the Notes C interface: Note cannot be read: the "
                                 "database is damaged or locked"))},
        // In saving modes 2 and 3 the failed export says so.
        {"the stream breaks off", {{"ReadMimeStream", notesapi::ERR_MIME_READ}}, {1},
         lost.arg(QStringLiteral("MIME content of the note cannot be read"))},
        {"nothing tells whether the document holds a message",
         {{"OpenDatabase", notesapi::ERR_DATABASE_OPEN}, {"LNDatabase::GetDocument", LNERR_DATABASE_DAMAGED}}, {1},
         QStringLiteral("saved with a loss: The document cannot be checked for a MIME message (%1; %2): a message it "
                        "holds is saved from its other formats, without the files that only the message holds.")
             .arg(noHandle, NotesErrorText(LNERR_DATABASE_DAMAGED))},
    };
    for (const auto &c : cases) {
        for (const int mode : c.modes) {
            SCOPED_TRACE(QStringLiteral("%1, mode %2").arg(QLatin1String(c.name)).arg(mode).toStdString());
            for (const auto &[call, status] : c.faults)
                notesrt::faults::inject(QLatin1String(call), status, QString(),
                                        QLatin1String(call) == QLatin1String("OpenDatabase") ? 0 : mime);
            ClearProgramLog();
            TestEngineControl control(recordPath);
            SavingRun run;
            ASSERT_NO_FATAL_FAILURE(run.SaveInbox(dbPath, mode));
            // Cleared before the next combination, which injects its own failures.
            notesrt::faults::clear();

            EXPECT_EQ(SavedSubjects(recordPath), (QStringList{QStringLiteral("MIME"), QStringLiteral("Plain")}));
            // Only the MIME mail is saved with a loss; "Plain" loses nothing.
            EXPECT_EQ(run.source.m_nItemsSavedWithLoss, 1);
            EXPECT_EQ(ProgramLogLines(),
                      QStringList{QStringLiteral("Saving item 1 of folder \"($Inbox)\" %1: ").arg(NoteIdText(mime)) + c.line});
            const std::vector<QJsonObject> saves = SaveCommands(recordPath);
            ASSERT_EQ(saves.size(), 2u);
            // The words arrive from the document's text; the message goes nowhere.
            EXPECT_EQ(FileOf(saves[0], QStringLiteral("TextFile1.txt")), exporttest::Utf16Le(QStringLiteral("Hello MIME\r\n")));
            EXPECT_EQ(FileOf(saves[0], QStringLiteral("EmlFile.Eml")), "<missing>");
        }
    }
}

// Saving mode 1 reads a MIME note's body itself, as text: the message's other
// parts that the attachment table does not hold arrive as attachments, named as
// the message names them. A table file stands for a part only with its name and
// its bytes, each for one part. The texts the body holds and the pictures of the
// HTML text are no files; an attached message is one. In saving mode 2 the
// message goes to the engine whole and the list holds the table alone.
TEST(SaveLoop, InMode1TheFilesOfAMimeMessageArriveBesideItsAttachmentTable)
{
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/mime-files.jsonl");
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/mime-files.nsf");
    // One part of the outer multipart, opened by the boundary "b" and ending with CRLF.
    const auto part = [](const QByteArray &headers, const QByteArray &body) {
        return "--b\r\n" + headers + "\r\n\r\n" + body + "\r\n";
    };
    // An attachment part whose name and filename are the given name and whose content is base64.
    const auto file = [&part](const QByteArray &name, const QByteArray &bytes) {
        return part("Content-Type: application/octet-stream; name=\"" + name + "\"\r\nContent-Disposition: attachment; "
                    "filename=\"" + name + "\"\r\nContent-Transfer-Encoding: base64", bytes.toBase64());
    };
    const QByteArray text = part("Content-Type: text/plain; charset=utf-8", "The text.");
    // "ab\0cd.txt", of which GMime reads "ab".
    const auto cutAtNul = [&part](const QByteArray &bytes) {
        return part("Content-Type: application/octet-stream\r\nContent-Disposition: attachment; "
                    "filename*=utf-8''ab%00cd.txt\r\nContent-Transfer-Encoding: base64",
                    bytes.toBase64());
    };
    // Two 300-byte contents of equal size with different bytes.
    const QByteArray first(300, '1'), second(300, '2');
    using Files = QList<QPair<QString, QByteArray>>;
    // For each case: the message parts, the attachment table the document stores, and what mode 1
    // must list.
    const struct {
        const char *name;
        QByteArray message;  // the parts of a multipart/mixed
        QList<notesrt::AttachmentSpec> table;
        Files mode1;         // shown name and bytes of each listed file, in order
    } cases[] = {
        {"only in the message", text + file("report.pdf", "%PDF-1.4"), {}, {{"report.pdf", "%PDF-1.4"}}},
        {"in both", text + file("report.pdf", "%PDF-1.4"), {{"report.pdf", "%PDF-1.4"}}, {{"report.pdf", "%PDF-1.4"}}},
        // The same name and size with other bytes, and two table files of one name
        // and size of which the message holds the second.
        {"look-alikes", text + file("minutes.txt", "version 1") + file("data.bin", second),
         {{"minutes.txt", "version 2"}, {"data.bin", first}, {"data.bin", second}},
         {{"minutes.txt", "version 2"}, {"data.bin", first}, {"data.bin", second}, {"minutes.txt", "version 1"}}},
        // The same bytes under another name are another file.
        {"renamed", text + file("new.txt", "same"), {{"old.txt", "same"}}, {{"old.txt", "same"}, {"new.txt", "same"}}},
        // A name alike but for letter case or Unicode normalisation is the same
        // name; so is one that GMime cut at an encoded NUL, and the listed file
        // keeps its whole name.
        {"another letter case", text + file("Report.PDF", "%PDF-1.4"), {{"report.pdf", "%PDF-1.4"}},
         {{"report.pdf", "%PDF-1.4"}}},
        {"another normalisation", text + file("U\xcc\x88" "bersicht.txt", "sums"), {{"\xc3\x9c" "bersicht.txt", "sums"}},
         {{"Übersicht.txt", "sums"}}},
        {"cut at an encoded NUL", text + cutAtNul("zero"), {{QByteArray("ab\0cd.txt", 9), "zero"}}, {{"abcd.txt", "zero"}}},
        {"cut at an encoded NUL, other bytes", text + cutAtNul("zero"), {{QByteArray("ab\0cd.txt", 9), "one"}},
         {{"abcd.txt", "one"}, {"ab", "zero"}}},
        {"parts the body holds or leaves out",
         part("Content-Type: multipart/alternative; boundary=\"a\"",
              "--a\r\nContent-Type: text/plain\r\n\r\nplain\r\n"
              "--a\r\nContent-Type: multipart/related; boundary=\"r\"\r\n\r\n"
              "--r\r\nContent-Type: text/html\r\n\r\n<p>html <img src=\"cid:logo@x\"></p>\r\n"
              "--r\r\nContent-Type: image/png\r\nContent-ID: <logo@x>\r\n\r\nlogo\r\n--r--\r\n--a--")
             + part("Content-Type: image/png; name=\"dot.png\"\r\nContent-Disposition: inline", "dot")
             + part("Content-Type: text/plain; charset=x-custom", "second text")
             + part("Content-Type: text/plain\r\nContent-Disposition: attachment", "a text file")
             + part("Content-Type: message/rfc822",
                    "Subject: Re: a/b\r\nFrom: ann@x.org\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nnested"),
         {},
         {{"dot.png", "dot"}, {"attachment", "a text file"}, {"Re_ a_b.eml", "<message>"}}},
    };
    // Note ids in case order; ids[8] is the ninth case, whose second text part logs a loss.
    QList<NOTEID> ids;
    {
        notesrt::DatabaseBuilder builder(dbPath);
        QList<notesrt::EntrySpec> entries;
        for (const auto &c : cases) {
            notesrt::DocumentSpec mail = Mail(QString::fromLatin1(c.name));
            // Each case's parts are wrapped in a mixed message whose subject is the case name and
            // which ends with the closing boundary "--b--".
            mail.mimeStream = "From: ann@x.org\r\nSubject: " + QByteArray(c.name)
                + "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n" + c.message + "--b--\r\n";
            mail.attachments = c.table;
            ids << builder.addDocument(mail);
            entries << notesrt::EntrySpec::document(ids.last());
        }
        builder.addViewFolder(QStringLiteral("($Inbox)"), true, entries);
        builder.finish();
    }
    // The same database is saved in mode 1 and then in mode 2, each with a fresh recording.
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        ClearProgramLog();
        TestEngineControl control(recordPath);
        SavingRun run;
        ASSERT_NO_FATAL_FAILURE(run.SaveInbox(dbPath, mode));

        const std::vector<QJsonObject> saves = SaveCommands(recordPath);
        // One save command per case, in case order, so saves[i] belongs to cases[i].
        ASSERT_EQ(saves.size(), std::size(cases));
        for (std::size_t i = 0; i < saves.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            const QByteArray list = FileOf(saves[i], QStringLiteral("Attchment.txt"));
            Files listed;
            // A command without an attachment list gives no listed files.
            for (const QString &line : list == "<missing>" ? QStringList()
                                                            : ferry::fromUtf16Le(list).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
                // A list line holds the saved name, a tab, then the shown name. The bytes are
                // fetched under the saved name.
                const QByteArray bytes = FileOf(saves[i], line.section(u'\t', 0, 0));
                // An attached message is its whole text, headers and all.
                const bool message = bytes.startsWith("Subject: Re: a/b") && bytes.endsWith("nested");
                listed.append({line.section(u'\t', 1), message ? QByteArray("<message>") : bytes});
            }
            Files expected;
            // A NUL of a stored name is dropped.
            for (const auto &[name, bytes] : cases[i].table)
                expected.append({QString::fromUtf8(name).remove(QChar(u'\0')), bytes});
            EXPECT_EQ(listed, mode == 1 ? cases[i].mode1 : expected);
        }
        // The files lose nothing; the second text part is read as the body's in
        // mode 1, and goes to the engine with its message in mode 2.
        EXPECT_EQ(run.source.m_nItemsSavedWithLoss, mode == 1 ? 1 : 0);
        if (mode == 1) {
            EXPECT_EQ(ProgramLogLines(),
                      QStringList{QStringLiteral("Saving item 9 of folder \"($Inbox)\" %1: saved with a loss: The body text "
                                                 "in the charset \"x-custom\", which is not known, is read as UTF-8.")
                                      .arg(NoteIdText(ids[8]))});
        }
    }
}

TEST(SaveLoop, FoldersWithOddOrSharedNamesAreEachSavedOnce)
{
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/odd-folders.jsonl");
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/odd-folders.nsf");
    NOTEID unreadable = 0;
    {
        notesrt::DatabaseBuilder builder(dbPath);
        // Each folder holds one document, and the raw name bytes are stored as given.
        const auto folder = [&builder](const QByteArray &name, const QString &subject) {
            return builder.addViewFolderBytes(name, true, {notesrt::EntrySpec::document(builder.addDocument(Mail(subject)))});
        };
        folder("Shared", QStringLiteral("First shared"));
        // A second folder with the same name; each must be saved once.
        folder("Shared", QStringLiteral("Second shared"));
        folder("M\xfcller", QStringLiteral("Not UTF-8"));
        // Eight bytes with a NUL inside the name.
        folder(QByteArray("Nul\0tail", 8), QStringLiteral("NUL"));
        folder("Typed", QStringLiteral("Stored as a text"));
        // The folder's id selects the failure injected on opening it.
        unreadable = folder("Unreadable", QStringLiteral("Never read"));
        builder.finish();
    }
    // The "Typed" name is stored as TEXT instead of a blob, so that folder is read from a
    // different storage type.
    ferrytest::RunSqlOnNsf(dbPath, "UPDATE view_folders SET name = CAST(name AS TEXT) WHERE name = CAST('Typed' AS BLOB);");
    // Only "Unreadable" fails to open.
    notesrt::faults::inject(QStringLiteral("LNViewFolder::Open"), LNERR_DATABASE_DAMAGED, QString(), unreadable);
    ClearProgramLog();

    TestEngineControl control(recordPath);
    SavingRun run;
    exporttest::NotedBar itemBar, stepBar;
    ASSERT_TRUE(run.Start(dbPath, &itemBar, &stepBar)) << run.source.GetErrorText().toStdString();
    QStringList folders;
    // Start already listed the folders; here the list is kept. Six entries means both "Shared"
    // folders and the unreadable one are listed.
    ASSERT_EQ(run.source.OpenNsfAndListFolders(dbPath, QString(), folders, 1, 0), 1);
    ASSERT_EQ(folders.size(), 6);
    // Results are not checked; the unreadable folder is expected to show up in the log instead.
    for (const QString &folder : folders)
        run.source.SaveFolderItems(folder);
    run.End();
    notesrt::faults::clear();

    // Each readable folder is saved once, in list order.
    EXPECT_EQ(SavedSubjects(recordPath), (QStringList{QStringLiteral("First shared"), QStringLiteral("Second shared"),
                                                     QStringLiteral("Not UTF-8"), QStringLiteral("NUL"),
                                                     QStringLiteral("Stored as a text")}));
    EXPECT_EQ(run.source.m_nItemsSaved, 5);
    // One line for the unreadable folder and no line for each of its items.
    EXPECT_EQ(ProgramLogLines(), QStringList{QStringLiteral("Saving folder \"Unreadable\": the folder cannot be read, "
                                                            "none of its items is saved: Database is damaged or truncated")});
}

TEST(SaveLoop, TheImagesOfTheHtmlRenderingGoWithTheirItem)
{
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/rendered.jsonl");
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/rendered.nsf");
    {
        notesrt::DatabaseBuilder builder(dbPath);
        richtext::Document pictured;
        // A paragraph of text and one PNG image run.
        pictured.blocks.append(richtext::Paragraph{{richtext::TextRun{QStringLiteral("Look"), {}},
                                                    richtext::ImageRun{QStringLiteral("png"), QByteArray("\x89PNG"), 1, 1}},
                                                   {}});
        const NOTEID withImage = builder.addDocument(exporttest::Doc(
            {TextItem("Subject", QStringLiteral("Pictured")), notesrt::ItemSpec::richText(QStringLiteral("Body"), pictured)}));
        const NOTEID plain = builder.addDocument(exporttest::Doc(
            {TextItem("Subject", QStringLiteral("Plain")), notesrt::ItemSpec::richText(QStringLiteral("Body"), richtext::Document{})}));
        builder.addViewFolder(QStringLiteral("($Inbox)"), true,
                              {notesrt::EntrySpec::document(withImage), notesrt::EntrySpec::document(plain)});
        builder.finish();
    }
    TestEngineControl control(recordPath);
    SavingRun run;
    exporttest::NotedBar itemBar, stepBar;
    ASSERT_TRUE(run.Start(dbPath, &itemBar, &stepBar)) << run.source.GetErrorText().toStdString();
    // Every RTF export counts as too large to copy: each body goes through the HTML rendering.
    run.source.SetSavingMode(3);
    // Every size query returns 60 << 20, that is 62,914,560 bytes.
    run.source.m_fileSizeOf = [](const QString &) { return qint64(60) << 20; };
    EXPECT_EQ(run.source.SaveFolderItems(QStringLiteral("($Inbox)\\")), 1);
    run.End();

    const std::vector<QJsonObject> saves = SaveCommands(recordPath);
    ASSERT_EQ(saves.size(), 2u);
    // A case-sensitive substring filter on the saved names.
    const auto images = [](const QJsonObject &save) { return NamesOf(save).filter(QStringLiteral("VZT")); };
    EXPECT_EQ(images(saves[0]).size(), 1);
    // The plain item gets no image, so the first item's picture did not travel on to it.
    EXPECT_EQ(images(saves[1]), QStringList());
    // The image file was removed with its item.
    EXPECT_EQ(QDir(saves[0].value("fields").toObject().value("workFolder").toString()).entryList(QDir::Files),
              QStringList());
}

TEST(SaveLoop, AnUnusableWorkFolderFailsEachDocumentWithTheReason)
{
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/no-work.jsonl");
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/no-work.nsf");
    QList<NOTEID> ids;
    {
        notesrt::DatabaseBuilder builder(dbPath);
        ids << builder.addDocument(Mail(QStringLiteral("One"))) << builder.addDocument(Mail(QStringLiteral("Two")));
        builder.addViewFolder(QStringLiteral("($Inbox)"), true,
                              {notesrt::EntrySpec::document(ids[0]), notesrt::EntrySpec::document(ids[1])});
        builder.finish();
    }
    TestEngineControl control(recordPath);
    SavingRun run;
    ASSERT_TRUE(run.Start(dbPath, nullptr, nullptr)) << run.source.GetErrorText().toStdString();
    // A file where the work folder belongs.
    const QString work = ferry::workFolder().path;
    ASSERT_TRUE(QDir(work).removeRecursively());
    QFile blocker(work.chopped(1));
    // A regular file now sits where the work folder should be.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Cleared after Start, so only the loop's lines are read.
    ClearProgramLog();
    // The folder still returns 1 even though every item in it fails.
    EXPECT_EQ(run.source.SaveFolderItems(QStringLiteral("($Inbox)\\")), 1);
    // The file is removed before End so that later tests find the path free.
    QFile::remove(work.chopped(1));
    run.End();

    EXPECT_EQ(SavedSubjects(recordPath), QStringList());
    EXPECT_EQ(run.source.m_nItemsFailed, 2);
    // The reason names the path without its trailing separator.
    const QString reason = QStringLiteral("the work folder cannot be used: \"%1\" exists but is not a folder.").arg(work.chopped(1));
    EXPECT_EQ(ProgramLogLines(),
              (QStringList{QStringLiteral("Saving item 1 of folder \"($Inbox)\" %1: ").arg(NoteIdText(ids[0])) + reason,
                           QStringLiteral("Saving item 2 of folder \"($Inbox)\" %1: ").arg(NoteIdText(ids[1])) + reason}));
}

TEST(SaveLoop, TheEnginesLossesAndRefusedFoldersAreCountedAndLoggedWithItsReasons)
{
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/engine-losses.jsonl");
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/engine-losses.nsf");
    QList<NOTEID> inbox, refused;
    {
        notesrt::DatabaseBuilder builder(dbPath);
        inbox << builder.addDocument(Mail(QStringLiteral("Whole"))) << builder.addDocument(Mail(QStringLiteral("Partial")));
        refused << builder.addDocument(Mail(QStringLiteral("C"))) << builder.addDocument(Mail(QStringLiteral("D")))
                << builder.addDocument(exporttest::Doc({TextItem("Form", QStringLiteral("Person")),
                                                        TextItem("FirstName", QStringLiteral("Ann"))}));
        using notesrt::EntrySpec;
        builder.addViewFolder(QStringLiteral("($Inbox)"), true, {EntrySpec::document(inbox[0]), EntrySpec::document(inbox[1])});
        builder.addViewFolder(QStringLiteral("Refused"), true,
                              {EntrySpec::document(refused[0]), EntrySpec::categoryRow(QStringLiteral("June")),
                               EntrySpec::document(refused[1]), EntrySpec::document(refused[2])});
        builder.finish();
    }
    // The engine loses two parts of the second item and refuses the second folder.
    TestEngineControl control(recordPath, QStringLiteral("1125:2"), false, QStringLiteral("1126:2"));
    // Built by hand because the folder saver needs a target session. The session owns the client,
    // and GetEngineClient returns a reference to it.
    TestFrame engineFrame;
    CTargetSession session(engineFrame);
    CEngineClient &client = session.GetEngineClient();
    engineFrame.client = &client;
    client.SetProgramFolder(testEngineFolder());
    ASSERT_EQ(client.StartEngine(QString(), QString(), 0, QStringLiteral("u"), QStringLiteral("s"), QString(),
                                 QStringLiteral("job"), 0, 0), 1);
    CNotesSource source;
    ASSERT_EQ(source.InitNotes(), 1);
    exporttest::NotesFrame frame;
    frame.path = dbPath;
    // Contacts are left out of the job; the "Person" document is the contact.
    frame.saveContacts = 0;
    source.SetMainFrame(&frame);
    source.SetSavingMode(1);
    source.m_pEngineClient = &client;
    QStringList folders;
    ASSERT_EQ(source.OpenNsfAndListFolders(dbPath, QString(), folders, 1, 0), 1);
    CFolderSaver saver;
    // The saver is given a program folder under the sandbox.
    saver.SetProgramFolder(ferrytest::sandboxFolder() + QStringLiteral("/no-marker/"));
    saver.m_pNotes = &source;
    saver.m_pTarget = &session;
    ClearProgramLog();
    // The folder saver sends both folders through the source and the session. Each call returns 1,
    // including the call for the refused folder.
    EXPECT_EQ(saver.SaveNotesFolder(QStringLiteral("($Inbox)\\")), 1);
    EXPECT_EQ(saver.SaveNotesFolder(QStringLiteral("Refused\\")), 1);
    client.CloseEngine();
    source.CloseNotes();

    EXPECT_EQ(SavedSubjects(recordPath), (QStringList{QStringLiteral("Whole"), QStringLiteral("Partial")}));
    EXPECT_EQ(source.m_nItemsSaved, 2);
    EXPECT_EQ(source.m_nItemsSavedWithLoss, 1);
    // The contact would not have been saved anyway: the job leaves contacts out.
    EXPECT_EQ(source.m_nItemsNotSaved, 2);
    EXPECT_EQ(source.m_nItemsFailed, 0);
    EXPECT_EQ(source.m_nItemsSkipped, 0);
    // The refusal text names command 1125.
    const QString refusal = QStringLiteral("The target folder \"Refused\\\" was refused: The test engine refused command 1125");
    // Two loss lines for item 2, then the folder line, then lines for items 1 and 3. Item 2 is the
    // category row, and the contact at item 4 gets no line.
    EXPECT_EQ(ProgramLogLines(),
              (QStringList{
                  QStringLiteral("Saving item 2 of folder \"($Inbox)\" %1: saved with a loss: The test engine left out the first part")
                      .arg(NoteIdText(inbox[1])),
                  QStringLiteral("Saving item 2 of folder \"($Inbox)\" %1: saved with a loss: The test engine left out the second part")
                      .arg(NoteIdText(inbox[1])),
                  QStringLiteral("Saving folder \"Refused\": none of its items is saved: ") + refusal,
                  QStringLiteral("Saving item 1 of folder \"Refused\" %1: ").arg(NoteIdText(refused[0])) + refusal,
                  QStringLiteral("Saving item 3 of folder \"Refused\" %1: ").arg(NoteIdText(refused[1])) + refusal,
              }));

    // Every count starts afresh for the next source file.
    source.m_nItemsSkipped = 3;
    source.m_nItemsFailed = 4;
    source.ClearSaveCounts();
    // The sum is 0 only if all five counts are 0, since none is negative here.
    EXPECT_EQ(source.m_nItemsSaved + source.m_nItemsSavedWithLoss + source.m_nItemsNotSaved + source.m_nItemsFailed
                  + source.m_nItemsSkipped,
              0);
}

// What the wizard reads of a document but cannot hand on as stored makes its item
// saved with a loss: a damaged subject, which arrives as far as it is stored, and
// a time that the record's local text names as another instant (01:30 summer time
// on the night New York leaves it, which the engine reads as 01:30 standard time).
// So does a MIME body text in a charset that is not known, read as Windows-1252
// (saving mode 1 reads the message here). So does such a time as the creation
// date of a mail that has no other date. The same time stored in standard time,
// a creation date that dates nothing, and a zero inside the rich text, which is
// dropped, lose nothing.
TEST(SaveLoop, WhatCannotGoOnAsStoredIsSavedWithALossNamingIt)
{
    // Times are read in New York's zone for the rest of the test.
    const ferrytest::ScopedTimeZone zone("America/New_York");
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/read-losses.jsonl");
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/read-losses.nsf");
    // 7 November 2021 at 01:30, with the given offset in minutes. The test passes -240 for summer
    // time and -300 for standard time.
    const auto summerNight = [](int zoneMinutes) { return LNDatetime::fromParts(QDate(2021, 11, 7), QTime(1, 30), zoneMinutes); };
    // A mail dated by a "PostedDate" at that local time.
    const auto posted = [&](const QString &subject, int zoneMinutes) {
        notesrt::DocumentSpec mail = Mail(subject);
        mail.items << notesrt::ItemSpec::datetimes(QStringLiteral("PostedDate"), {summerNight(zoneMinutes)});
        return mail;
    };
    QList<NOTEID> ids;
    {
        notesrt::DatabaseBuilder builder(dbPath);
        // A subject of raw stored bytes ending in "Dam"; the record carries "Dam".
        ids << builder.addDocument(exporttest::Doc(
            {notesrt::ItemSpec{"Subject", LNITEMTYPE_TEXT, QByteArray("\x01\x00\x00\x00\xff\x00\x00\x00", 8) + "Dam"}}));
        ids << builder.addDocument(posted(QStringLiteral("Summer time"), -240));
        // Standard time, and a creation date in summer time that loses nothing, since the
        // "PostedDate" dates the mail.
        notesrt::DocumentSpec standard = posted(QStringLiteral("Standard time"), -300);
        standard.created = summerNight(-240);
        ids << builder.addDocument(standard);
        richtext::Document zero;
        // The NUL inside the text is dropped, giving "beforeafter".
        zero.blocks.append(richtext::Paragraph{
            {richtext::TextRun{QStringLiteral("before") + QChar(u'\0') + QStringLiteral("after"), {}}}, {}});
        ids << builder.addDocument(exporttest::Doc(
            {TextItem("Subject", QStringLiteral("Zero")), notesrt::ItemSpec::richText(QStringLiteral("Body"), zero)}));
        notesrt::DocumentSpec custom = Mail(QStringLiteral("Custom charset"));
        // 8-bit text in an unknown charset; the checks below expect it read as "café".
        custom.mimeStream = "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=x-custom\r\n"
                            "Content-Transfer-Encoding: 8bit\r\n\r\ncaf\xe9\r\n";
        ids << builder.addDocument(custom);
        notesrt::DocumentSpec created = Mail(QStringLiteral("Created in summer time"));
        // A mail dated only by its creation, in summer time.
        created.created = summerNight(-240);
        ids << builder.addDocument(created);
        QList<notesrt::EntrySpec> entries;
        for (const NOTEID id : ids)
            entries << notesrt::EntrySpec::document(id);
        builder.addViewFolder(QStringLiteral("Probe"), true, entries);
        builder.finish();
    }
    ClearProgramLog();
    TestEngineControl control(recordPath);
    SavingRun run;
    exporttest::NotedBar itemBar, stepBar;
    ASSERT_TRUE(run.Start(dbPath, &itemBar, &stepBar)) << run.source.GetErrorText().toStdString();
    EXPECT_EQ(run.source.SaveFolderItems(QStringLiteral("Probe\\")), 1);
    run.End();

    const std::vector<QStringList> records = SavedRecords(recordPath);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0].value(9), QStringLiteral("Dam"));
    // The summer-time and standard-time mails both carry the same local text. The log names only
    // the summer one.
    EXPECT_EQ(records[1].value(3), QStringLiteral("11/07/2021 01:30:00 AM"));
    EXPECT_EQ(records[2].value(3), QStringLiteral("11/07/2021 01:30:00 AM"));
    EXPECT_EQ(records[5].value(3), QStringLiteral("11/07/2021 01:30:00 AM"));
    EXPECT_EQ(FileOf(SaveCommands(recordPath)[3], QStringLiteral("TextFile1.txt")),
              exporttest::Utf16Le(QStringLiteral("beforeafter\r\n")));
    EXPECT_EQ(FileOf(SaveCommands(recordPath)[4], QStringLiteral("TextFile1.txt")),
              exporttest::Utf16Le(QStringLiteral("café\r\n")));
    EXPECT_EQ(run.source.m_nItemsSaved, 6);
    // Four losses: items 1, 2, 5 and 6. Items 3 and 4 lose nothing.
    EXPECT_EQ(run.source.m_nItemsSavedWithLoss, 4);
    const QString prefix = QStringLiteral("Saving item %1 of folder \"Probe\" %2: saved with a loss: ");
    EXPECT_EQ(ProgramLogLines(),
              (QStringList{
                  prefix.arg(1).arg(NoteIdText(ids[0])) + QStringLiteral("The item \"Subject\" is damaged: it is saved as far as it is stored."),
                  prefix.arg(2).arg(NoteIdText(ids[1]))
                      + QStringLiteral("The time 11/07/2021 01:30:00 AM of \"PostedDate\" (the sent date) occurs twice where summer time ends: "
                                       "it is saved as the later one, 60 minutes after the time stored."),
                  prefix.arg(5).arg(NoteIdText(ids[4]))
                      + QStringLiteral("The body text in the charset \"x-custom\", which is not known, is read as Windows-1252."),
                  prefix.arg(6).arg(NoteIdText(ids[5]))
                      + QStringLiteral("The time 11/07/2021 01:30:00 AM of the creation date of the document occurs twice "
                                       "where summer time ends: it is saved as the later one, 60 minutes after the time stored."),
              }));
}

// Another process of the user may put a FIFO under the name of a file the wizard
// writes into the work folder. The wizard does not wait for its other end: a
// record that cannot be written leaves its item not saved, a body file that
// cannot be written leaves the item saved without that body; both say which
// file and why, in the program log and the migration log, and the next item is
// saved.
TEST(SaveLoop, AFifoUnderAWorkFilesNameIsRefusedWithItsNameAndTheNextItemIsSaved)
{
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/planted-fifo.jsonl");
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/planted-fifo.nsf");
    QList<NOTEID> ids;
    {
        notesrt::DatabaseBuilder builder(dbPath);
        ids << builder.addDocument(Mail(QStringLiteral("One")));
        // "Two" and "Three" have a "Body" item, so a body file is written for them; "One" has
        // none.
        for (const QString &subject : {QStringLiteral("Two"), QStringLiteral("Three")})
            ids << builder.addDocument(exporttest::Doc({TextItem("Subject", subject), TextItem("Body", QStringLiteral("Text"))}));
        using notesrt::EntrySpec;
        builder.addViewFolder(QStringLiteral("($Inbox)"), true,
                              {EntrySpec::document(ids[0]), EntrySpec::document(ids[1]), EntrySpec::document(ids[2])});
        builder.finish();
    }
    TestEngineControl control(recordPath);
    SavingRun run;
    ASSERT_TRUE(run.Start(dbPath, nullptr, nullptr)) << run.source.GetErrorText().toStdString();
    // The first item has no body, so it meets the record's FIFO; the second one
    // meets the body's.
    const QString work = ferry::workFolder().path;
    // The two paths under which FIFOs are planted: the record file and the body text file.
    const QStringList planted{work + QStringLiteral("11comtextjj.txt"), work + QStringLiteral("TextFile1.txt")};
    for (const QString &path : planted)
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << std::strerror(errno);
    ClearProgramLog();
    // The loop runs under a 20-second limit and is handed the planted paths.
    EXPECT_TRUE(ferrytest::runsWithin(std::chrono::seconds(20), planted, [&run] {
        EXPECT_EQ(run.source.SaveFolderItems(QStringLiteral("($Inbox)\\")), 1);
    })) << "the save loop waited for a FIFO";
    run.End();

    // "One" never arrives, since its record could not be written. "Two" arrives without its body.
    EXPECT_EQ(SavedSubjects(recordPath), (QStringList{QStringLiteral("Two"), QStringLiteral("Three")}));
    EXPECT_EQ(run.source.m_nItemsFailed, 1);
    EXPECT_EQ(run.source.m_nItemsSaved, 2);
    // The saved-with-loss count includes "Two", which is also counted among the two saved.
    EXPECT_EQ(run.source.m_nItemsSavedWithLoss, 1);
    const QString prefix = QStringLiteral("Saving item %1 of folder \"($Inbox)\" %2: ");
    const QStringList lines{
        prefix.arg(1).arg(NoteIdText(ids[0]))
            + QStringLiteral("The item record could not be written: \"%1\" is a FIFO, not a regular file").arg(planted[0]),
        prefix.arg(2).arg(NoteIdText(ids[1]))
            + QStringLiteral("saved with a loss: The body could not be converted: \"%1\" is a FIFO, not a regular file")
                  .arg(planted[1]),
    };
    EXPECT_EQ(ProgramLogLines(), lines);
    // The migration log holds exactly the lines of the program log.
    EXPECT_EQ(run.frame.migrationLog, lines);
    // The refused names went with their items.
    for (const QString &path : planted)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
}

// The program log "log.txt" lies in the private temporary folder, where
// another process of the user can put anything under its name. A FIFO there
// holds the saving worker up at no loss line, a hard link of a file elsewhere
// gets no line; the migration log names the refused program log once, and
// every loss still reaches it.
TEST(SaveLoop, AProgramLogThatIsAFifoOrAHardLinkHoldsNothingUpAndGetsNoLine)
{
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/planted-log.nsf");
    QList<NOTEID> ids;
    {
        notesrt::DatabaseBuilder builder(dbPath);
        for (const QString &subject : {QStringLiteral("Lost 1"), QStringLiteral("Lost 2"), QStringLiteral("Good")})
            ids << builder.addDocument(Mail(subject));
        using notesrt::EntrySpec;
        builder.addViewFolder(QStringLiteral("($Inbox)"), true,
                              {EntrySpec::document(ids[0]), EntrySpec::document(ids[1]), EntrySpec::document(ids[2])});
        builder.finish();
    }
    // The program log the run writes, under which each case plants a FIFO or a hard link.
    const QString log = ferry::systemTempFolder().path + QStringLiteral("log.txt");
    // A file outside the temporary folder with known content, used as the target of the hard link.
    const QString outside = ferrytest::sandboxFolder() + QStringLiteral("/outside-log.txt");
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("outside\r\n");
    }
    struct Case {
        const char *kind;
        QString reason;
    };
    // The reason each planted log must be refused with.
    const Case cases[] = {
        {"FIFO", QStringLiteral("\"%1\" is a FIFO, not a regular file").arg(log)},
        {"hard link", QStringLiteral("\"%1\" has 2 links; a work file has only one").arg(log)},
    };
    // Items 1 and 2 fail to open in both cases, so each case has two loss lines to write.
    for (const NOTEID lost : {ids[0], ids[1]})
        notesrt::faults::inject(QStringLiteral("LNDocument::Open"), LNERR_READ_FAILED, QString(), lost);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        ClearProgramLog();
        const QByteArray name = QFile::encodeName(log);
        // Compares pointers, which is true only for the first array element, so the first case
        // plants a FIFO and the second a link.
        if (c.kind == cases[0].kind)
            ASSERT_EQ(::mkfifo(name.constData(), 0600), 0) << std::strerror(errno);
        else
            ASSERT_EQ(::link(QFile::encodeName(outside).constData(), name.constData()), 0) << std::strerror(errno);
        // Each case records into its own file, named after its kind.
        const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/planted-log-%1.jsonl").arg(c.kind);
        TestEngineControl control(recordPath);
        SavingRun run;
        ASSERT_TRUE(run.Start(dbPath, nullptr, nullptr)) << run.source.GetErrorText().toStdString();
        // The loop runs under a 20-second limit and is handed the log's path.
        EXPECT_TRUE(ferrytest::runsWithin(std::chrono::seconds(20), {log}, [&run] {
            EXPECT_EQ(run.source.SaveFolderItems(QStringLiteral("($Inbox)\\")), 1);
        })) << "the save loop waited for the FIFO";
        run.End();

        EXPECT_EQ(SavedSubjects(recordPath), QStringList{QStringLiteral("Good")});
        const QString prefix = QStringLiteral("Saving item %1 of folder \"($Inbox)\" %2: ");
        // The refused program log is named once, before the two loss lines, which still arrive.
        EXPECT_EQ(run.frame.migrationLog,
                  (QStringList{
                      QStringLiteral("The program log could not be written: ") + c.reason,
                      prefix.arg(1).arg(NoteIdText(ids[0])) + QStringLiteral("the document cannot be opened: Database cannot be read"),
                      prefix.arg(2).arg(NoteIdText(ids[1])) + QStringLiteral("the document cannot be opened: Database cannot be read"),
                  }));
        // Nothing was appended through the hard link to the outside file.
        EXPECT_EQ(exporttest::ReadBytes(outside), "outside\r\n");
    }
    // Cleared after both cases, which share the injected failures.
    notesrt::faults::clear();
    // Removes the planted link so that later tests start without it.
    ClearProgramLog();
}
