// A small database through the save loop into the test engine: every command and
// every file the engine received.

#include "engine_recording.h"
#include "engine_test_frame.h"
#include "export/engine_client.h"
#include "export_test_util.h"
#include "notes_test_frame.h"
#include "notes/notes_source.h"
#include "platform/notes/database_builder.h"
#include "platform/notes/fault_injection.h"
#include "platform/text/utf16_file.h"
#include "test_env.h"

#include <QDir>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace ferrytest::engine;

namespace {

using exporttest::TextItem;

QByteArray FileOf(const QJsonObject &command, const QString &name)
{
    for (const QJsonValue &file : command.value("files").toArray())
        if (file.toObject().value("name").toString() == name)
            return QByteArray::fromBase64(file.toObject().value("base64").toString().toLatin1());
    return QByteArray("<missing>");
}

QStringList NamesOf(const QJsonObject &command)
{
    QStringList names;
    for (const QJsonValue &file : command.value("files").toArray())
        names << file.toObject().value("name").toString();
    names.sort();
    return names;
}

// Lines of the item record of each save-item command, in order.
std::vector<QStringList> SavedRecords(const QString &recordPath)
{
    std::vector<QStringList> records;
    for (const QJsonObject &event : readRecording(recordPath))
        if (event.value("command").toInt() == 1126)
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
    TestFrame engineFrame;
    CEngineClient client{engineFrame};
    CNotesSource source;
    exporttest::NotesFrame frame;

    // True when the engine runs and the database is open.
    bool Start(const QString &dbPath, IProgressBar *itemBar, IProgressBar *stepBar)
    {
        client.SetProgramFolder(testEngineFolder());
        if (client.StartEngine(QString(), QString(), 0, QStringLiteral("u"), QStringLiteral("s"), QString(),
                               QStringLiteral("job"), 0, 0) != 1 || source.InitNotes() != 1)
            return false;
        frame.path = dbPath;
        source.SetMainFrame(&frame);
        source.SetSaveProgress(itemBar, stepBar);
        source.SetSavingMode(1);
        source.m_pEngineClient = &client;
        QStringList folders;
        return source.OpenNsfAndListFolders(dbPath, QString(), folders, 1, 0) == 1;
    }
    void End()
    {
        client.CloseEngine();
        source.CloseNotes();
    }
};

} // namespace

TEST(SaveLoop, SmallDatabaseReachesTheTestEngine)
{
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/save-loop.jsonl");
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/save-loop.nsf");
    TestEngineControl control(recordPath, QStringLiteral("1126:3"));  // the engine refuses the third item
    {
        notesrt::DatabaseBuilder builder(dbPath);
        notesrt::DocumentSpec mail;
        mail.items = {TextItem("Subject", QStringLiteral("Hello")), TextItem("From", QStringLiteral("CN=Ann Lee/O=Acme")),
                      TextItem("SendTo", QStringLiteral("bob@example.com"))};
        mail.attachments = {{QByteArray("TextFile1.txt"), QByteArray("attached")},
                            {QByteArray("../escape.txt"), QByteArray("x")}};
        notesrt::DocumentSpec task;
        task.items = {TextItem("Subject", QStringLiteral("Do")), TextItem("DueDate", QStringLiteral("x")),
                      TextItem("Chair", QStringLiteral("Ann"))};
        notesrt::DocumentSpec contact;
        contact.items = {TextItem("FirstName", QStringLiteral("Ann")), TextItem("LastName", QStringLiteral("Lee"))};
        notesrt::DocumentSpec journal;
        journal.items = {TextItem("Subject", QStringLiteral("Day")), TextItem("DiaryDate", QStringLiteral("x"))};
        const NOTEID a = builder.addDocument(mail), b = builder.addDocument(task), c = builder.addDocument(contact),
                     d = builder.addDocument(journal);
        builder.addViewFolder(QStringLiteral("($Inbox)"), true,
                              {notesrt::EntrySpec::document(a), notesrt::EntrySpec::document(b),
                               notesrt::EntrySpec::document(c), notesrt::EntrySpec::document(d)});
        builder.finish();
    }

    SavingRun run;
    run.frame.saveContacts = 0;
    exporttest::NotedBar itemBar, stepBar;
    ASSERT_TRUE(run.Start(dbPath, &itemBar, &stepBar)) << run.source.GetErrorText().toStdString();
    EXPECT_EQ(run.source.SaveFolderItems(QStringLiteral("($Inbox)\\")), 1);
    run.End();
    const CNotesSource &source = run.source;

    EXPECT_EQ(itemBar.texts, (QStringList{QStringLiteral("Saving Item 1 of 4 ..."), QStringLiteral("Saving Item 2 of 4 ..."),
                                          QStringLiteral("Saving Item 3 of 4 ..."), QStringLiteral("Saving Item 4 of 4 ...")}));
    EXPECT_EQ(itemBar.positions, (QList<int>{25, 50, 75, 100}));
    // Mail and task saved; the contact's switch is off; the journal refused by the engine.
    EXPECT_EQ(source.m_nItemsSaved, 2);
    EXPECT_EQ(source.m_nItemsNotSaved, 1);
    EXPECT_EQ(source.m_nItemsFailed, 0);

    std::vector<QJsonObject> saves;
    for (const QJsonObject &event : readRecording(recordPath))
        if (event.value("command").toInt() == 1126)
            saves.push_back(event);
    ASSERT_EQ(saves.size(), 3u);

    const QJsonObject &mail = saves[0];
    EXPECT_EQ(NamesOf(mail), (QStringList{QStringLiteral("11comtextjj.txt"), QStringLiteral("Attchment.txt"),
                                          QStringLiteral("TextFile1 (2).txt"), QStringLiteral("_escape.txt")}));
    EXPECT_EQ(FileOf(mail, QStringLiteral("Attchment.txt")),
              exporttest::Utf16Le(QStringLiteral("TextFile1 (2).txt\tTextFile1.txt\r\n_escape.txt\t../escape.txt\r\n")));
    EXPECT_EQ(FileOf(mail, QStringLiteral("TextFile1 (2).txt")), QByteArray("attached"));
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
    EXPECT_EQ(NamesOf(task), (QStringList{QStringLiteral("11comtextjj.txt"), QStringLiteral("aasesedd.eml")}));
    EXPECT_TRUE(FileOf(task, QStringLiteral("11comtextjj.txt")).endsWith(exporttest::Utf16Le(QStringLiteral("<ITEM>Owner : Ann</ITEM>\r\n"))));
    EXPECT_TRUE(FileOf(task, QStringLiteral("aasesedd.eml")).startsWith("Date: "));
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
    StoppingBar(CNotesSource &source, QString stopAt) : m_source(source), m_stopAt(std::move(stopAt)) {}
    void SetText(const QString &text) override
    {
        NotedBar::SetText(text);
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
        for (int i = 1; i <= 4; ++i)
            entries << notesrt::EntrySpec::document(builder.addDocument(
                exporttest::Doc({TextItem("Subject", QStringLiteral("Mail %1").arg(i))})));
        builder.addViewFolder(QStringLiteral("($Inbox)"), true, entries);
        builder.finish();
    }
    TestEngineControl control(recordPath);
    SavingRun run;
    StoppingBar itemBar(run.source, QStringLiteral("Saving Item 2 of 4 ..."));
    exporttest::NotedBar stepBar;
    ASSERT_TRUE(run.Start(dbPath, &itemBar, &stepBar)) << run.source.GetErrorText().toStdString();
    EXPECT_EQ(run.source.SaveFolderItems(QStringLiteral("($Inbox)\\")), 1);
    run.End();
    const CNotesSource &source = run.source;

    EXPECT_EQ(itemBar.texts, (QStringList{QStringLiteral("Saving Item 1 of 4 ..."), QStringLiteral("Saving Item 2 of 4 ...")}));
    EXPECT_EQ(source.m_nItemsSaved, 2);
    QString workFolder;
    for (const QJsonObject &event : readRecording(recordPath))
        if (event.value("command").toInt() == 1126)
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
    const LNDatetime day = LNDatetime::fromParts(QDate(2021, 6, 1), QTime(9, 0));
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
    const QStringList contacts{QStringLiteral("(My Contacts)\\"), QStringLiteral("($Contacts)\\"),
                               QStringLiteral("(My Contacts)2\\")};
    const QStringList calendar{QStringLiteral("($Calendar)\\"), QStringLiteral("($Meetings)\\")};
    const QStringList tasks{QStringLiteral("(To Do)\\"), QStringLiteral("Task\\")};

    TestEngineControl control(recordPath);
    SavingRun run;
    ASSERT_TRUE(run.Start(dbPath, nullptr, nullptr)) << run.source.GetErrorText().toStdString();
    run.source.SetFolderKindLists(&contacts, &calendar, &tasks);
    run.source.StartSourceFile();
    for (const auto &folder : folders)
        EXPECT_EQ(run.source.SaveFolderItems(QString::fromLatin1(folder.folder) + u'\\'), 1) << folder.folder;
    // The next source file saves its folders of these kinds again.
    run.source.StartSourceFile();
    EXPECT_EQ(run.source.SaveFolderItems(QStringLiteral("($Meetings)\\")), 1);
    run.End();

    EXPECT_EQ(SavedSubjects(recordPath), (QStringList{QStringLiteral("Meeting 1"), QStringLiteral("Contact 1"),
                                                      QStringLiteral("Task 1"), QStringLiteral("Meeting 2")}));
    EXPECT_EQ(run.source.m_nItemsSaved, 4);
    EXPECT_EQ(run.source.m_nItemsFailed, 0);
}

// A mail without sent date and without "OriginalModTime" is dated by its
// creation; one whose creation date cannot be read has no date at all, not the
// date of the mail before it.
TEST(SaveLoop, AMailWithoutCreationDateDoesNotTakeThePreviousOne)
{
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/created-loop.jsonl");
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/created-loop.nsf");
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
    notesrt::faults::inject(QStringLiteral("LNNote::GetCreated"), LNERR_READ_FAILED, QString(), second);
    EXPECT_EQ(run.source.SaveFolderItems(QStringLiteral("($Inbox)\\")), 1);
    notesrt::faults::clear();
    run.End();

    const std::vector<QStringList> records = SavedRecords(recordPath);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].value(3), QStringLiteral("01/01/2020 09:00:00 AM"));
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
        mime.mimeStream = QByteArray("MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nHello MIME\r\n");
        builder.addViewFolder(QStringLiteral("($Inbox)"), true, {notesrt::EntrySpec::document(builder.addDocument(mime))});
        builder.finish();
    }
    TestEngineControl control(recordPath);
    SavingRun run;
    ASSERT_TRUE(run.Start(dbPath, nullptr, nullptr)) << run.source.GetErrorText().toStdString();
    run.source.SetSavingMode(2);
    EXPECT_EQ(run.source.SaveFolderItems(QStringLiteral("($Inbox)\\")), 1);
    run.End();

    QString workFolder;
    for (const QJsonObject &event : readRecording(recordPath)) {
        if (event.value("command").toInt() != 1126)
            continue;
        workFolder = event.value("fields").toObject().value("workFolder").toString();
        EXPECT_TRUE(FileOf(event, QStringLiteral("EmlFile.Eml")).contains("Hello MIME"));
    }
    ASSERT_FALSE(workFolder.isEmpty());
    EXPECT_EQ(QDir(workFolder).entryList(QDir::Files), QStringList());
}
