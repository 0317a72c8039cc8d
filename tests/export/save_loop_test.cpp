// A small database through the save loop into the test engine: every command and
// every file the engine received.

#include "engine_recording.h"
#include "engine_test_frame.h"
#include "export/engine_client.h"
#include "export_test_util.h"
#include "notes_test_frame.h"
#include "notes/notes_source.h"
#include "platform/notes/database_builder.h"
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
    QStringList subjects;
    QString workFolder;
    for (const QJsonObject &event : readRecording(recordPath)) {
        if (event.value("command").toInt() != 1126)
            continue;
        workFolder = event.value("fields").toObject().value("workFolder").toString();
        subjects << ferry::fromUtf16Le(FileOf(event, QStringLiteral("11comtextjj.txt"))).split(QStringLiteral("\r\n")).value(9);
    }
    EXPECT_EQ(subjects, (QStringList{QStringLiteral("Mail 1"), QStringLiteral("Mail 2")}));
    // The item in progress was cleaned up as well.
    EXPECT_EQ(QDir(workFolder).entryList(QDir::Files), QStringList());
}
