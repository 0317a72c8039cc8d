// Which Notes items feed which value of each record writer, read from documents
// of a small database.

#include "export/notes_source_record_values.h"
#include "notes/item_read_losses.h"
#include "notes/notes_strings.h"
#include "platform/notes/notes_date_text.h"
#include "notes_source_fixture.h"
#include "scoped_time_zone.h"

using namespace exporttest;
using ferrytest::TextItems;

namespace {

notesrt::ItemSpec Date(const char *name, int month, int day, int year)
{
    LNDatetime date;
    date.SetDate(month, day, year);
    return notesrt::ItemSpec::datetimes(QString::fromLatin1(name), {date});
}

notesrt::ItemSpec Dates(const char *name, const QList<QDate> &days)
{
    QList<LNDatetime> values;
    for (const QDate &day : days)
        values << LNDatetime::fromParts(day, std::nullopt);
    return notesrt::ItemSpec::datetimes(QString::fromLatin1(name), values);
}

notesrt::ItemSpec Time(const char *name, int hour, int minute)
{
    return notesrt::ItemSpec::datetimes(QString::fromLatin1(name),
                                        {LNDatetime::fromParts(std::nullopt, QTime(hour, minute))});
}

// The date text the Notes runtime gives for a date without time.
QString DateText(int month, int day, int year)
{
    LNDatetime date;
    date.SetDate(month, day, year);
    LNString text;
    date.GetText(&text);
    return ToCString(text);
}

class RecordValues : public NotesSourceFixture {};

} // namespace

TEST_F(RecordValues, CalendarStartTypeTwoAndFilterDate)
{
    const QList<NOTEID> ids = OpenDatabase({
        // Type 2 takes "tmpStartDateTZText"; the filter date is "CalendarDateTime";
        // "CN=" and "O=" leave the recipients.
        Doc({Date("StartDate", 6, 1, 2021), Time("StartTime", 14, 30), Date("EndDateTime", 6, 3, 2021),
                  TextItem("AppointmentType", QStringLiteral("2")), Date("tmpStartDateTZText", 6, 4, 2021),
                  Date("CalendarDateTime", 5, 30, 2021), Date("DateCreated", 5, 1, 2021),
                  TextItem("SendTo", QStringLiteral("CN=Bob Roe/O=Acme")), TextItem("From", QStringLiteral("CN=Ann Lee/O=Acme")),
                  TextItem("INetFrom", QStringLiteral("ann@example.com"))}),
        // "STARTDATETIME" wins; a type other than 2 has no display values; "DateCreated" filters.
        Doc({Date("STARTDATETIME", 7, 1, 2021), Date("StartDate", 7, 2, 2021), Date("EndDateTime", 7, 3, 2021),
                  TextItem("AppointmentType", QStringLiteral("3")), Date("OriginalStartDate", 7, 4, 2021),
                  Date("DateCreated", 6, 1, 2021), TextItem("InetSendTo", QStringLiteral("bob@example.com"))}),
        // "StartDate" and "StartTime" make one date-time.
        Doc({Date("StartDate", 6, 1, 2021), Time("StartTime", 14, 30), TextItem("AppointmentType", QStringLiteral("3"))}),
    });
    const CalendarRecordValues a = ReadCalendarRecordValues(source.OpenDocument(ids[0]), 0);
    // An all-day entry (type 2) starts on its day.
    EXPECT_EQ(a.start, DateText(6, 1, 2021));
    EXPECT_EQ(a.end, DateText(6, 3, 2021));
    EXPECT_EQ(a.timeZoneStartDisplay, DateText(6, 4, 2021));
    EXPECT_EQ(a.timeZoneEndDisplay, DateText(6, 3, 2021));
    EXPECT_EQ(a.filterDate, DateText(5, 30, 2021));
    EXPECT_EQ(a.common.recipients, QStringLiteral("Bob Roe/Acme"));
    EXPECT_EQ(a.common.sender, QStringLiteral("ann@example.com"));

    const CalendarRecordValues b = ReadCalendarRecordValues(source.OpenDocument(ids[1]), 0);
    EXPECT_EQ(b.start, DateText(7, 1, 2021));
    EXPECT_TRUE(b.timeZoneStartDisplay.isEmpty());
    EXPECT_TRUE(b.timeZoneEndDisplay.isEmpty());
    EXPECT_EQ(b.filterDate, DateText(6, 1, 2021));
    // The internet list, each entry ended as its names are.
    EXPECT_EQ(b.common.recipients, QStringLiteral("bob@example.com;"));

    const CalendarRecordValues c = ReadCalendarRecordValues(source.OpenDocument(ids[2]), 0);
    EXPECT_EQ(c.start, DateText(6, 1, 2021) + QStringLiteral(" 02:30:00 PM"));
    const std::optional<notesrt::NotesDateText> start = notesrt::parseNotesDateText(c.start);
    ASSERT_TRUE(start && start->date && start->time);
    EXPECT_EQ(*start->time, QTime(14, 30));
}

// A repeating entry gives every instance Notes keeps and the zone it was made
// in; an all-day entry its days as Notes keeps them, whatever zone reads them:
// midnight in New York is 13:00 in Tokyo, but the day stays the day.
TEST_F(RecordValues, RepeatingEntriesGiveTheirInstancesAndZone)
{
    const ferrytest::ScopedTimeZone zone("Asia/Tokyo");
    const auto at = [](int day, int hour) { return LNDatetime::fromParts(QDate(2021, 9, day), QTime(hour, 0), -240); };
    const QString eastern = QStringLiteral("Z=5$DO=1$DL=3 2 1 11 1 1$ZX=11$ZN=Eastern");
    const QList<NOTEID> ids = OpenDatabase({
        Doc({notesrt::ItemSpec::datetimes(QStringLiteral("STARTDATETIME"), {at(6, 20), at(13, 20)}),
             notesrt::ItemSpec::datetimes(QStringLiteral("EndDateTime"), {at(6, 21), at(13, 21)}),
             notesrt::ItemSpec::datetimes(QStringLiteral("RepeatInstanceDates"), {at(6, 20), at(13, 20)}),
             notesrt::ItemSpec::datetimes(QStringLiteral("RepeatStartDate"), {at(6, 20)}),
             TextItem("RepeatForUnit", QStringLiteral("W")), TextItem("AppointmentType", QStringLiteral("3")),
             TextItem("StartTimeZone", eastern), TextItem("EndTimeZone", eastern)}),
        Doc({notesrt::ItemSpec::datetimes(QStringLiteral("STARTDATETIME"), {at(6, 0), at(7, 0)}),
             notesrt::ItemSpec::datetimes(QStringLiteral("EndDateTime"), {at(7, 0), at(8, 0)}),
             notesrt::ItemSpec::datetimes(QStringLiteral("RepeatDates"), {at(6, 0), at(7, 0)}),
             TextItem("AppointmentType", QStringLiteral("2"))}),
        Doc({Date("STARTDATETIME", 9, 6, 2021), TextItem("AppointmentType", QStringLiteral("3"))}),
        // No zone named: the one offset of the instances, or none.
        Doc({notesrt::ItemSpec::datetimes(QStringLiteral("RepeatInstanceDates"), {at(6, 20), at(13, 20)}),
             TextItem("AppointmentType", QStringLiteral("3"))}),
        Doc({notesrt::ItemSpec::datetimes(QStringLiteral("RepeatDates"),
                                          {at(6, 20), LNDatetime::fromParts(QDate(2021, 11, 8), QTime(20, 0), -300)}),
             TextItem("AppointmentType", QStringLiteral("3"))}),
        Doc({notesrt::ItemSpec::datetimes(QStringLiteral("RepeatDates"),
                                          {LNDatetime::fromParts(QDate(2021, 9, 6), QTime(9, 0), 345)}),
             TextItem("AppointmentType", QStringLiteral("3"))}),
    });
    const CalendarRecordValues meeting = ReadCalendarRecordValues(source.OpenDocument(ids[0]), 0);
    EXPECT_EQ(meeting.occurrences, QStringLiteral("09/07/2021 09:00:00 AM;09/14/2021 09:00:00 AM"));
    EXPECT_EQ(meeting.start, QStringLiteral("09/07/2021 09:00:00 AM"));
    EXPECT_EQ(meeting.startZone, eastern);
    EXPECT_EQ(meeting.endZone, eastern);

    const CalendarRecordValues allDay = ReadCalendarRecordValues(source.OpenDocument(ids[1]), 0);
    EXPECT_EQ(allDay.start, QStringLiteral("09/06/2021"));
    EXPECT_EQ(allDay.end, QStringLiteral("09/07/2021"));
    EXPECT_EQ(allDay.occurrences, QStringLiteral("09/06/2021;09/07/2021"));
    // No repeat start date: no pattern, but the instances all the same.
    EXPECT_TRUE(allDay.recurrence.isEmpty());
    EXPECT_TRUE(allDay.startZone.isEmpty());

    const CalendarRecordValues single = ReadCalendarRecordValues(source.OpenDocument(ids[2]), 0);
    EXPECT_TRUE(single.occurrences.isEmpty());
    EXPECT_TRUE(single.startZone.isEmpty());

    EXPECT_EQ(ReadCalendarRecordValues(source.OpenDocument(ids[3]), 0).startZone, QStringLiteral("Z=4$DO=0"));
    EXPECT_TRUE(ReadCalendarRecordValues(source.OpenDocument(ids[4]), 0).startZone.isEmpty());
    EXPECT_EQ(ReadCalendarRecordValues(source.OpenDocument(ids[5]), 0).startZone, QStringLiteral("Z=-5.75$DO=0"));
}

// A calendar entry's attendees and a task's recipients pair with the names of the
// mail's address fields, so a recipient with a Notes address only ("." in
// "InetSendTo") stays in its place with its Notes name.
TEST_F(RecordValues, AttendeesWithANotesAddressOnlyStayBesideTheirNames)
{
    const QList<NOTEID> ids = OpenDatabase({
        Doc({Date("STARTDATETIME", 7, 1, 2021), Date("EndDateTime", 7, 1, 2021), Date("DueDate", 7, 1, 2021),
             TextItems("SendTo", {"Ann Lee <ann@example.com>", "CN=Bo Li/O=Acme", "Cy Wu <cy@example.com>"}),
             TextItems("InetSendTo", {"ann@example.com", ".", "cy@example.com"})}),
    });
    const LNDocument document = source.OpenDocument(ids[0]);
    const CalendarRecordValues calendar = ReadCalendarRecordValues(document, 0);
    const TaskRecordValues task = ReadTaskRecordValues(document, 0);
    for (const CommonRecordValues &common : {calendar.common, task.common}) {
        EXPECT_EQ(common.recipients, QStringLiteral("ann@example.com;Bo Li/Acme;cy@example.com;"));
        EXPECT_EQ(common.toNames, QStringLiteral("Ann Lee ;Bo Li;Cy Wu ;"));
    }
}

// Without any internet address the attendees are the Notes names, abbreviated as
// on a mail: "Bo Li/Sales/Acme" beside the common name "Bo Li".
TEST_F(RecordValues, AttendeesWithNotesNamesOnlyHaveTheirAbbreviatedNames)
{
    const QList<NOTEID> ids = OpenDatabase({
        Doc({Date("STARTDATETIME", 7, 1, 2021), Date("EndDateTime", 7, 1, 2021),
             TextItems("SendTo", {"CN=Ann Lee/O=Acme", "CN=Bo Li/OU=Sales/O=Acme"}), TextItems("InetSendTo", {".", "."})}),
    });
    const CalendarRecordValues calendar = ReadCalendarRecordValues(source.OpenDocument(ids[0]), 0);
    EXPECT_EQ(calendar.common.recipients, QStringLiteral("Ann Lee/Acme;Bo Li/Sales/Acme"));
    EXPECT_EQ(calendar.common.toNames, QStringLiteral("Ann Lee;Bo Li;"));
}

// A meeting's optional ("CopyTo") and FYI ("BlindCopyTo") attendees are its CC
// and BCC lists, paired with their internet lists and names as a mail's are,
// whatever the lengths of the lists.
TEST_F(RecordValues, OptionalAndFyiAttendeesAreTheCcAndBccLists)
{
    struct Case {
        const char *name;
        QList<notesrt::ItemSpec> attendees;
        const char *cc, *ccNames, *bcc, *bccNames;
    };
    const Case cases[] = {
        {"lists of equal lengths",
         {TextItems("CopyTo", {"CN=Op One/O=Acme", "CN=Op Two/O=Acme"}),
          TextItems("InetCopyTo", {"op.one@acme.example", "op.two@acme.example"}),
          TextItems("BlindCopyTo", {"CN=Fyi One/O=Acme"}), TextItems("InetBlindCopyTo", {"fyi.one@acme.example"})},
         "op.one@acme.example;op.two@acme.example;", "op.one;op.two;", "fyi.one@acme.example;", ""},
        {"more Notes names than internet addresses",
         {TextItems("CopyTo", {"CN=Op One/O=Acme", "CN=Op Two/O=Acme", "CN=Op Three/O=Acme"}),
          TextItems("InetCopyTo", {"op.one@acme.example", "op.two@acme.example"}),
          TextItems("BlindCopyTo", {"CN=Fyi One/O=Acme", "CN=Fyi Two/O=Acme"}),
          TextItems("InetBlindCopyTo", {".", "fyi.two@acme.example"})},
         "op.one@acme.example;op.two@acme.example;Op Three/Acme;", "op.one;op.two;Op Three;",
         "Fyi One/Acme;fyi.two@acme.example;", "Fyi One;;"},
        {"more internet addresses than Notes names",
         {TextItems("CopyTo", {"CN=Op One/O=Acme"}),
          TextItems("InetCopyTo", {"op.one@acme.example", "op.two@acme.example"}),
          TextItems("BlindCopyTo", {"CN=Fyi One/O=Acme"}),
          TextItems("InetBlindCopyTo", {"fyi.one@acme.example", "fyi.two@acme.example"})},
         "op.one@acme.example;op.two@acme.example;", "op.one;op.two;",
         "fyi.one@acme.example;fyi.two@acme.example;", ""},
        {"alternative names only",
         {TextItems("AltCopyTo", {"CN=Op One/O=Acme", "CN=Op Two/O=Acme", "CN=Op Three/O=Acme"}),
          TextItems("InetCopyTo", {"op.one@acme.example", "op.two@acme.example"})},
         "op.one@acme.example;op.two@acme.example;Op Three/Acme;", ";;Op Three;", "", ""},
        {"Notes names only", {TextItems("CopyTo", {"CN=Op One/O=Acme"}), TextItems("BlindCopyTo", {"CN=Fyi One/O=Acme"})},
         "Op One;", "Op One;", "Fyi One;", ""},
    };
    QList<notesrt::DocumentSpec> documents;
    for (const Case &c : cases) {
        QList<notesrt::ItemSpec> items{Date("STARTDATETIME", 7, 1, 2021), TextItem("SendTo", QStringLiteral("CN=Rq One/O=Acme")),
                                       TextItem("InetSendTo", QStringLiteral("rq.one@acme.example"))};
        documents << Doc(items + c.attendees);
    }
    const QList<NOTEID> ids = OpenDatabase(documents);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        const CalendarRecordValues meeting = ReadCalendarRecordValues(source.OpenDocument(ids[i]), 0);
        EXPECT_EQ(meeting.common.recipients, QStringLiteral("rq.one@acme.example;"));
        EXPECT_EQ(meeting.cc, QString::fromUtf8(c.cc));
        EXPECT_EQ(meeting.common.ccNames, QString::fromUtf8(c.ccNames));
        EXPECT_EQ(meeting.bcc, QString::fromUtf8(c.bcc));
        EXPECT_EQ(meeting.common.bccNames, QString::fromUtf8(c.bccNames));
    }
}

TEST_F(RecordValues, TaskAndJournalDates)
{
    const QList<NOTEID> ids = OpenDatabase({
        Doc({Date("OriginalModTime", 1, 2, 2020), TextItem("Chair", QStringLiteral("Ann")),
                  TextItem("Categories", QStringLiteral("Work")), Date("STARTDATETIME", 1, 3, 2020),
                  Date("DueDate", 1, 9, 2020), TextItem("SendTo", QStringLiteral("Bob"))}),
        Doc({Date("OriginalModTime", 5, 5, 2019), Date("TimeCreated", 4, 4, 2019),
                  TextItem("Categories", QStringLiteral("Diary"))}),
        Doc({TextItem("Subject", QStringLiteral("undated"))}),
    });
    const TaskRecordValues task = ReadTaskRecordValues(source.OpenDocument(ids[0]), 1);
    EXPECT_EQ(task.date, DateText(1, 2, 2020));
    EXPECT_EQ(task.owner, QStringLiteral("Ann"));
    EXPECT_EQ(task.categories, QStringLiteral("Work"));
    EXPECT_EQ(task.startDateTime, DateText(1, 3, 2020));
    EXPECT_EQ(task.dueDateTime, DateText(1, 9, 2020));
    EXPECT_EQ(task.common.recipients, QStringLiteral("Bob"));

    const JournalRecordValues journal = ReadJournalRecordValues(source.OpenDocument(ids[1]), 1);
    EXPECT_EQ(journal.date, DateText(5, 5, 2019));     // the filter date
    EXPECT_EQ(journal.created, DateText(4, 4, 2019));  // line 4
    EXPECT_EQ(journal.categories, QStringLiteral("Diary"));

    // Without "TimeCreated" and "OriginalModTime": today's date on line 4 and as filter date.
    const JournalRecordValues undated = ReadJournalRecordValues(source.OpenDocument(ids[2]), 1);
    EXPECT_EQ(undated.date, TodaysDateText());
    EXPECT_EQ(undated.created, TodaysDateText());
}

TEST_F(RecordValues, MailSenderFollowUpLineAndCreationDate)
{
    const QList<NOTEID> ids = OpenDatabase({
        Doc({TextItem("From", QStringLiteral("CN=Ann Lee/O=Acme")), Date("FollowUpDate", 3, 9, 2021), TextItem("FollowUpText", QStringLiteral("Call"))}),
    });
    const MailRecordValues mail = ReadMailRecordValues(source.OpenDocument(ids[0]), 0, QStringLiteral("created"));
    EXPECT_EQ(mail.common.sender, QStringLiteral("Ann Lee"));
    EXPECT_EQ(mail.mailDate, QStringLiteral("created"));      // no sent date, no "OriginalModTime"
    EXPECT_EQ(MailRecordContent(mail).fixedLines.at(1), QStringLiteral(";") + DateText(3, 9, 2021) + QStringLiteral(" ;Call"));
}

// Line 7 holds the address of every main recipient as the CC line does, in the
// order of the names on line 11, which the engine pairs with them: a Notes name
// is the address, its common name the display name.
TEST_F(RecordValues, MailRecipientsOneAddressEachBesideTheirNames)
{
    const QList<NOTEID> ids = OpenDatabase({
        Doc({TextItems("SendTo", {"Ann Lee/Sales/Acme", "Bo Li/Acme", "cy.wu@example.com"})}),
        Doc({TextItem("Subject", QStringLiteral("to nobody"))}),
        Doc({TextItems("SendTo", {"CN=Ann Lee/O=Acme", "CN=Bo Li/O=Acme"}), TextItems("InetSendTo", {"ann@example.com", "."}),
             TextItems("CopyTo", {"CN=Bo Li/O=Acme"}), TextItems("InetCopyTo", {"."})}),
    });
    const QStringList lines = MailRecordContent(ReadMailRecordValues(source.OpenDocument(ids[0]), 0, QString())).fixedLines;
    EXPECT_EQ(lines.at(6), QStringLiteral("Ann Lee/Sales/Acme;Bo Li/Acme;cy.wu@example.com;"));
    EXPECT_EQ(lines.at(10), QStringLiteral("Ann Lee;Bo Li;cy.wu;"));

    // A recipient with a Notes address only is the same on To and CC.
    const QStringList notesOnly =
        MailRecordContent(ReadMailRecordValues(source.OpenDocument(ids[2]), 0, QString())).fixedLines;
    EXPECT_EQ(notesOnly.at(6), QStringLiteral("ann@example.com;Bo Li/Acme;"));
    EXPECT_EQ(notesOnly.at(10), QStringLiteral("ann;Bo Li;"));
    EXPECT_EQ(notesOnly.at(7), QStringLiteral("Bo Li/Acme;"));
    EXPECT_EQ(notesOnly.at(11), QStringLiteral("Bo Li;"));

    const QStringList nobody = MailRecordContent(ReadMailRecordValues(source.OpenDocument(ids[1]), 0, QString())).fixedLines;
    EXPECT_EQ(nobody.at(6), QString());
    EXPECT_EQ(nobody.at(10), QString());
}

// A repeating entry holds one value per instance in its date items; each date of
// the record is the first of them, a text the engine and the date filter read.
TEST_F(RecordValues, RepeatingEntriesGiveTheirFirstDates)
{
    const QDate first(2021, 3, 1), second(2021, 3, 8);
    const QList<NOTEID> ids = OpenDatabase({
        Doc({Dates("StartDate", {first, second}), Dates("EndDateTime", {first, second}),
             Dates("CalendarDateTime", {first, second}), Dates("RepeatDates", {first, second}),
             Dates("RepeatStartDate", {first}), TextItem("RepeatForUnit", QStringLiteral("W"))}),
        Doc({Dates("STARTDATETIME", {first, second}), Dates("DueDate", {first, second}),
             Dates("OriginalModTime", {first, second})}),
    });
    const CalendarRecordValues calendar = ReadCalendarRecordValues(source.OpenDocument(ids[0]), 0);
    EXPECT_EQ(calendar.start, DateText(3, 1, 2021));
    EXPECT_EQ(calendar.end, DateText(3, 1, 2021));
    EXPECT_EQ(calendar.filterDate, DateText(3, 1, 2021));
    // Pieces 4 and 5 of the recurrence: the pattern's start and end.
    EXPECT_EQ(calendar.recurrence.split(u';').mid(4, 2), (QStringList{DateText(3, 1, 2021), DateText(3, 1, 2021)}));

    const TaskRecordValues task = ReadTaskRecordValues(source.OpenDocument(ids[1]), 0);
    EXPECT_EQ(task.date, DateText(3, 1, 2021));
    EXPECT_EQ(task.startDateTime, DateText(3, 1, 2021));
    EXPECT_EQ(task.dueDateTime, DateText(3, 1, 2021));
    const CalendarRecordValues start = ReadCalendarRecordValues(source.OpenDocument(ids[1]), 0);
    EXPECT_EQ(start.start, DateText(3, 1, 2021));
}

// A timed entry gives how long it lasts in Notes, from the instants of its first
// start and end (whole seconds, rounded), which the engine ends it by: an end in
// the hour that the clocks repeat in New York (01:00 to 02:00 on 7 November
// 2021) is no loss then, a start there still is. Without a start and end of
// date and time, or with an end before the start, the record gives none and its
// end text is read back as before, with its loss.
TEST_F(RecordValues, TimedEntriesGiveTheirNotesLength)
{
    const ferrytest::ScopedTimeZone zone("America/New_York");
    const auto at = [](int day, QTime time, int zoneMinutes) {
        return LNDatetime::fromParts(QDate(2021, 11, day), time, zoneMinutes);
    };
    const auto dates = [](const char *name, const LNDatetime &value) {
        return notesrt::ItemSpec::datetimes(QString::fromLatin1(name), {value});
    };
    const QString endLoss = QStringLiteral("The time 11/07/2021 01:30:00 AM of \"EndDateTime\" (the end) occurs twice "
                                           "where summer time ends: it is saved as the later one, 60 minutes after the "
                                           "time stored.");
    struct Case {
        const char *name;
        QList<notesrt::ItemSpec> items;
        const char *length;
        QStringList losses;
    };
    const QList<Case> cases = {
        {"an end in the repeated hour",
         {dates("STARTDATETIME", at(7, QTime(0, 30), -240)), dates("EndDateTime", at(7, QTime(1, 30), -240))}, "3600", {}},
        {"a start in the repeated hour",
         {dates("STARTDATETIME", at(7, QTime(1, 30), -240)), dates("EndDateTime", at(7, QTime(1, 30), -300))}, "3600",
         {QStringLiteral("The time 11/07/2021 01:30:00 AM of \"STARTDATETIME\" (the start) occurs twice where summer "
                         "time ends: it is saved as the later one, 60 minutes after the time stored.")}},
        {"seconds", {dates("STARTDATETIME", at(1, QTime(9, 0), -240)), dates("EndDateTime", at(1, QTime(9, 30, 29, 600), -240))},
         "1830", {}},
        {"no start of date and time",
         {Date("StartDate", 11, 7, 2021), Time("StartTime", 0, 30), dates("EndDateTime", at(7, QTime(1, 30), -240))}, "",
         {endLoss}},
        {"an end before the start",
         {dates("STARTDATETIME", at(7, QTime(2, 30), -300)), dates("EndDateTime", at(7, QTime(1, 30), -240))}, "",
         {endLoss}},
    };
    QList<notesrt::DocumentSpec> docs;
    for (const Case &c : cases) {
        QList<notesrt::ItemSpec> items = c.items;
        items << TextItem("AppointmentType", QStringLiteral("3"));
        docs << Doc(items);
    }
    notesrt::DocumentSpec allDay = Doc({Date("STARTDATETIME", 11, 7, 2021), Date("EndDateTime", 11, 8, 2021),
                                        TextItem("AppointmentType", QStringLiteral("2"))});
    docs << allDay;
    const QList<NOTEID> ids = OpenDatabase(docs);
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ItemReadLosses losses;
        const CalendarRecordValues v = ReadCalendarRecordValues(source.OpenDocument(ids[i]), 0);
        EXPECT_EQ(v.length, QString::fromLatin1(cases[i].length));
        EXPECT_EQ(losses.Reasons(), cases[i].losses);
    }
    EXPECT_EQ(ReadCalendarRecordValues(source.OpenDocument(ids.last()), 0).length, QString());
}
