/*
 * Tests how a folder's documents are listed as rows through ListFolderItems, using a recording
 * list that keeps each row's kind, columns and note id. The fixture builds one database with a
 * document of each kind and three folders, then opens it, so each test just lists a folder and
 * inspects the rows. The same folders are used to check progress reporting to the wait dialog,
 * stopping between entries, and skipping a document whose read fails.
 */
#include "notes_fixture.h"
#include "recording_controls.h"
#include "scoped_time_zone.h"

using notesrt::EntrySpec;
using notesrt::ItemSpec;

namespace {

LNDatetime Date(int y, int m, int d, int h = -1)
{
    // A negative hour leaves the time unset, so Date(2021, 8, 2) is a day with no time.
    return LNDatetime::fromParts(QDate(y, m, d), h < 0 ? std::optional<QTime>() : QTime(h, 0, 0));
}

} // namespace

class ItemList : public NotesFixture
{
protected:
    void SetUp() override
    {
        NotesFixture::SetUp();
        path = NewDatabasePath();
        notesrt::DatabaseBuilder builder(path);
        // Folder entries refer to note ids, so each document is added before any folder that lists
        // it; task and created come before Dated for that reason.
        mail = builder.addDocument(Doc({TextItem("Subject", "Hello"), TextItem("From", "CN=Ann Lee/O=Corp"),
                                        ItemSpec::datetimes("PostedDate", {Date(2021, 5, 6, 10)})},
                                       {{"a.pdf", QByteArray(10, 'x')}}));
        unsent = builder.addDocument(Doc({TextItem("Subject", "Draft"), TextItem("From", "CN=Bo Li/O=Corp"),
                                          TextItem("INetFrom", "bo@corp.example")}));
        meeting = builder.addDocument(Doc({TextItem("Subject", "Meet"), TextItem("Location", "Room 1"),
                                           ItemSpec::datetimes("STARTDATETIME", {Date(2021, 7, 1, 9)})}));
        journal = builder.addDocument(Doc({TextItem("Subject", "Diary"),
                                           ItemSpec::datetimes("DiaryDate", {Date(2021, 8, 2), Date(2021, 8, 3)})}));
        contact = builder.addDocument(Doc({TextItem("FirstName", "Cy"), TextItem("LastName", "Wu")}));
        group = builder.addDocument(Doc({TextItems("Members", {"a", "b"}), TextItem("Subject", "G")}));
        // The inbox holds six documents and one category row. The category row yields no row, so
        // listing it gives six.
        builder.addViewFolder(QStringLiteral("($Inbox)"), true,
                              {EntrySpec::document(mail), EntrySpec::categoryRow("Category"), EntrySpec::document(unsent),
                               EntrySpec::document(meeting), EntrySpec::document(journal),
                               EntrySpec::document(contact), EntrySpec::document(group)});
        // The same mail six times, used to count progress and to stop between entries.
        builder.addViewFolder(QStringLiteral("Six"), true,
                              {EntrySpec::document(mail), EntrySpec::document(mail), EntrySpec::document(mail),
                               EntrySpec::document(mail), EntrySpec::document(mail), EntrySpec::document(mail)});
        task = builder.addDocument(Doc({TextItem("Subject", "Do"), TextItem("From", "CN=Di Po/O=Corp"),
                                        ItemSpec::datetimes("STARTDATETIME", {Date(2021, 9, 1)}),
                                        ItemSpec::datetimes("DueDate", {Date(2021, 9, 9)})}));
        created = builder.addDocument(Doc({ItemSpec::datetimes("TimeCreated", {Date(2021, 10, 1)}),
                                           ItemSpec::datetimes("DiaryDate", {Date(2021, 10, 2)})}));
        builder.addViewFolder(QStringLiteral("Dated"), true,
                              {EntrySpec::document(task), EntrySpec::document(created), EntrySpec::document(group)});
        builder.finish();
        QStringList folders;
        ASSERT_EQ(source.OpenNsfAndListFolders(path, QString(), folders, 1, 2), 1);
    }

    QString path;
    NOTEID mail = 0, unsent = 0, meeting = 0, journal = 0, contact = 0, group = 0, task = 0, created = 0;
};

TEST_F(ItemList, OneRowPerDocumentByKind)
{
    RecordingItemList list;
    source.ListFolderItems(list, QStringLiteral("($Inbox)\\"));
    ASSERT_EQ(list.m_rows.size(), 6);

    const auto &m = list.m_rows[0];
    EXPECT_EQ(m.kind, 2);
    // The sender column shows the common name taken from the hierarchical From value.
    EXPECT_EQ(m.columns[0], QStringLiteral("Ann Lee"));
    EXPECT_EQ(m.columns[1], QStringLiteral("Hello"));
    // The posted date, as month/day/year with a 12-hour clock.
    EXPECT_EQ(m.columns[2], QStringLiteral("05/06/2021 10:00:00 AM"));
    EXPECT_FALSE(m.columns[3].isEmpty());
    // The attachment column holds the name, then Size : and the byte count, with a blank at the
    // end.
    EXPECT_EQ(m.columns[4], QStringLiteral("a.pdf Size :10 "));
    EXPECT_EQ(m.data, mail);

    const auto &u = list.m_rows[1];
    // From holds only a Notes name, so the row shows INetFrom.
    EXPECT_EQ(u.columns[0], QStringLiteral("bo@corp.example"));
    EXPECT_EQ(u.columns[2], QStringLiteral("01/01/2020 09:00:00 AM")); // no sent date: created
    EXPECT_FALSE(u.hasAttachmentText);
    EXPECT_EQ(u.data, unsent);

    EXPECT_EQ(list.m_rows[2].kind, 3);
    EXPECT_EQ(list.m_rows[2].columns[2], QStringLiteral("07/01/2021 09:00:00 AM"));
    EXPECT_EQ(list.m_rows[3].kind, 9);
    // A journal shows every DiaryDate value, date only, joined by ;.
    EXPECT_EQ(list.m_rows[3].columns[2], QStringLiteral("08/02/2021;08/03/2021"));

    const auto &c = list.m_rows[4];
    EXPECT_EQ(c.kind, 4);
    // A contact's columns are label : value lines ending in CRLF, one per field, with empty fields
    // kept.
    EXPECT_TRUE(c.columns[0].startsWith(QStringLiteral("From : \r\nFull Name : \r\n")));
    EXPECT_TRUE(c.columns[0].contains(QStringLiteral("\r\nFirst Name : Cy\r\n")));
    EXPECT_TRUE(c.columns[0].contains(QStringLiteral("\r\nMisc Phone2 : \r\n")));
    EXPECT_TRUE(c.columns[1].startsWith(QStringLiteral("Cell Phone Number : \r\n")));
    EXPECT_TRUE(c.columns[2].endsWith(QStringLiteral("Attachments : \r\n")));
    EXPECT_EQ(c.data, contact);

    EXPECT_EQ(list.m_rows[5].kind, 11);
}

TEST_F(ItemList, DateColumnByKind)
{
    RecordingItemList list;
    // The folder name needs no trailing backslash; the inbox is also listed without one below.
    source.ListFolderItems(list, QStringLiteral("Dated"));
    ASSERT_EQ(list.m_rows.size(), 3);
    EXPECT_EQ(list.m_rows[0].kind, 5);
    EXPECT_EQ(list.m_rows[0].columns[0], QStringLiteral("Di Po"));
    EXPECT_EQ(list.m_rows[0].columns[2], QStringLiteral("09/01/2021")); // start, not due
    EXPECT_EQ(list.m_rows[1].kind, 9);
    EXPECT_EQ(list.m_rows[1].columns[2], QStringLiteral("10/01/2021")); // created before diary date
    EXPECT_EQ(list.m_rows[2].kind, 11);
    EXPECT_EQ(list.m_rows[2].columns[1], QStringLiteral("G"));
    EXPECT_EQ(list.m_rows[2].columns[2], QStringLiteral("01/01/2020 09:00:00 AM")); // no sent date: created
}

TEST_F(ItemList, DatesShowTheLocalTimeOfTheMachine)
{
    // The values were stored at +00:00: a date with a time shows the local time of
    // its instant, a date alone shows as stored.
    const struct {
        const char *zone;
        const char *mail, *meeting;
    } cases[] = {
        {"Asia/Tokyo", "05/06/2021 07:00:00 PM", "07/01/2021 06:00:00 PM"},
        {"America/New_York", "05/06/2021 06:00:00 AM", "07/01/2021 05:00:00 AM"},
    };
    // The stored values are 10:00 and 09:00 UTC. Tokyo (+9) shows 07:00 PM and 06:00 PM, and New
    // York in summer (-4) shows 06:00 AM and 05:00 AM.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zone);
        const ferrytest::ScopedTimeZone zone(c.zone);
        RecordingItemList list;
        source.ListFolderItems(list, QStringLiteral("($Inbox)\\"));
        ASSERT_EQ(list.m_rows.size(), 6);
        EXPECT_EQ(list.m_rows[0].columns[2], QString::fromLatin1(c.mail));
        EXPECT_EQ(list.m_rows[2].columns[2], QString::fromLatin1(c.meeting));
        // The date-only journal value is the same in every zone.
        EXPECT_EQ(list.m_rows[3].columns[2], QStringLiteral("08/02/2021;08/03/2021"));
    }
}

TEST_F(ItemList, ProgressOfSixEntriesAndExactNames)
{
    RecordingLog log;
    RecordingWaitDialog wait(log);
    // The wait dialog records each progress position into log.
    source.SetWaitDialog(&wait);
    RecordingItemList list;
    source.ListFolderItems(list, QStringLiteral("Six"));
    EXPECT_EQ(list.m_rows.size(), 6);
    // The position grows by 10 per entry listed.
    EXPECT_EQ(log.lines(), QStringList({"pos 10", "pos 20", "pos 30", "pos 40", "pos 50", "pos 60"}));

    RecordingItemList none;
    // Folder names are exact: the lower-case inbox and an unknown folder both list no rows.
    source.ListFolderItems(none, QStringLiteral("($inbox)\\"));
    source.ListFolderItems(none, QStringLiteral("Nowhere"));
    EXPECT_TRUE(none.m_rows.isEmpty());
}

TEST_F(ItemList, StopBetweenEntriesKeepsTheRowsListed)
{
    class StoppingList : public RecordingItemList
    {
    public:
        explicit StoppingList(CNotesSource &source) : m_source(source) {}
        // Called once per row after its data is set. A stop requested on the second row ends the
        // listing before the third.
        void SetLastRowData(quint32 data) override
        {
            RecordingItemList::SetLastRowData(data);
            if (m_rows.size() == 2)
                m_source.RequestStop();
        }
        CNotesSource &m_source;
    } list(source);
    source.ListFolderItems(list, QStringLiteral("Six"));
    EXPECT_EQ(list.m_rows.size(), 2);
}

TEST_F(ItemList, UnreadableDocumentIsSkipped)
{
    // Only the read of the unsent document fails, since the fault is tied to its note id.
    notesrt::faults::inject(QStringLiteral("LNVFEntry::GetDocument"), LNERR_NOTE_NOT_FOUND, QString(), unsent);
    RecordingItemList list;
    source.ListFolderItems(list, QStringLiteral("($Inbox)"));
    ASSERT_EQ(list.m_rows.size(), 5);
    // The failed document leaves no row and no gap: meeting follows mail directly.
    EXPECT_EQ(list.m_rows[1].data, meeting);
}
