/*
 * Tests how Notes folder paths become target folder paths and folder kinds, and how the saver and
 * target session use that mapping. The first two tests call TargetFolderKind and
 * MapTargetFolderPath directly on tables of cases. The third drives CFolderSaver through the
 * profile settings and a marker file in its program folder. The fourth builds a Notes database,
 * opens a mailbox target on the recording test engine, and checks the folder-creation and item
 * commands the saver sends. The last checks that a stop set before OpenPstTarget starts no engine.
 */
#include "export/folder_name_map.h"
#include "export/folder_saver.h"
#include "export/target_session.h"

#include "engine_recording.h"
#include "engine_test_frame.h"
#include "notes/notes_source.h"
#include "notes_test_frame.h"
#include "platform/text/utf16_file.h"
#include "platform/settings/profile_settings.h"
#include "test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace ferrytest::engine;

namespace {

// Paths grouped by kind and handed to the mapping as FolderKindLists. A path listed here maps to
// its kind's name ahead of any name pairs, so "(My Contacts)\\" gives "Contacts\\" and "(To Do)\\"
// gives "Task\\".
const QStringList kContacts = { QStringLiteral("($Contacts)\\"), QStringLiteral("(My Contacts)\\") };
const QStringList kCalendar = { QStringLiteral("($Meetings)\\"), QStringLiteral("($Calendar)\\") };
const QStringList kTasks = { QStringLiteral("(To Do)\\"), QStringLiteral("Task\\") };
const FolderKindLists kLists { &kContacts, &kCalendar, &kTasks };

struct MappingCase {
    const char *notesPath;
    const char *pairs;
    // Index of the last name pair that applies: 0 applies only the first pair, 1 the first two,
    // and a negative value applies none.
    int lastIndex;
    bool marker;
    const char *target;
};

} // namespace

TEST(FolderKind, SubstringsDecideWithCalendarOverJournalOverTasksOverContacts)
{
    // Each pair is a path and its expected kind number. The match is on case-sensitive substrings
    // ending in a backslash, so "contacts\\" and "Calendar" without its backslash give 0.
    // "Journal\\Calendar\\" gives the calendar's 4 even though it also names a journal.
    const std::vector<std::pair<const char *, int>> cases = {
        { "Inbox\\", 0 },
        { "Contacts\\", 3 },
        { "My Contacts\\", 3 },
        { "Family Contacts\\", 3 },
        { "contacts\\", 0 },             // case-sensitive
        { "Projects\\By Company\\", 3 },
        { "To Do\\", 2 },
        { "Task\\", 0 },                  // neither "Tasks\" nor "To Do\"
        { "People\\Tasks\\", 2 },         // tasks over contacts
        { "Journal\\", 6 },
        { "Journals\\", 0 },
        { "Journal\\Calendar\\", 4 },     // calendar comes last
        { "Calendar\\", 4 },
        { "($Calendar)\\", 4 },
        { "Archive\\Alarms\\", 4 },
        { "Calendar", 0 },                // no backslash after the level
    };
    // Streaming the path names the failing case, since every case runs inside this one test.
    for (const auto &[path, kind] : cases)
        EXPECT_EQ(TargetFolderKind(QString::fromUtf8(path)), kind) << path;
}

TEST(FolderNameMapping, SystemTablePairsMarkerAndKindLists)
{
    // The cases go through the fixed table of system names, the name pairs with their last index,
    // the marker, and the kind lists, in that order of sections.
    const MappingCase cases[] = {
        { "($Inbox)\\", "", 0, false, "Inbox\\" },
        { "($Meetings)\\", "", 0, false, "Calendar\\" },
        { "($Contacts)\\", "", 0, false, "Contacts\\" },
        { "(To Do)\\", "", 0, false, "Task\\" },
        { "($ToDo)\\", "", 0, false, "To Do\\" },
        { "($JunkMail)\\", "", 0, false, "Junk Mails\\" },
        { "($Follow-Up)\\", "", 0, false, "Follow Up\\" },
        { "($All)\\", "", 0, false, "All\\" },
        { "($Sent)\\", "", 0, false, "Sent\\" },
        { "($Trash)\\", "", 0, false, "Trash\\" },
        { "($Alarms)\\", "", 0, false, "Alarms\\" },
        { "($Drafts)\\", "", 0, false, "Drafts\\" },
        { "($Journal)\\", "", 0, false, "Journal\\" },
        { "($People)\\", "", 0, false, "People\\" },
        { "($Calendar)\\", "", 0, false, "Calendar\\" },      // from the calendar list only
        { "($Inbox)\\Sub\\", "", 0, false, "($Inbox)\\Sub\\" }, // nested: unchanged
        { "($inbox)\\", "", 0, false, "($inbox)\\" },         // table is case-sensitive
        // The system Sent folder: table, then the pair, marker or not.
        { "($Sent)\\", "Sent,Sent Items,", 0, false, "Sent Items\\" },
        { "($Sent)\\", "Sent,Sent Items,", 0, true, "Sent Items\\" },
        // A folder whose own path is Sent\ (any case) is left alone with the marker.
        { "Sent\\", "Sent,Sent Items,", 0, false, "Sent Items\\" },
        { "Sent\\", "Sent,Sent Items,", 0, true, "Sent\\" },
        { "SENT\\", "SENT,Sent Items,", 0, true, "SENT\\" },
        { "SENT\\", "SENT,Sent Items,", 0, false, "Sent Items\\" },
        // "My Int Item" 0 applies the first pair only; pairs apply in sequence.
        { "B\\", "A,X,B,Y,", 0, false, "B\\" },
        { "B\\", "A,X,B,Y,", 1, false, "Y\\" },
        { "A\\", "A,B,B,C,", 1, false, "C\\" },
        { "A\\", "A,B,", -1, false, "A\\" },                 // negative count: no pairs
        { "Inbox\\", "inbox,Posteingang,", 0, false, "Inbox\\" }, // case-sensitive
        { "($Inbox)\\", "Inbox,Posteingang,", 0, false, "Posteingang\\" },
        // Missing commas give empty names; a huge count ends with the text.
        { "A\\", "A,B", 0, false, "\\" },
        { "A\\", "A,B,", 2147483647, false, "B\\" },
        // The kind lists win over the pairs.
        { "($Contacts)\\", "Contacts,People,", 0, false, "Contacts\\" },
    };
    for (const MappingCase &c : cases) {
        // Worked example: "A,B,B,C," with index 1 holds the pairs A to B and B to C, applied in
        // sequence, so "A\\" becomes "B\\" and then "C\\". With index 0 only the first pair would
        // apply.
        const FolderNamePairs pairs { QString::fromUtf8(c.pairs), c.lastIndex };
        EXPECT_EQ(MapTargetFolderPath(QString::fromUtf8(c.notesPath), pairs, c.marker, kLists),
                  QString::fromUtf8(c.target))
            << c.notesPath << " with \"" << c.pairs << "\" " << c.lastIndex << (c.marker ? " and marker" : "");
    }
}

TEST(FolderNameMapping, SaverReadsTheProfileAndTheMarkerFileForEveryFolder)
{
    // The trailing slash lets the marker's file name be appended directly further down.
    const QString programFolder = ferrytest::sandboxFolder() + QStringLiteral("/program/");
    QDir().mkpath(programFolder);
    CFolderSaver saver;
    saver.SetProgramFolder(programFolder);
    saver.SetFolderKindLists(&kContacts, &kCalendar, &kTasks);

    EXPECT_EQ(saver.TargetFolderPath(QStringLiteral("Sent\\")), "Sent\\");
    ASSERT_TRUE(ferry::WriteProfileString(QStringLiteral("My Section"), QStringLiteral("My String Item"),
                                          QStringLiteral("Sent,Sent Items,Drafts,Entwürfe,")));
    // Index 1 enables both pairs. "($Drafts)\\" is first mapped by the system table to "Drafts\\"
    // and then by the second pair to "Entwürfe\\".
    ASSERT_TRUE(ferry::WriteProfileInt(QStringLiteral("My Section"), QStringLiteral("My Int Item"), 1));
    EXPECT_EQ(saver.TargetFolderPath(QStringLiteral("Sent\\")), "Sent Items\\");
    EXPECT_EQ(saver.TargetFolderPath(QStringLiteral("($Drafts)\\")), QStringLiteral("Entwürfe\\"));

    QFile marker(programFolder + QStringLiteral("DuplicateFolder.txt"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_EQ(saver.TargetFolderPath(QStringLiteral("Sent\\")), "Sent\\");
    EXPECT_EQ(saver.TargetFolderPath(QStringLiteral("($Sent)\\")), "Sent Items\\");
    EXPECT_EQ(saver.TargetFolderPath(QStringLiteral("(My Contacts)\\")), "Contacts\\");
}

TEST(FolderSaver, CreatesTheMappedFolderAndSavesItsItemsOnlyWhenTheEngineCreatedIt)
{
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/saver-record.jsonl");
    const QString dbPath = ferrytest::sandboxFolder() + QStringLiteral("/saver.nsf");
    {
        // Each folder holds one document whose subject is the folder's own name, so each recorded
        // item shows which folder it came from.
        notesrt::DatabaseBuilder builder(dbPath);
        for (const char *name : { "($ToDo)", "(To Do)", "($Meetings)" }) {
            const NOTEID id = builder.addDocument(exporttest::Doc({ exporttest::TextItem("Subject", QString::fromLatin1(name)) }));
            builder.addViewFolder(QString::fromLatin1(name), true, { notesrt::EntrySpec::document(id) });
        }
        builder.finish();
    }
    TestEngineControl control(recordPath, QStringLiteral("1125:2"));
    TestFrame frame;
    NotingSleeper sleeper;
    CTargetSession session(frame);
    session.GetEngineClient().SetProgramFolder(testEngineFolder());
    session.GetEngineClient().SetSleeper(sleeper);
    ASSERT_EQ(session.OpenMailboxTarget(QStringLiteral("u"), QStringLiteral("s"), QString(), QStringLiteral("p"), 0),
              1);

    CNotesSource notes;
    ASSERT_EQ(notes.InitNotes(), 1);
    exporttest::NotesFrame notesFrame;
    notesFrame.path = dbPath;
    notes.SetMainFrame(&notesFrame);
    notes.SetSavingMode(1);
    // The Notes source sends its items through the same engine client the session opened.
    notes.m_pEngineClient = &session.GetEngineClient();
    QStringList folders;
    ASSERT_EQ(notes.OpenNsfAndListFolders(dbPath, QString(), folders, 1, 0), 1);

    CFolderSaver saver;
    saver.SetFolderKindLists(&kContacts, &kCalendar, &kTasks);
    saver.m_pNotes = &notes;
    saver.m_pTarget = &session;
    EXPECT_EQ(saver.SaveNotesFolder(QStringLiteral("($ToDo)\\")), 1);
    // SaveNotesFolder still returns 1 when the engine refuses the folder. The refusal shows only
    // in the items that are not sent.
    EXPECT_EQ(saver.SaveNotesFolder(QStringLiteral("(To Do)\\")), 1);   // the engine answers 0
    EXPECT_EQ(saver.SaveNotesFolder(QStringLiteral("($Meetings)\\")), 1);
    notes.CloseNotes();

    std::vector<std::pair<QString, int>> created;
    QStringList subjects;
    // Command 1125 carries each folder creation with its path and kind. Command 1126 carries an
    // item record file in UTF-16LE whose tenth line, index 9, is the subject.
    for (const QJsonObject &command : commands(readRecording(recordPath))) {
        if (command.value("command").toInt() == 1125)
            created.emplace_back(command.value("fields").toObject().value("folderPath").toString(),
                                 command.value("fields").toObject().value("folderKind").toInt());
        if (command.value("command").toInt() == 1126) {
            // A missing file decodes as empty bytes, and value(9) gives an empty string when there
            // are fewer lines, so a bad record shows up as an empty subject.
            const QString record = ferry::fromUtf16Le(fileBytes(command, QStringLiteral("11comtextjj.txt")).value_or(QByteArray()));
            subjects << record.split(QStringLiteral("\r\n")).value(9);
        }
    }
    EXPECT_EQ(created, (std::vector<std::pair<QString, int>> {
                           { "To Do\\", 2 }, { "Task\\", 0 }, { "Calendar\\", 4 } }));
    // The folder the engine did not create gets none of its documents.
    EXPECT_EQ(subjects, (QStringList { QStringLiteral("($ToDo)"), QStringLiteral("($Meetings)") }));
}

TEST(TargetSession, StopRequestedBeforeThePstJobStartsNoEngine)
{
    const QString recordPath = ferrytest::sandboxFolder() + QStringLiteral("/stop-record.jsonl");
    TestEngineControl control(recordPath);
    TestFrame frame;
    NotingSleeper noting;
    CTargetSession session(frame);
    session.GetEngineClient().SetProgramFolder(testEngineFolder());
    session.GetEngineClient().SetSleeper(noting);
    // The stop is set before the call, so OpenPstTarget must return 0 before launching anything.
    // The empty title and the empty recording both confirm no engine ran.
    session.m_bStopRequested = 1;
    EXPECT_EQ(session.OpenPstTarget(ferrytest::sandboxFolder() + u'/', QStringLiteral("a.pst"), 0, QString()), 0);
    EXPECT_TRUE(session.GetEngineClient().GetTitle().isEmpty());
    EXPECT_TRUE(readRecording(recordPath).empty());
}
