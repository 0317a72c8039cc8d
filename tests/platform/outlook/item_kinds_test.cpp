/*
 * Drives the scripted Outlook object model against a fresh PST file and checks the result in two
 * ways: it opens the file with the pst reader to read raw and named properties, and, when the
 * tools are installed, it searches the text that readpst and pffexport export. Each fixture test
 * makes a profile, logs on and adds a PST store. It then creates folders and items through
 * dispatch calls and saves them. Only saved items reach the file, and each tool run is preceded by
 * a flush. Time handling is checked under scoped machine zones: local times become UTC instants,
 * task days are kept as zoneless midnights, a repeated hour resolves to its later instant, and
 * dates before 1601 are refused. A separate suite compares the time-zone blobs byte by byte.
 */
#include "outlook_test_support.h"

#include "platform/outlook/item_data.h"
#include "platform/outlook/time_zone_blobs.h"
#include "platform/pst/store.h"
#include "scoped_time_zone.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace outlook;
using namespace outlooktest;
namespace tag = pst::tag;

namespace {

class OutlookItemKinds : public OutlookTest {
protected:
    // Gives each test its own directory, named after the test, so each test writes its own
    // kinds.pst; the profile is made before logon, and the store is added through the session's
    // Stores collection and kept as m_store for the helpers below.
    void SetUp() override
    {
        OutlookTest::SetUp();
        m_dir = freshFolder(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        m_path = m_dir + QStringLiteral("/kinds.pst");
        makeProfile(QStringLiteral("{TEMP}"), QStringLiteral("MSPST MS"));
        m_session = logon(QStringLiteral("{TEMP}"));
        m_store = m_session.getProperty(dispid::session::Stores).toDispatch().invokeMethod(dispid::stores::AddPSTStore, {m_path, 1, QStringLiteral("KINDS")}).toDispatch();
    }

    // Adds a new folder of class cls directly under the store's root folder and returns it; tests
    // call it once per folder name, and the pst checks later find the folder by that name with
    // findChild.
    DispatchRef folder(const QString &name, const QString &cls)
    {
        DispatchRef folders = m_store.getProperty(dispid::store::RootFolder).toDispatch().getProperty(dispid::folder::Folders).toDispatch();
        return folders.invokeMethod(dispid::folders::Add, {name, cls}).toDispatch();
    }

    // Creates an unsaved item of message class cls in the folder's Items; nothing of it reaches
    // the file until Save is invoked on it.
    static DispatchRef add(const DispatchRef &folder, const QString &cls)
    {
        return folder.getProperty(dispid::folder::Items).toDispatch().invokeMethod(dispid::items::Add, {cls}).toDispatch();
    }

    // readpst's text of the whole store (appointments as iCalendar, contacts as vCards).
    QByteArray readpstText()
    {
        m_store.invokeMethod(dispid::store::Flush); // other programs read what a flush left
        const QString out = m_dir + QStringLiteral("/readpst");
        // Clearing the directory first keeps output from an earlier call in the same test from
        // matching.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        run(QStringLiteral("readpst"), {QStringLiteral("-j"), QStringLiteral("0"), QStringLiteral("-o"), out, m_path});
        return allText(out);
    }

    // pffexport's text of the whole store; the tool writes under target with .export appended, so
    // that directory is cleared beforehand and read afterwards.
    QByteArray pffText()
    {
        m_store.invokeMethod(dispid::store::Flush);
        const QString target = m_dir + QStringLiteral("/pff");
        QDir(target + QStringLiteral(".export")).removeRecursively();
        run(QStringLiteral("pffexport"), {QStringLiteral("-q"), QStringLiteral("-t"), target, m_path});
        return allText(target + QStringLiteral(".export"));
    }

    // m_dir is this test's directory and m_path the PST inside it; m_session and m_store live for
    // the whole test so later helpers can flush and reach the root folder.
    QString m_dir, m_path;
    DispatchRef m_session, m_store;
};

// Builds a date-time variant from a local time of the machine's current zone, so the instant it
// names depends on any ScopedTimeZone in force at the call.
Variant at(int y, int mo, int d, int h = 0, int mi = 0) { return Variant::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi))); }

// readpst's UTC form of a local time of this machine ("20190315T000000Z" for 09:00 in Tokyo).
QByteArray utcStamp(const QDate &day, const QTime &time)
{
    // toUTC applies the zone in force when it is called, so a caller inside a scoped zone gets
    // that zone's offset.
    return QDateTime(day, time).toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

// A stored time as pffexport and readpst show it: the UTC instant.
QDateTime storedUtc(const pst::PropValue &value)
{
    // A PST time counts 100-nanosecond ticks since 1 January 1601 UTC: dividing by 10000 gives
    // milliseconds, and subtracting 11644473600000, the milliseconds from 1601 to 1970, gives Qt's
    // epoch value. Example: 24610000000 ticks is 2461 seconds, which becomes 1601-01-01 00:41:01
    // UTC.
    return QDateTime::fromMSecsSinceEpoch(qint64(value.asTime().value / 10000ULL) - 11644473600000LL, Qt::UTC);
}

} // namespace

TEST_F(OutlookItemKinds, AppointmentsCarryTheirTimesPlaceAndRecurrence)
{
    DispatchRef calendar = folder(QStringLiteral("Calendar"), QStringLiteral("IPF.Appointment"));
    // The recurrences the engine sets, as the calendar reader shows them.
    struct Case {
        const char *subject;
        // type is the RecurrenceType value; instance, mask, month and occurrences reach the
        // pattern only when nonzero; endMonth names a month of 2019 whose 30th becomes
        // PatternEndDate and is used in place of a count.
        int type, instance, mask, month, occurrences, endMonth;
        // rrule is the line that readpst must print for the series.
        const char *rrule;
        QDate first; // the day of the first occurrence, which starts at 09:00 local time
    };
    // Each first day follows from Friday 15 March 2019. Weekly with mask 2, Monday as BYDAY=MO
    // shows, moves to the 18th. The second Wednesday of March is the 13th, which is before the
    // start, so by position moves to 10 April. Ending on 30 September keeps March through
    // September, seven months, hence COUNT=7.
    const std::vector<Case> cases = {
        {"daily", 0, 0, 0, 0, 5, 0, "RRULE:FREQ=DAILY;COUNT=5", QDate(2019, 3, 15)},
        {"weekly", 1, 2, 2, 0, 10, 0, "RRULE:FREQ=WEEKLY;COUNT=10;BYDAY=MO", QDate(2019, 3, 18)},
        {"monthly by position", 3, 2, 8, 0, 4, 0, "RRULE:FREQ=MONTHLY;COUNT=4;BYSETPOS=2;BYDAY=WE", QDate(2019, 4, 10)},
        {"monthly until", 2, 0, 0, 0, 0, 9, "RRULE:FREQ=MONTHLY;COUNT=7;BYMONTHDAY=15", QDate(2019, 3, 15)},
        {"yearly", 5, 0, 0, 12, 3, 0, "RRULE:FREQ=YEARLY;COUNT=3;BYMONTHDAY=15;BYMONTH=12", QDate(2019, 12, 15)},
    };
    // Every series has the same Start and End on 15 March; only the pattern moves the first
    // occurrence.
    for (const Case &c : cases) {
        DispatchRef a = add(calendar, QStringLiteral("IPM.Appointment"));
        a.setProperty(dispid::item::Subject, QString::fromLatin1(c.subject));
        a.setProperty(dispid::item::Start, at(2019, 3, 15, 9));
        a.setProperty(dispid::item::End, at(2019, 3, 15, 10));
        DispatchRef r = a.invokeMethod(dispid::item::GetRecurrencePattern).toDispatch();
        // NoEndDate is cleared, so either the count or PatternEndDate ends each series.
        r.setProperty(dispid::recurrence::NoEndDate, false);
        r.setProperty(dispid::recurrence::RecurrenceType, c.type);
        // A zero leaves the property unset, so a pattern without an instance, mask or month keeps
        // whatever it already holds.
        if (c.instance)
            r.setProperty(dispid::recurrence::Instance, c.instance);
        if (c.mask)
            r.setProperty(dispid::recurrence::DayOfWeekMask, c.mask);
        if (c.month)
            r.setProperty(dispid::recurrence::MonthOfYear, c.month);
        if (c.occurrences)
            r.setProperty(dispid::recurrence::Occurrences, c.occurrences);
        if (c.endMonth)
            r.setProperty(dispid::recurrence::PatternEndDate, at(2019, c.endMonth, 30));
        // Duration is in minutes and matches the hour between Start and End.
        r.setProperty(dispid::recurrence::Duration, 60);
        // The item must already report itself as recurring before Save.
        EXPECT_TRUE(a.getProperty(dispid::item::IsRecurring).toBool());
        a.invokeMethod(dispid::item::Save);
    }
    // A single appointment: place, all day, meeting, categories and a time-zone blob stored as given.
    DispatchRef single = add(calendar, QStringLiteral("IPM.Appointment"));
    single.setProperty(dispid::item::Subject, QStringLiteral("Offsite"));
    single.setProperty(dispid::item::Start, at(2019, 5, 6));
    single.setProperty(dispid::item::End, at(2019, 5, 7));
    single.setProperty(dispid::item::Location, QStringLiteral("Room : 4"));
    single.setProperty(dispid::item::AllDayEvent, true);
    single.setProperty(dispid::item::MeetingStatus, 1);
    single.setProperty(dispid::item::Categories, QStringLiteral("Travel; Team"));
    // The tag is the ID that GetIDsFromNames returns for 0x825E in the given property set, with
    // the binary type 0x0102 in its low word, so that Fields can set the property as raw bytes.
    const int32_t tzTag = single.invokeMethod(dispid::item::GetIDsFromNames, {QStringLiteral("{00062002-0000-0000-C000-000000000046}"), 0x825E}).toInt32() | 0x0102;
    const QByteArray tz = QByteArray::fromHex("02013000020000000000000000000000");
    single.setProperty(dispid::item::Fields, {tzTag}, tz);
    // Reading back through Fields before Save must give the same bytes.
    EXPECT_EQ(single.getProperty(dispid::item::Fields, {tzTag}).toBytes(), tz);
    single.invokeMethod(dispid::item::Save);

    pst::Store store = pst::Store::open(m_path.toStdString(), false);
    const pst::Folder cal = *store.ipmSubtree().findChild(u"Calendar");
    // The single appointment was saved last, so it is the last of the folder's message IDs.
    const pst::StoredMessage offsite = cal.message(cal.messageIds().back());
    const auto stored = offsite.getNamed(pst::NamedProperty::byId(pst::psetid::Appointment, 0x825E));
    ASSERT_TRUE(stored);
    // The stored blob must equal what was set, byte for byte.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(stored->raw().data()), qsizetype(stored->raw().size())), tz);
    // The named IDs 0x8215 and 0x8217 are expected to hold the values given to AllDayEvent (true)
    // and MeetingStatus (1).
    EXPECT_TRUE(offsite.getNamed(pst::NamedProperty::byId(pst::psetid::Appointment, 0x8215))->asBool());
    EXPECT_EQ(offsite.getNamed(pst::NamedProperty::byId(pst::psetid::Appointment, 0x8217))->asInt32(), 1);

    // When either tool is absent the test is skipped, after the pst checks above have run.
    if (!haveTool(QStringLiteral("readpst")) || !haveTool(QStringLiteral("pffexport")))
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const QByteArray ics = readpstText();
    for (const Case &c : cases) {
        // Each event is found by its whole SUMMARY line, newline included, and cut at the
        // END:VEVENT that follows it.
        const qsizetype at = ics.indexOf(QByteArray("SUMMARY:") + c.subject + "\n");
        ASSERT_GE(at, 0) << c.subject;
        const QByteArray event = ics.mid(at, ics.indexOf("END:VEVENT", at) - at);
        EXPECT_TRUE(event.contains(c.rrule)) << c.subject << "\n" << event.toStdString();
        // DTSTART is compared with the UTC form of 09:00 local on the first occurrence's day, so
        // the check holds in whatever zone the machine runs.
        EXPECT_TRUE(event.contains("DTSTART;VALUE=DATE-TIME:" + utcStamp(c.first, QTime(9, 0)))) << c.subject << "\n" << event.toStdString();
    }
    EXPECT_TRUE(ics.contains("LOCATION:Room : 4"));
    const QByteArray pff = pffText();
    // Only the weekly series is checked in pffexport's wording; a failure prints the first 3000
    // characters.
    EXPECT_TRUE(pff.contains("Recurrence pattern:\t\t\tevery 1 week(s) on Monday")) << pff.left(3000).toStdString();
    EXPECT_TRUE(pff.contains("Location:\t\t\t\tRoom : 4"));
}

// A contact's plain fields, its two addresses and a photo handled the way the engine handles it
// must survive into the store and into both exports.
TEST_F(OutlookItemKinds, ContactsKeepTheirFieldsEmailsAndPhoto)
{
    DispatchRef contacts = folder(QStringLiteral("Contacts"), QStringLiteral("IPF.Contact"));
    DispatchRef c = add(contacts, QStringLiteral("IPM.Contact"));
    struct Field {
        DispId id;
        const char *value;
    };
    const std::vector<Field> fields = {
        {dispid::item::FirstName, "Grace"}, {dispid::item::LastName, "Hopper"}, {dispid::item::CompanyName, "US Navy"},
        {dispid::item::JobTitle, "Rear Admiral"}, {dispid::item::BusinessTelephoneNumber, "+1 555 0100"},
        {dispid::item::MobileTelephoneNumber, "+1 555 0199"}, {dispid::item::HomeAddressCity, "Arlington"},
        {dispid::item::BusinessAddressStreet, "1 Navy Way"}, {dispid::item::Email1Address, "grace@navy.example"},
        {dispid::item::Email2Address, "ghopper@home.example"}, {dispid::item::WebPage, "https://navy.example/grace"},
    };
    for (const Field &f : fields)
        c.setProperty(f.id, QString::fromUtf8(f.value));
    // Only the first address is given an explicit SMTP type.
    c.setProperty(dispid::item::Email1AddressType, QStringLiteral("SMTP"));
    // The engine's photo step: the photo came as an attachment; it is saved to a
    // file, removed from the attachments and given as the picture.
    const QString photo = m_dir + QStringLiteral("/ContactPhoto.jpg");
    // The length is given explicitly: 4 leading bytes, 15 characters of text and 2 trailing bytes
    // make 21.
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0 picture bytes \xFF\xD9", 21);
    {
        QFile f(photo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpeg);
    }
    const QString report = m_dir + QStringLiteral("/report.doc");
    {
        QFile f(report);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("report");
    }
    DispatchRef attachments = c.getProperty(dispid::item::Attachments).toDispatch();
    // Attachments.Add takes a source path, type 1 (by value), a position and a display name; the
    // photo goes to position 1 and the report to position 2.
    attachments.invokeMethod(dispid::attachments::Add, {photo, 1, 1, QStringLiteral("ContactPhoto.jpg")});
    attachments.invokeMethod(dispid::attachments::Add, {report, 1, 2, QStringLiteral("report.doc")});
    // Item is 1-based, and index 0 is refused in the failure test below, so 1 is the photo.
    DispatchRef first = attachments.getProperty(dispid::attachments::Item, {1}).toDispatch();
    ASSERT_EQ(first.getProperty(dispid::attachment::FileName).toString(), QStringLiteral("ContactPhoto.jpg"));
    const QString saved = m_dir + QStringLiteral("/CONTACTPHOTO.JPG");
    first.invokeMethod(dispid::attachment::SaveAsFile, {saved});
    // Removing position 1 leaves only the report as an ordinary attachment before the picture is
    // added from the saved copy.
    attachments.invokeMethod(dispid::attachments::Remove, {1});
    c.invokeMethod(dispid::item::AddPicture, {saved});
    c.invokeMethod(dispid::item::AddPicture, {saved}); // a second picture replaces the first
    EXPECT_TRUE(c.getProperty(dispid::item::HasPicture).toBool());
    c.invokeMethod(dispid::item::Save);

    pst::Store store = pst::Store::open(m_path.toStdString(), false);
    const pst::Folder folder = *store.ipmSubtree().findChild(u"Contacts");
    // The folder holds only this contact, so its first message ID is the one saved above.
    const pst::StoredMessage m = folder.message(folder.messageIds().front());
    // The display name is built as first then last name, while readpst below prints FN as last
    // name, comma, first name.
    EXPECT_EQ(m.getString(pst::tag::DisplayName), u"Grace Hopper");
    // Two attachments remain: the report and exactly one picture, because the second AddPicture
    // replaced the first.
    ASSERT_EQ(m.attachments().size(), 2u);
    int photos = 0;
    for (const pst::StoredAttachment &a : m.attachments()) {
        // An attachment counts as the photo only when the contact-photo flag is present and true;
        // every other attachment must be the report.
        auto flag = a.props.find(pst::tagId(pst::tag::AttachmentContactPhoto));
        if (flag != a.props.end() && flag->second.asBool()) {
            ++photos;
            EXPECT_EQ(a.data(), pst::Bytes(jpeg.begin(), jpeg.end()));
        } else {
            EXPECT_EQ(a.fileName(), u"report.doc");
        }
    }
    EXPECT_EQ(photos, 1);
    // Named ID 0x8015 in the address set is expected true, in line with HasPicture above.
    EXPECT_TRUE(m.getNamed(pst::NamedProperty::byId(pst::psetid::Address, 0x8015))->asBool());

    if (!haveTool(QStringLiteral("readpst")) || !haveTool(QStringLiteral("pffexport")))
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const QByteArray vcard = readpstText();
    // The comma in FN is escaped as vCard text requires, and the work phone carries
    // TYPE=work,voice.
    for (const char *line : {"FN:Hopper\\, Grace", "N:Hopper;Grace;;;", "EMAIL:grace@navy.example", "TEL;TYPE=work,voice:+1 555 0100",
                             "ORG:US Navy", "TITLE:Rear Admiral"})
        EXPECT_TRUE(vcard.contains(line)) << line << "\n" << vcard.toStdString();
    const QByteArray pff = pffText();
    EXPECT_TRUE(pff.contains("Email address 2:\t\t\tghopper@home.example")) << pff.toStdString();
}

// One task, journal entry, sticky note and distribution list, each in its own folder, read back
// from the file and from both tools.
TEST_F(OutlookItemKinds, TasksJournalEntriesNotesAndListsShowInBothReaders)
{
    DispatchRef t = add(folder(QStringLiteral("Tasks"), QStringLiteral("IPF.TASK")), QStringLiteral("IPM.Task"));
    t.setProperty(dispid::item::Subject, QStringLiteral("Write report"));
    t.setProperty(dispid::item::Owner, QStringLiteral("Ann Smith"));
    t.setProperty(dispid::item::Mileage, QStringLiteral("12 km"));
    t.setProperty(dispid::item::BillingInformation, QStringLiteral("Project X"));
    t.setProperty(dispid::item::Companies, QStringLiteral("Acme; Globex"));
    t.setProperty(dispid::item::StartDate, at(2019, 3, 25));
    t.setProperty(dispid::item::DueDate, at(2019, 4, 1));
    t.invokeMethod(dispid::item::Save);

    // Journal entries use message class IPM.Activity; readpst emits them as VJOURNAL, with the
    // 11:00 local start in UTC.
    DispatchRef j = add(folder(QStringLiteral("Journals"), QStringLiteral("IPF.Journal")), QStringLiteral("IPM.Activity"));
    j.setProperty(dispid::item::Subject, QStringLiteral("Call with Bob"));
    j.setProperty(dispid::item::Type, QStringLiteral("Phone call"));
    j.setProperty(dispid::item::Companies, QStringLiteral("Acme"));
    j.setProperty(dispid::item::Start, at(2019, 4, 2, 11));
    j.invokeMethod(dispid::item::Save);

    // The note is created as IPM.Post and then given class IPM.StickyNote; its subject is never
    // set, yet the store holds "Buy milk", the body up to its first line break.
    DispatchRef n = add(folder(QStringLiteral("Notes"), QStringLiteral("IPF.StickyNote")), QStringLiteral("IPM.Post"));
    n.setProperty(dispid::item::Body, QStringLiteral("Buy milk\r\nand bread"));
    n.setProperty(dispid::item::MessageClass, QStringLiteral("IPM.StickyNote"));
    n.invokeMethod(dispid::item::Save);

    // AddMemberEx takes a name, an address and an address type; the second member is a group with
    // an empty address, and both members count.
    DispatchRef dl = add(folder(QStringLiteral("Lists"), QStringLiteral("IPF.CONTACT")), QStringLiteral("IPM.DistList"));
    dl.setProperty(dispid::item::DLName, QStringLiteral("Project team"));
    dl.setProperty(dispid::item::Description, QStringLiteral("Everyone on project X"));
    dl.invokeMethod(dispid::item::AddMemberEx, {QStringLiteral("Ann Smith"), QStringLiteral("ann@acme.example"), QStringLiteral("SMTP")});
    dl.invokeMethod(dispid::item::AddMemberEx, {QStringLiteral("Sales"), QString(), QStringLiteral("Group")});
    EXPECT_EQ(dl.getProperty(dispid::item::MemberCount).toInt32(), 2);
    dl.invokeMethod(dispid::item::Save);

    pst::Store store = pst::Store::open(m_path.toStdString(), false);
    const pst::Folder lists = *store.ipmSubtree().findChild(u"Lists");
    const pst::StoredMessage list = lists.message(lists.messageIds().front());
    // Named ID 0x8055 in the address set holds one binary entry per member, two here; the list's
    // Description is stored as its body.
    EXPECT_EQ(list.getNamed(pst::NamedProperty::byId(pst::psetid::Address, 0x8055))->asBinaries().size(), 2u);
    EXPECT_EQ(list.body(), u"Everyone on project X");
    const pst::Folder notes = *store.ipmSubtree().findChild(u"Notes");
    const pst::StoredMessage sticky = notes.message(notes.messageIds().front());
    EXPECT_EQ(sticky.messageClass(), u"IPM.StickyNote");
    EXPECT_EQ(sticky.subject(), u"Buy milk");

    if (!haveTool(QStringLiteral("readpst")) || !haveTool(QStringLiteral("pffexport")))
        GTEST_SKIP() << "readpst or pffexport is not installed";
    const QByteArray text = readpstText();
    EXPECT_TRUE(text.contains("BEGIN:VJOURNAL")) << text.toStdString();
    // In readpst's output, SUMMARY and DTSTART must be adjacent lines.
    EXPECT_TRUE(text.contains("SUMMARY:Call with Bob\nDTSTART;VALUE=DATE-TIME:" + utcStamp(QDate(2019, 4, 2), QTime(11, 0))))
        << text.toStdString();
    const QByteArray pff = pffText();
    // Each string is one line or fragment that pffexport's text must hold for the task, the list,
    // the note and the journal entry.
    for (const char *expected : {"Due date:\t\t\t\tApr 01, 2019", "Is complete:\t\t\t\tno", "Distribution list:\nName:\t\t\t\tProject team",
                                 "Note:", "Activity:", "Subject:\t\t\t\tBuy milk"})
        EXPECT_TRUE(pff.contains(expected)) << expected << "\n" << pff.toStdString();
}

// A task's start and due dates are days of the user's own zone: each is kept as
// that day's midnight with no zone, beside the instant at which the day begins
// (the common start and end), so a store written on a machine in Tokyo or New York
// shows the days the user gave in every reader. The time of day is dropped. The
// due day of a mail's flag is kept the same way, its reply time as an instant.
TEST_F(OutlookItemKinds, TaskDaysAreTheDaysGivenInEveryZone)
{
    DispatchRef tasks = folder(QStringLiteral("Tasks"), QStringLiteral("IPF.TASK"));
    DispatchRef inbox = folder(QStringLiteral("Inbox"), QStringLiteral("IPF.Note"));
    // The days are midnights labelled UTC because task days are stored without a zone; they must
    // be equal in every zone.
    const QDateTime startDay(QDate(2019, 3, 25), QTime(0, 0), Qt::UTC);
    const QDateTime dueDay(QDate(2019, 11, 3), QTime(0, 0), Qt::UTC); // New York leaves summer time
    const QDateTime flagDay(QDate(2019, 4, 1), QTime(0, 0), Qt::UTC);
    struct Expected {
        QString zone;
        QDateTime startBegins, dueBegins, replyTime;
    };
    std::vector<Expected> expected;
    // Example for Tokyo, UTC+9: the start day begins at 15:00 UTC on 24 March. In New York, 3
    // November begins in summer time, at 04:00 UTC, even though the clocks go back later that day.
    for (const char *zone : {"Asia/Tokyo", "America/New_York", "UTC"}) {
        // The machine zone is switched for one iteration; the expected instants are computed
        // inside it, so toUTC uses the same zone as the engine.
        const ferrytest::ScopedTimeZone scoped(zone);
        DispatchRef t = add(tasks, QStringLiteral("IPM.Task"));
        t.setProperty(dispid::item::Subject, QString::fromLatin1(zone));
        // 23:30 on the start day checks that the time of day is dropped: reading back gives
        // midnight.
        t.setProperty(dispid::item::StartDate, at(2019, 3, 25, 23, 30));
        t.setProperty(dispid::item::DueDate, at(2019, 11, 3));
        EXPECT_EQ(t.getProperty(dispid::item::StartDate).toDateTime(), QDateTime(QDate(2019, 3, 25), QTime(0, 0))) << zone;
        EXPECT_EQ(t.getProperty(dispid::item::DueDate).toDateTime(), QDateTime(QDate(2019, 11, 3), QTime(0, 0))) << zone;
        t.invokeMethod(dispid::item::Save);
        DispatchRef m = add(inbox, QStringLiteral("IPM.Note"));
        m.setProperty(dispid::item::Subject, QString::fromLatin1(zone));
        // 18:00 on the flag day is kept as an instant for the reply time and as a day for the due
        // date.
        m.setProperty(dispid::item::FlagDueBy, at(2019, 4, 1, 18));
        m.invokeMethod(dispid::item::Save);
        expected.push_back({QString::fromLatin1(zone), QDateTime(QDate(2019, 3, 25), QTime(0, 0)).toUTC(),
                            QDateTime(QDate(2019, 11, 3), QTime(0, 0)).toUTC(), QDateTime(QDate(2019, 4, 1), QTime(18, 0)).toUTC()});
    }

    const auto taskDay = [](uint32_t lid) { return pst::NamedProperty::byId(pst::psetid::Task, lid); };
    const auto common = [](uint32_t lid) { return pst::NamedProperty::byId(pst::psetid::Common, lid); };
    pst::Store store = pst::Store::open(m_path.toStdString(), false);
    const pst::Folder taskFolder = *store.ipmSubtree().findChild(u"Tasks");
    const pst::Folder mailFolder = *store.ipmSubtree().findChild(u"Inbox");
    // Items were saved in zone order, and the loop relies on messageIds following that order; the
    // subject checks stop the loop if they do not.
    ASSERT_EQ(taskFolder.messageIds().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Expected &e = expected[i];
        const pst::StoredMessage task = taskFolder.message(taskFolder.messageIds()[i]);
        ASSERT_EQ(QString::fromStdU16String(task.subject()), e.zone);
        // 0x8104 and 0x8105 hold the zoneless days, the same in every zone; 0x8516 and 0x8517 hold
        // the instants at which those days began in this iteration's zone.
        EXPECT_EQ(storedUtc(*task.getNamed(taskDay(0x8104))), startDay) << e.zone.toStdString();
        EXPECT_EQ(storedUtc(*task.getNamed(taskDay(0x8105))), dueDay) << e.zone.toStdString();
        EXPECT_EQ(storedUtc(*task.getNamed(common(0x8516))), e.startBegins) << e.zone.toStdString();
        EXPECT_EQ(storedUtc(*task.getNamed(common(0x8517))), e.dueBegins) << e.zone.toStdString();
        const pst::StoredMessage mail = mailFolder.message(mailFolder.messageIds()[i]);
        ASSERT_EQ(QString::fromStdU16String(mail.subject()), e.zone);
        // The mail's flag day goes under the same named ID as a task's due day, as a zoneless
        // midnight on 1 April, while tag 0x00300040 holds 18:00 local as an instant.
        EXPECT_EQ(storedUtc(*mail.getNamed(taskDay(0x8105))), flagDay) << e.zone.toStdString();
        EXPECT_EQ(storedUtc(*mail.get(0x00300040)), e.replyTime) << e.zone.toStdString();
    }

    if (!haveTool(QStringLiteral("pffexport")))
        GTEST_SKIP() << "pffexport is not installed";
    const QByteArray pff = pffText();
    // Each of the three tasks shows one start line and one due line, all at 00:00, whatever zone
    // wrote it.
    EXPECT_EQ(pff.count("Start date:\t\t\t\tMar 25, 2019 00:00:00"), 3) << pff.toStdString();
    EXPECT_EQ(pff.count("Due date:\t\t\t\tNov 03, 2019 00:00:00"), 3) << pff.toStdString();
}

TEST_F(OutlookItemKinds, BadCallsRaiseTheirKindAndLeaveTheStoreIntact)
{
    DispatchRef inbox = folder(QStringLiteral("Inbox"), QStringLiteral("IPF.Note"));
    // The saved mail provides the cases for saving twice and for changing an item after Save; the
    // other items stay unsaved.
    DispatchRef mail = add(inbox, QStringLiteral("IPM.Note"));
    mail.setProperty(dispid::item::Subject, QStringLiteral("kept"));
    mail.invokeMethod(dispid::item::Save);
    DispatchRef task = add(inbox, QStringLiteral("IPM.Task"));
    DispatchRef appointment = add(inbox, QStringLiteral("IPM.Appointment"));
    DispatchRef pattern = appointment.invokeMethod(dispid::item::GetRecurrencePattern).toDispatch();
    DispatchRef fresh = add(inbox, QStringLiteral("IPM.Note"));
    struct Case {
        const char *what;
        // call makes one bad dispatch call; code is the error it must raise, as dispatchError
        // reports it.
        std::function<void()> call;
        int32_t code;
    };
    // PercentComplete 150, RecurrenceType 9, Importance 5, recipient type 4 and attachment index 0
    // each lie outside what the engine takes; a Fields tag whose named ID was never looked up must
    // be NotFound; a class name such as "Note" is refused.
    const std::vector<Case> cases = {
        {"contact member of a mail", [&] { fresh.setProperty(dispid::item::FirstName, QStringLiteral("x")); }, scode::MemberNotFound},
        {"recurrence of a task", [&] { task.invokeMethod(dispid::item::GetRecurrencePattern); }, scode::MemberNotFound},
        {"percent above 100", [&] { task.setProperty(dispid::item::PercentComplete, 150); }, scode::InvalidArg},
        {"unknown recurrence type", [&] { pattern.setProperty(dispid::recurrence::RecurrenceType, 9); }, scode::InvalidArg},
        {"importance 5", [&] { fresh.setProperty(dispid::item::Importance, 5); }, scode::InvalidArg},
        {"RTF that is not RTF", [&] { fresh.setProperty(dispid::item::RTFBody, QStringLiteral("plain")); }, scode::InvalidArg},
        {"import of another format", [&] { fresh.invokeMethod(dispid::item::Import, {m_path, 3}); }, scode::NoSupport},
        {"import of a missing file", [&] { fresh.invokeMethod(dispid::item::Import, {m_dir + QStringLiteral("/none.eml"), 1024}); }, scode::NotFound},
        {"attachment of a folder", [&] { fresh.getProperty(dispid::item::Attachments).toDispatch().invokeMethod(dispid::attachments::Add, {m_dir, 1, 1, QString()}); }, scode::NotFound},
        {"attachment by reference", [&] { fresh.getProperty(dispid::item::Attachments).toDispatch().invokeMethod(dispid::attachments::Add, {m_path, 4, 1, QString()}); }, scode::NoSupport},
        {"attachment index 0", [&] { fresh.getProperty(dispid::item::Attachments).toDispatch().getProperty(dispid::attachments::Item, {0}); }, scode::BadIndex},
        {"recipient of type 4", [&] { fresh.getProperty(dispid::item::Recipients).toDispatch().invokeMethod(dispid::recipients::Add, {QStringLiteral("a"), QStringLiteral("a@b.example"), QStringLiteral("SMTP"), 4}); }, scode::InvalidArg},
        {"named tag never looked up", [&] { fresh.setProperty(dispid::item::Fields, {int32_t(0x9F00001F)}, QStringLiteral("x")); }, scode::NotFound},
        {"saving twice", [&] { mail.invokeMethod(dispid::item::Save); }, scode::NoSupport},
        {"changing a saved item", [&] { mail.setProperty(dispid::item::Body, QStringLiteral("x")); }, scode::NoSupport},
        {"item of no class", [&] { inbox.getProperty(dispid::folder::Items).toDispatch().invokeMethod(dispid::items::Add, {QStringLiteral("Note")}); }, scode::InvalidArg},
    };
    // Each case is checked on its own, so one that fails to raise does not hide the others.
    for (const Case &c : cases)
        EXPECT_EQ(dispatchError(c.call), c.code) << c.what;
    // Validate runs before the file is reopened; only "kept" may be present, which shows that
    // neither the failed calls nor the unsaved items reached the store.
    m_store.invokeMethod(dispid::store::Validate);
    pst::Store store = pst::Store::open(m_path.toStdString(), false);
    const pst::Folder f = *store.ipmSubtree().findChild(u"Inbox");
    ASSERT_EQ(f.messageIds().size(), 1u);
    EXPECT_EQ(f.message(f.messageIds().front()).subject(), u"kept");
}

// A local time that the clocks show twice, where summer time ends, is stored as
// its later instant, in standard time, for every kind and field, whatever was
// converted before it: here 01:30 on 7 November 2021 in New York (06:30 UTC) and
// 01:45 on 4 April 2021 on Lord Howe Island (15:15 UTC), each item set after
// items of a summer and a winter date. A daily series whose occurrences start then
// starts at the same instant.
TEST_F(OutlookItemKinds, TheRepeatedHourIsStoredAsOneInstantForEveryKind)
{
    DispatchRef inbox = folder(QStringLiteral("Inbox"), QStringLiteral("IPF.Note"));
    DispatchRef calendar = folder(QStringLiteral("Calendar"), QStringLiteral("IPF.Appointment"));
    DispatchRef journal = folder(QStringLiteral("Journal"), QStringLiteral("IPF.Journal"));
    // instant is the later, standard-time reading of day and time: 01:30 in New York at UTC-5
    // gives 06:30 UTC, and 01:45 on Lord Howe at UTC+10:30 gives 15:15 on the day before.
    const struct {
        const char *zone;
        QDate day;
        QTime time;
        QDateTime instant;
    } zones[] = {
        {"America/New_York", QDate(2021, 11, 7), QTime(1, 30), QDateTime(QDate(2021, 11, 7), QTime(6, 30), Qt::UTC)},
        {"Australia/Lord_Howe", QDate(2021, 4, 4), QTime(1, 45), QDateTime(QDate(2021, 4, 3), QTime(15, 15), Qt::UTC)},
    };
    const auto appt = [](uint32_t lid) { return pst::NamedProperty::byId(pst::psetid::Appointment, lid); };
    const auto log = [](uint32_t lid) { return pst::NamedProperty::byId(pst::psetid::Log, lid); };
    for (const auto &z : zones) {
        const ferrytest::ScopedTimeZone scoped(z.zone);
        // Built once per zone as a local time of the scoped zone; the same variant goes to every
        // setter.
        const Variant repeated = Variant::fromDateTime(QDateTime(z.day, z.time));
        // The rounds alternate the preceding date between 1 July (even rounds) and 15 January (odd
        // rounds), summer in one hemisphere and winter in the other, so the repeated time is
        // converted after each kind of offset.
        for (int round = 0; round < 4; ++round) {
            const Variant other = round % 2 ? at(2021, 1, 15, 1, 30) : at(2021, 7, 1, 1, 30);
            const QString subject = QStringLiteral("%1 %2").arg(QLatin1String(z.zone)).arg(round);
            // The "other date" mail is saved first under its own subject, which the check below
            // skips by prefix.
            DispatchRef before = add(inbox, QStringLiteral("IPM.Note"));
            before.setProperty(dispid::item::Subject, QStringLiteral("other date"));
            before.setProperty(dispid::item::SentOn, other);
            before.invokeMethod(dispid::item::Save);
            DispatchRef mail = add(inbox, QStringLiteral("IPM.Note"));
            mail.setProperty(dispid::item::Subject, subject);
            mail.setProperty(dispid::item::SentOn, repeated);
            mail.setProperty(dispid::item::ReceivedTime, repeated);
            mail.invokeMethod(dispid::item::Save);
            DispatchRef meeting = add(calendar, QStringLiteral("IPM.Appointment"));
            meeting.setProperty(dispid::item::Subject, subject);
            // Setting Start to the other date and then to the repeated time checks that the second
            // conversion is not swayed by the first.
            meeting.setProperty(dispid::item::Start, other);
            meeting.setProperty(dispid::item::Start, repeated);
            meeting.setProperty(dispid::item::End, Variant::fromDateTime(QDateTime(z.day, z.time).addDays(1)));
            // Only the last round adds a daily series of two occurrences, and it must keep the
            // same start instant.
            if (round == 3) {
                DispatchRef pattern = meeting.invokeMethod(dispid::item::GetRecurrencePattern).toDispatch();
                pattern.setProperty(dispid::recurrence::RecurrenceType, 0);
                pattern.setProperty(dispid::recurrence::Occurrences, 2);
                pattern.setProperty(dispid::recurrence::Duration, 30);
            }
            meeting.invokeMethod(dispid::item::Save);
            DispatchRef entry = add(journal, QStringLiteral("IPM.Activity"));
            entry.setProperty(dispid::item::Subject, subject);
            entry.setProperty(dispid::item::Start, repeated);
            entry.invokeMethod(dispid::item::Save);
        }
    }

    pst::Store store = pst::Store::open(m_path.toStdString(), false);
    for (const auto &z : zones) {
        SCOPED_TRACE(z.zone);
        int found = 0;
        for (const char16_t *name : {u"Inbox", u"Calendar", u"Journal"}) {
            const pst::Folder f = *store.ipmSubtree().findChild(name);
            for (const uint32_t id : f.messageIds()) {
                const pst::StoredMessage m = f.message(id);
                // Only items whose subject starts with the zone name count, which leaves out the
                // "other date" mails and the other zone's items.
                if (!QString::fromStdU16String(m.subject()).startsWith(QLatin1String(z.zone)))
                    continue;
                ++found;
                const QString what = QString::fromStdU16String(std::u16string(name) + u" " + m.subject());
                SCOPED_TRACE(what.toStdString());
                // Mails check their submit and delivery times, calendar items the named start
                // 0x820D and tag 0x00600040, and journal entries named ID 0x8706 in the log set.
                if (name == std::u16string_view(u"Inbox")) {
                    EXPECT_EQ(storedUtc(*m.get(tag::ClientSubmitTime)), z.instant);
                    EXPECT_EQ(storedUtc(*m.get(tag::MessageDeliveryTime)), z.instant);
                } else if (name == std::u16string_view(u"Calendar")) {
                    EXPECT_EQ(storedUtc(*m.getNamed(appt(0x820D))), z.instant);
                    EXPECT_EQ(storedUtc(*m.get(0x00600040)), z.instant);
                } else {
                    EXPECT_EQ(storedUtc(*m.getNamed(log(0x8706))), z.instant);
                }
            }
        }
        // Four rounds times one item in each of three folders gives 12 per zone.
        EXPECT_EQ(found, 12);
    }
}

// Dates before 1601, where the times of a store begin, are refused with their
// reason, which shows the refused time in UTC, and leave the property as it was,
// with no overflow on the way: a time, a task's day (the year 1 too) and a day
// whose beginning in Tokyo falls on the last day of 1600. The first times a store
// holds are kept.
TEST_F(OutlookItemKinds, DatesAStoreCannotHoldAreRefusedAndLeaveThePropertyAsItWas)
{
    const ferrytest::ScopedTimeZone scoped("Asia/Tokyo");
    DispatchRef tasks = folder(QStringLiteral("Tasks"), QStringLiteral("IPF.TASK"));
    DispatchRef inbox = folder(QStringLiteral("Inbox"), QStringLiteral("IPF.Note"));
    DispatchRef mail = add(inbox, QStringLiteral("IPM.Note"));
    DispatchRef task = add(tasks, QStringLiteral("IPM.Task"));
    // Example: 12:00 on 1 June 1500 in Tokyo, less 9:18:59, is 02:41:01 UTC. The task start on 1
    // January 1601 is cut to that day's midnight, which began at 14:41:01 on 31 December 1600, so
    // it is refused although its date lies in 1601.
    const struct {
        const char *what;
        DispatchRef item;
        DispId id;
        Variant value;
        const char *utc; // the refused time
    } refused[] = {
        {"sent in 1500", mail, dispid::item::SentOn, at(1500, 6, 1, 12), "1500-06-01 02:41:01"},
        {"flag due in 1600", mail, dispid::item::FlagDueBy, at(1600, 12, 31, 23, 59), "1600-12-31 14:40:01"},
        {"due on 1 January 1", task, dispid::item::DueDate, at(1, 1, 1), "0001-01-01 00:00:00"},
        {"starting on 1 January 1601", task, dispid::item::StartDate, at(1601, 1, 1, 12), "1600-12-31 14:41:01"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.what);
        // A refused set throws; reaching ADD_FAILURE means the value was accepted.
        try {
            r.item.setProperty(r.id, r.value);
            ADD_FAILURE() << "not refused";
        } catch (const DispatchException &e) {
            EXPECT_EQ(e.code(), scode::InvalidArg);
            EXPECT_EQ(e.message(), QStringLiteral("The date %1 (UTC) falls before 1601, where the times of an Outlook "
                                                  "store begin").arg(QLatin1String(r.utc)));
        }
        // After each refusal the property must still read as empty.
        EXPECT_TRUE(r.item.getProperty(r.id).isEmpty());
    }
    // An automation date of 1e300 days cannot become a file time, so it must raise a type mismatch
    // and not overflow.
    EXPECT_EQ(dispatchError([] { toFileTime(1e300); }), scode::TypeMismatch);
    mail.setProperty(dispid::item::Subject, QStringLiteral("first times"));
    mail.setProperty(dispid::item::SentOn, at(1601, 1, 1, 10)); // Tokyo's local mean time was 9:18:59 ahead
    mail.invokeMethod(dispid::item::Save);
    task.setProperty(dispid::item::Subject, QStringLiteral("first day"));
    // The day 2 January 1601 begins at 14:41:01 UTC on 1 January, after the limit, so it is kept.
    task.setProperty(dispid::item::DueDate, at(1601, 1, 2));
    task.invokeMethod(dispid::item::Save);

    pst::Store store = pst::Store::open(m_path.toStdString(), false);
    const pst::Folder mails = *store.ipmSubtree().findChild(u"Inbox");
    ASSERT_EQ(mails.messageIds().size(), 1u);
    const pst::StoredMessage saved = mails.message(mails.messageIds().front());
    // 10:00 in Tokyo, less local mean time, leaves 00:41:01 on the first day a store holds.
    EXPECT_EQ(storedUtc(*saved.get(tag::ClientSubmitTime)), QDateTime(QDate(1601, 1, 1), QTime(0, 41, 1), Qt::UTC));
    // The refused FlagDueBy left no reply time behind.
    EXPECT_FALSE(saved.get(0x00300040).has_value()) << "no reply time";
    const pst::Folder taskFolder = *store.ipmSubtree().findChild(u"Tasks");
    ASSERT_EQ(taskFolder.messageIds().size(), 1u);
    const pst::StoredMessage savedTask = taskFolder.message(taskFolder.messageIds().front());
    EXPECT_EQ(storedUtc(*savedTask.getNamed(pst::NamedProperty::byId(pst::psetid::Task, 0x8105))),
              QDateTime(QDate(1601, 1, 2), QTime(0, 0), Qt::UTC));
    EXPECT_FALSE(savedTask.getNamed(pst::NamedProperty::byId(pst::psetid::Task, 0x8104)).has_value()) << "no start day";
}

namespace {

// New York's zone as one rule: summer time from the second Sunday of March to
// the first Sunday of November, at 02:00.
ferry::ZoneRule eastern()
{
    ferry::ZoneRule zone;
    // Biases are minutes added to local time to reach UTC: 300 for UTC-5, and 60 fewer in summer.
    zone.bias = 300;
    zone.daylightBias = -60;
    // The fields run month, day of week (0 for Sunday), week of the month and time, so {3, 0, 2}
    // is March's second Sunday.
    zone.daylightDate = ferry::ZoneChange{3, 0, 2, QTime(2, 0)};
    zone.standardDate = ferry::ZoneChange{11, 0, 1, QTime(2, 0)};
    return zone;
}

// Copies a pst byte vector into a QByteArray so that blobs can be compared and printed as hex.
QByteArray bytesOf(const pst::Bytes &b) { return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size())); }

} // namespace

// The zone's structures as MS-OXOCAL lays them out: New York's TZREG, and its
// definition with one rule, effective and the series' own.
TEST(OutlookTimeZoneBlobs, TheZoneIsWrittenAsTheFormatLaysItOut)
{
    EXPECT_EQ(bytesOf(timeZoneStruct(eastern())).toHex(),
              QByteArray("2c01000000000000c4ffffff"               // biases: 300, 0, -60
                         "0000" "00000b00000001000200000000000000"  // standard from the 1st Sunday of November, 02:00
                         "0000" "00000300000002000200000000000000")); // summer from the 2nd Sunday of March, 02:00
    // Parsing the written struct must give the same rule back.
    EXPECT_EQ(zoneOfTimeZoneStruct(timeZoneStruct(eastern())), eastern());
    const QByteArray definition = bytesOf(timeZoneDefinition(eastern(), QStringLiteral("Eastern"), true));
    // Versions 2.1, a header of 6 + 14 bytes: reserved 2, 7 characters, the key
    // name, one rule; then the rule.
    EXPECT_EQ(definition.left(24).toHex(), QByteArray("02011400020007004500610073007400650072006e000100"));
    // The 4 + 20 header bytes and one 66-byte rule make 90.
    EXPECT_EQ(definition.size(), 4 + 20 + 66);
    const QByteArray rule = definition.mid(24);
    EXPECT_EQ(rule.left(8).toHex(), QByteArray("02013e0003004106")) << "versions, reserved, flags, year 1601";
    // After the rule's first 22 bytes come the three biases, equal to the struct's first 12 bytes.
    EXPECT_EQ(rule.mid(22, 12), bytesOf(timeZoneStruct(eastern())).left(12));
    // The rest is the struct's two 16-byte transition records, taken at offsets 14 and 32, which
    // skips the two bytes before each of them.
    EXPECT_EQ(rule.mid(34), bytesOf(timeZoneStruct(eastern())).mid(14, 16) + bytesOf(timeZoneStruct(eastern())).mid(32, 16));
    // Bias 300 is shown as UTC-05:00; bias -330 becomes +05:30, since 330 = 5 × 60 + 30.
    EXPECT_EQ(timeZoneDescription(eastern(), QStringLiteral("Eastern")), QStringLiteral("(UTC-05:00) Eastern"));
    ferry::ZoneRule kolkata;
    kolkata.bias = -330;
    EXPECT_EQ(timeZoneDescription(kolkata, QStringLiteral("India")), QStringLiteral("(UTC+05:30) India"));
}

// A series is written in the zone its PidLidTimeZoneStruct gives, whatever the
// machine's: a Monday evening in New York stays a Monday evening there when
// saved in Tokyo, where it is Tuesday morning. A series without one is written
// in the machine's zone, which it then carries.
TEST_F(OutlookItemKinds, ASeriesIsWrittenInTheZoneItCarries)
{
    const ferrytest::ScopedTimeZone scoped("Asia/Tokyo");
    DispatchRef calendar = folder(QStringLiteral("Calendar"), QStringLiteral("IPF.Appointment"));
    // Every appointment starts at 09:30 on Tuesday 8 June 2021 in Tokyo, which is 00:30 UTC, and
    // lasts an hour.
    const auto appointment = [&](const char *subject) {
        DispatchRef a = add(calendar, QStringLiteral("IPM.Appointment"));
        a.setProperty(dispid::item::Subject, QString::fromLatin1(subject));
        a.setProperty(dispid::item::Start, at(2021, 6, 8, 9, 30));
        a.setProperty(dispid::item::End, at(2021, 6, 8, 10, 30));
        return a;
    };
    DispatchRef zoned = appointment("in New York");
    // As with 0x825E above, the binary tag of named ID 0x8233 takes the New York struct, and it is
    // set before the pattern.
    const int structTag = zoned.invokeMethod(dispid::item::GetIDsFromNames, {QStringLiteral("{00062002-0000-0000-C000-000000000046}"), 0x8233}).toInt32() | 0x0102;
    zoned.setProperty(dispid::item::Fields, {structTag}, bytesOf(timeZoneStruct(eastern())));
    DispatchRef pattern = zoned.invokeMethod(dispid::item::GetRecurrencePattern).toDispatch();
    pattern.setProperty(dispid::recurrence::RecurrenceType, 1);
    pattern.setProperty(dispid::recurrence::DayOfWeekMask, 2);
    // Monday 7 June 2021; StartTime carries only its time, 20:30, on the automation base day of 30
    // December 1899.
    pattern.setProperty(dispid::recurrence::PatternStartDate, at(2021, 6, 7));
    // 20:30 in New York at UTC-4 in June is 00:30 UTC on 8 June, which is 09:30 Tuesday in Tokyo,
    // the appointment's Start.
    pattern.setProperty(dispid::recurrence::StartTime, Variant::fromDateTime(QDateTime(QDate(1899, 12, 30), QTime(20, 30))));
    pattern.setProperty(dispid::recurrence::Occurrences, 3);
    zoned.invokeMethod(dispid::item::Save);
    DispatchRef local = appointment("in Tokyo");
    // The Tokyo series sets only a count and is given no zone struct of its own.
    local.invokeMethod(dispid::item::GetRecurrencePattern).toDispatch().setProperty(dispid::recurrence::Occurrences, 2);
    local.invokeMethod(dispid::item::Save);

    pst::Store store = pst::Store::open(m_path.toStdString(), false);
    const pst::Folder cal = *store.ipmSubtree().findChild(u"Calendar");
    const auto named = [](const pst::StoredMessage &m, uint32_t lid) {
        const auto v = m.getNamed(pst::NamedProperty::byId(pst::psetid::Appointment, lid));
        return v ? *v : pst::PropValue();
    };
    // Reads a little-endian 32-bit value at a byte offset of a blob.
    const auto u32 = [](const pst::Bytes &b, size_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    };
    const pst::StoredMessage ny = cal.message(cal.messageIds().front());
    // New York's series keeps its instant and the given struct unchanged.
    EXPECT_EQ(storedUtc(named(ny, 0x820D)), QDateTime(QDate(2021, 6, 8), QTime(0, 30), Qt::UTC));
    EXPECT_EQ(bytesOf(named(ny, 0x8233).raw()), bytesOf(timeZoneStruct(eastern())));
    const pst::Bytes blob = named(ny, 0x8216).raw();
    ASSERT_GE(blob.size(), size_t(70));
    // Mask 2 at offset 22 shows that the pattern kept New York's Monday and not Tokyo's Tuesday.
    EXPECT_EQ(u32(blob, 22), 2u) << "Mondays";
    // The first day, 7 June 2021, in minutes since 1601; each occurrence at 20:30.
    EXPECT_EQ(u32(blob, 46), uint32_t(QDate(1601, 1, 1).daysTo(QDate(2021, 6, 7)) * 1440));
    // 1230 minutes after midnight is 20:30, New York's time of day, not Tokyo's 09:30.
    EXPECT_EQ(u32(blob, 62), 20u * 60 + 30);

    const pst::StoredMessage tokyo = cal.message(cal.messageIds().back());
    // A machine rule with bias -540, UTC+9, and no summer time: Tokyo's series must carry its
    // struct, its definition keyed "Asia/Tokyo" and its description.
    ferry::ZoneRule machine;
    machine.bias = -540;
    EXPECT_EQ(bytesOf(named(tokyo, 0x8233).raw()), bytesOf(timeZoneStruct(machine)));
    EXPECT_EQ(bytesOf(named(tokyo, 0x8260).raw()), bytesOf(timeZoneDefinition(machine, QStringLiteral("Asia/Tokyo"), true)));
    EXPECT_EQ(QString::fromStdU16String(named(tokyo, 0x8234).asString()), QStringLiteral("(UTC+09:00) Asia/Tokyo"));
    EXPECT_EQ(storedUtc(named(tokyo, 0x820D)), QDateTime(QDate(2021, 6, 8), QTime(0, 30), Qt::UTC));
}

// A copy is a new item of the same content, saved on its own.
TEST_F(OutlookItemKinds, ACopyIsANewItemOfTheSameContent)
{
    DispatchRef calendar = folder(QStringLiteral("Calendar"), QStringLiteral("IPF.Appointment"));
    DispatchRef a = add(calendar, QStringLiteral("IPM.Appointment"));
    a.setProperty(dispid::item::Subject, QStringLiteral("Twice"));
    a.setProperty(dispid::item::Location, QStringLiteral("Room 4"));
    a.setProperty(dispid::item::Start, at(2021, 6, 1, 9));
    a.setProperty(dispid::item::End, at(2021, 6, 1, 10));
    a.invokeMethod(dispid::item::Save);
    // Copy is invoked on the saved original; the copy is changed and saved on its own, and it gets
    // an entry ID of its own.
    DispatchRef copy = a.invokeMethod(dispid::item::Copy).toDispatch();
    copy.setProperty(dispid::item::Start, at(2021, 6, 2, 9));
    copy.setProperty(dispid::item::End, at(2021, 6, 2, 10));
    copy.invokeMethod(dispid::item::Save);
    EXPECT_NE(copy.getProperty(dispid::item::EntryID).toString(), a.getProperty(dispid::item::EntryID).toString());

    pst::Store store = pst::Store::open(m_path.toStdString(), false);
    const pst::Folder cal = *store.ipmSubtree().findChild(u"Calendar");
    ASSERT_EQ(cal.messageIds().size(), size_t(2));
    // Both items share subject and location (named 0x8208); their starts, taken in folder order,
    // must be the original's day and then the copy's, as UTC clock times equal to the local times
    // given.
    QList<QDateTime> starts;
    for (const uint32_t id : cal.messageIds()) {
        const pst::StoredMessage m = cal.message(id);
        EXPECT_EQ(QString::fromStdU16String(m.get(tag::Subject)->asString()), QStringLiteral("Twice"));
        EXPECT_EQ(QString::fromStdU16String(m.getNamed(pst::NamedProperty::byId(pst::psetid::Appointment, 0x8208))->asString()),
                  QStringLiteral("Room 4"));
        starts << storedUtc(*m.getNamed(pst::NamedProperty::byId(pst::psetid::Appointment, 0x820D)));
    }
    EXPECT_EQ(starts, (QList<QDateTime>{QDateTime(QDate(2021, 6, 1), QTime(9, 0), Qt::UTC),
                                        QDateTime(QDate(2021, 6, 2), QTime(9, 0), Qt::UTC)}));
}

// StartUTC and EndUTC take instants: the hour that the clocks repeat in New York
// has two, and each is kept where a local time names only the later. Start and
// End show them as local times.
TEST_F(OutlookItemKinds, TheStartAndEndInUtcKeepEitherInstantOfTheRepeatedHour)
{
    const ferrytest::ScopedTimeZone scoped("America/New_York");
    DispatchRef calendar = folder(QStringLiteral("Calendar"), QStringLiteral("IPF.Appointment"));
    // utc(h, m) is an automation date for h:m UTC on 7 November 2021, when New York's clocks go
    // back from 02:00 summer time to 01:00.
    const auto utc = [](int hour, int minute) { return Variant::date(automationDateOf(QDate(2021, 11, 7), QTime(hour, minute))); };
    DispatchRef a = add(calendar, QStringLiteral("IPM.Appointment"));
    a.setProperty(dispid::item::Subject, QStringLiteral("Into the repeated hour"));
    a.setProperty(dispid::item::StartUTC, utc(4, 30)); // 00:30 summer time
    a.setProperty(dispid::item::EndUTC, utc(5, 30));   // 01:30 summer time, the earlier 01:30
    // EndUTC reads back the exact earlier instant, while End shows only 01:30.
    EXPECT_DOUBLE_EQ(a.getProperty(dispid::item::EndUTC).toDate(), utc(5, 30).toDate());
    EXPECT_EQ(a.getProperty(dispid::item::End).toDateTime(), QDateTime(QDate(2021, 11, 7), QTime(1, 30)));
    a.invokeMethod(dispid::item::Save);
    DispatchRef later = add(calendar, QStringLiteral("IPM.Appointment"));
    later.setProperty(dispid::item::Subject, QStringLiteral("Out of the repeated hour"));
    later.setProperty(dispid::item::Start, at(2021, 11, 7, 1, 30)); // the later 01:30, standard time
    later.setProperty(dispid::item::EndUTC, utc(7, 30));
    // Local 01:30 resolves to the later instant, 06:30 UTC.
    EXPECT_DOUBLE_EQ(later.getProperty(dispid::item::StartUTC).toDate(), utc(6, 30).toDate());
    later.invokeMethod(dispid::item::Save);

    pst::Store store = pst::Store::open(m_path.toStdString(), false);
    const pst::Folder cal = *store.ipmSubtree().findChild(u"Calendar");
    ASSERT_EQ(cal.messageIds().size(), size_t(2));
    const auto appt = [](uint32_t lid) { return pst::NamedProperty::byId(pst::psetid::Appointment, lid); };
    const QDateTime day(QDate(2021, 11, 7), QTime(0, 0), Qt::UTC);
    const struct {
        QDateTime start, end;
    } expected[] = {{day.addSecs(4 * 3600 + 1800), day.addSecs(5 * 3600 + 1800)},
                    {day.addSecs(6 * 3600 + 1800), day.addSecs(7 * 3600 + 1800)}};
    for (size_t i = 0; i < 2; ++i) {
        const pst::StoredMessage m = cal.message(cal.messageIds()[i]);
        EXPECT_EQ(storedUtc(*m.getNamed(appt(0x820D))), expected[i].start) << i;
        EXPECT_EQ(storedUtc(*m.getNamed(appt(0x820E))), expected[i].end) << i;
        // Each pair is 60 minutes apart, and named ID 0x8213 is expected to be 60 for both.
        EXPECT_EQ(m.getNamed(appt(0x8213))->asInt32(), 60) << i;
    }
}

// A series that ends by a date holds every occurrence up to it, however many: a
// daily meeting of three years (1,095 days) keeps them all, its blob giving
// their count (which readpst writes as COUNT) and its last day. A series that
// ends after a count takes at most 999, as Outlook does.
TEST_F(OutlookItemKinds, ASeriesEndingByItsDateHoldsEveryOccurrence)
{
    const ferrytest::ScopedTimeZone scoped("Asia/Tokyo");
    DispatchRef calendar = folder(QStringLiteral("Calendar"), QStringLiteral("IPF.Appointment"));
    DispatchRef a = add(calendar, QStringLiteral("IPM.Appointment"));
    a.setProperty(dispid::item::Subject, QStringLiteral("Three years"));
    // From Monday 4 January 2021 through 3 January 2024 is 365 × 3 = 1095 days, with no 29
    // February between.
    a.setProperty(dispid::item::Start, at(2021, 1, 4, 9));
    a.setProperty(dispid::item::End, at(2021, 1, 4, 10));
    DispatchRef pattern = a.invokeMethod(dispid::item::GetRecurrencePattern).toDispatch();
    pattern.setProperty(dispid::recurrence::RecurrenceType, 0);
    // A count of 1000 is one above the 999 a counted series takes, so it is refused, and the end
    // date set next decides the series.
    EXPECT_EQ(dispatchError([&] { pattern.setProperty(dispid::recurrence::Occurrences, 1000); }), scode::InvalidArg);
    pattern.setProperty(dispid::recurrence::PatternStartDate, at(2021, 1, 4));
    pattern.setProperty(dispid::recurrence::PatternEndDate, at(2024, 1, 3));
    a.invokeMethod(dispid::item::Save);

    pst::Store store = pst::Store::open(m_path.toStdString(), false);
    const pst::Folder cal = *store.ipmSubtree().findChild(u"Calendar");
    const pst::Bytes blob = cal.message(cal.messageIds().front())
                                .getNamed(pst::NamedProperty::byId(pst::psetid::Appointment, 0x8216))
                                ->raw();
    const auto u32 = [&blob](size_t at) {
        return uint32_t(blob[at]) | uint32_t(blob[at + 1]) << 8 | uint32_t(blob[at + 2]) << 16 | uint32_t(blob[at + 3]) << 24;
    };
    ASSERT_GE(blob.size(), size_t(66));
    // A daily pattern has nothing of its own: its end type follows the sliding flag.
    EXPECT_EQ(u32(22), 0x2021u) << "ends by its date";
    EXPECT_EQ(u32(26), 1095u) << "its occurrences";
    // The last day, 3 January 2024, is given in minutes since 1601: days times 1440.
    EXPECT_EQ(u32(46), uint32_t(QDate(1601, 1, 1).daysTo(QDate(2024, 1, 3)) * 1440)) << "its last day";

    if (!haveTool(QStringLiteral("readpst")))
        GTEST_SKIP() << "readpst is not installed";
    const QByteArray ics = readpstText();
    // The trailing newline makes 1095 the whole count, not the start of a longer number.
    EXPECT_TRUE(ics.contains("RRULE:FREQ=DAILY;COUNT=1095\n")) << ics.toStdString();
}
