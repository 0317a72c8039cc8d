/*
 * Tests that turn each kind of record's values into the exact text of a record and check the bytes
 * as UTF-16LE. A record is its fixed lines, each ended by CR LF, followed by its item lines of the
 * form "<ITEM>key : value</ITEM>" with CR LF. The item-line tests check how values are escaped and
 * when a line is left out; the record tests build each kind (mail, task, journal, calendar,
 * distribution list, contact) from one shared set of common values. Beside the text, the tests
 * check each content's filter date and whether it asks for a header, with the header's own fields.
 */
#include "export/item_record.h"
#include "export/record_contents.h"
#include "export_test_util.h"

#include <gtest/gtest.h>

using exporttest::Utf16Le;

namespace {

CommonRecordValues Common()
{
    CommonRecordValues c;
    c.markUnread = 1;
    c.sender = QStringLiteral("Ann Lee");
    c.recipients = QStringLiteral("Bob Roe;");
    c.subject = QStringLiteral("Plan");
    c.toNames = QStringLiteral("Bob Roe;");
    c.ccNames = QStringLiteral("Cy;");
    c.bccNames = QString();
    c.fromName = QStringLiteral("Ann Lee");
    return c;
}

// Only fixedLines and itemLines reach the bytes; filterDate and the header fields are checked
// apart from the text.
QByteArray RecordBytes(const RecordContent &content)
{
    return Utf16Le(ItemRecordText(content.fixedLines, content.itemLines));
}

// Each occurrence of "CN=" and of "O=" is removed wherever it stands, so "CN=" alone comes out
// empty, which the distribution-list test uses to drop a member.
QString Abbreviate(const QString &name)
{
    // Enough of the Notes rule for the test: "CN=Ann Lee/O=Acme" -> "Ann Lee/Acme".
    QString result = name;
    result.remove(QStringLiteral("CN="));
    result.remove(QStringLiteral("O="));
    return result;
}

} // namespace

TEST(ItemRecord, ItemLinesAreWrittenOnlyForValuesAndCannotInjectKeys)
{
    // An empty value adds nothing, so the first argument comes back as it was, "x" here.
    EXPECT_EQ(MakeItemLine(QStringLiteral("x"), QString(), QStringLiteral("Owner")), QStringLiteral("x"));
    // The value's own " : " is kept as written; only the markers are changed.
    EXPECT_EQ(MakeItemLine(QString(), QStringLiteral("Room : 4"), QStringLiteral("Location")),
              QStringLiteral("<ITEM>Location : Room : 4</ITEM>\r\n"));
    // A value holding the markers cannot end its line or open another one.
    const QString line = MakeItemLine(QString(), QStringLiteral("a</ITEM><ITEM>Owner : evil"), QStringLiteral("Catagories"));
    // Each marker inside the value gets a space before its ">", so the line's own opening and
    // closing markers are the only exact ones, hence both counts of 1.
    EXPECT_EQ(line, QStringLiteral("<ITEM>Catagories : a</ITEM ><ITEM >Owner : evil</ITEM>\r\n"));
    EXPECT_EQ(line.count(QStringLiteral("<ITEM>")), 1);
    EXPECT_EQ(line.count(QStringLiteral("</ITEM>")), 1);
    // Nested attempts do not re-form a marker either.
    for (const QString &value : {QStringLiteral("<<ITEM>ITEM>"), QStringLiteral("</</ITEM>ITEM>"),
                                 QStringLiteral("<ITEM</ITEM>>")}) {
        // These are markers broken by a second marker inside them; whatever the escape does, no
        // exact marker may be left in its result.
        const QString v = ItemLineValue(value);
        EXPECT_FALSE(v.contains(QStringLiteral("<ITEM>"))) << v.toStdString();
        EXPECT_FALSE(v.contains(QStringLiteral("</ITEM>"))) << v.toStdString();
    }
}

TEST(ItemRecord, FixedLinesCannotShiftTheRecord)
{
    // In a fixed line, CR LF becomes two spaces and a lone LF one space, so the one fixed line
    // stays one record line and every later line keeps its place.
    EXPECT_EQ(ItemRecordText({QStringLiteral("TASK"), QStringLiteral("a\r\nb\nc")}, QString()),
              QStringLiteral("TASK\r\na  b c\r\n"));
}

// The mail record has 15 fixed lines: kind, follow-up, an empty line, date, unread flag, sender,
// recipients, CC, BCC, subject, the three name lines, from name and message id.
TEST(RecordContents, MailRecordIsFifteenLinesWithFollowUpLine)
{
    MailRecordValues v;
    v.common = Common();
    v.mailDate = QStringLiteral("03/07/2021 10:15:00 AM");
    v.cc = QStringLiteral("cy@example.com;");
    v.messageId = QStringLiteral("<1@x>");
    const RecordContent content = MailRecordContent(v);
    EXPECT_EQ(RecordBytes(content),
              Utf16Le(QStringLiteral("EMAIL\r\n; ;\r\n\r\n03/07/2021 10:15:00 AM\r\nTRUE\r\nAnn Lee\r\nBob Roe;\r\n"
                                     "cy@example.com;\r\n\r\nPlan\r\nBob Roe;\r\nCy;\r\n\r\nAnn Lee\r\n<1@x>\r\n")));
    // A mail is filtered by its mail date and asks for no header.
    EXPECT_EQ(content.filterDate, v.mailDate);
    EXPECT_FALSE(content.writesHeader);

    v.followUpStatus = QStringLiteral("2");
    v.followUpDate = QStringLiteral("03/09/2021");
    v.followUpText = QStringLiteral("Call");
    v.messageId.clear();
    v.common.markUnread = 0;
    const QString text = ItemRecordText(MailRecordContent(v).fixedLines, QString());
    EXPECT_EQ(text.split(QStringLiteral("\r\n")).at(1), QStringLiteral("2;03/09/2021 ;Call"));
    EXPECT_EQ(text.split(QStringLiteral("\r\n")).at(4), QStringLiteral("FALSE"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("Ann Lee\r\n\r\n")));  // empty message id: line 15 is CR LF alone
    // The empty message id still writes its CR LF, so 15 fixed lines give 15 line ends.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 15);
}

TEST(RecordContents, TaskWithAndWithoutItemLines)
{
    TaskRecordValues v;
    v.common = Common();
    v.date = QStringLiteral("01/02/2020");
    const RecordContent bare = TaskRecordContent(v);
    EXPECT_EQ(RecordBytes(bare), Utf16Le(QStringLiteral("TASK\r\n\r\n\r\n01/02/2020\r\nTRUE\r\nAnn Lee\r\nBob Roe;\r\n"
                                                        "\r\n\r\nPlan\r\nBob Roe;\r\nCy;\r\n\r\nAnn Lee\r\n")));
    // With no owner, categories or due date set, no item line is written.
    EXPECT_TRUE(bare.itemLines.isEmpty());

    v.owner = QStringLiteral("Ann Lee");
    v.categories = QStringLiteral("Work;Home");
    v.dueDateTime = QStringLiteral("01/09/2020 05:00:00 PM");
    const RecordContent full = TaskRecordContent(v);
    // Item lines follow the order owner, categories, due date; the key "Catagories" is written as
    // it stands here.
    EXPECT_EQ(full.itemLines, QStringLiteral("<ITEM>Owner : Ann Lee</ITEM>\r\n<ITEM>Catagories : Work;Home</ITEM>\r\n"
                                             "<ITEM>Due Date Time : 01/09/2020 05:00:00 PM</ITEM>\r\n"));
    // With its item lines the task asks for a header, dated with the task's date, from "Ann Lee"
    // and to "Bob Roe;".
    EXPECT_TRUE(full.writesHeader);
    EXPECT_EQ(full.headerDate, v.date);
    EXPECT_EQ(full.headerFrom, QStringLiteral("Ann Lee"));
    EXPECT_EQ(full.headerTo, QStringLiteral("Bob Roe;"));
    EXPECT_EQ(full.filterDate, v.date);
}

TEST(RecordContents, JournalShowsCreatedAndFiltersByRecordDate)
{
    JournalRecordValues v;
    v.common = Common();
    v.date = QStringLiteral("05/05/2019");
    v.created = QStringLiteral("04/04/2019 08:00:00 AM");
    v.categories = QStringLiteral("Diary");
    const RecordContent content = JournalRecordContent(v);
    EXPECT_EQ(RecordBytes(content),
              Utf16Le(QStringLiteral("JOURNAL\r\n\r\n\r\n04/04/2019 08:00:00 AM\r\nTRUE\r\nAnn Lee\r\n\r\n\r\n\r\nPlan\r\n"
                                     "Bob Roe;\r\nCy;\r\n\r\nAnn Lee\r\n<ITEM>Categories : Diary</ITEM>\r\n")));
    EXPECT_EQ(content.filterDate, v.date);
    // The header date is the created time, and the header has no recipient.
    EXPECT_EQ(content.headerDate, v.created);
    EXPECT_TRUE(content.headerTo.isEmpty());
}

// The optional and FYI attendees stand on lines 8 and 9, as a mail's CC and BCC,
// beside their names on lines 12 and 13.
TEST(RecordContents, CalendarRecordWithTimeZoneKeys)
{
    CalendarRecordValues v;
    v.common = Common();
    v.cc = QStringLiteral("cy@acme.example;");
    v.bcc = QStringLiteral("di@acme.example;Ed Ma/Acme;");
    v.start = QStringLiteral("06/01/2021 09:00:00 AM");
    v.end = QStringLiteral("06/01/2021 10:00:00 AM");
    v.length = QStringLiteral("3600");
    v.location = QStringLiteral("Room : 4");
    v.appointmentType = QStringLiteral("2");
    v.timeZoneStartDisplay = QStringLiteral("06/01/2021 03:00:00 PM");
    v.timeZoneEndDisplay = v.end;
    v.categories = QStringLiteral("Team");
    v.recurrence = QStringLiteral("W,Tue;09:00:00 AM;1;5;06/01/2021;12/31/2021;W;");
    v.occurrences = QStringLiteral("06/01/2021 09:00:00 AM;06/08/2021 09:00:00 AM");
    v.startZone = QStringLiteral("Z=5$DO=1$DL=3 2 1 11 1 1$ZX=11$ZN=Eastern");
    v.endZone = QStringLiteral("Z=-9$DO=0$ZX=35$ZN=Tokyo");
    // The filter date is its own value, not the start, so a calendar entry can be filtered by a
    // date other than the one it shows.
    v.filterDate = QStringLiteral("05/30/2021");
    const RecordContent content = CalendarRecordContent(v);
    // The kind line reads "CALENDER"; the item lines follow a fixed order from start date to end
    // time zone, and the location keeps its inner " : ".
    EXPECT_EQ(RecordBytes(content),
              Utf16Le(QStringLiteral(
                  "CALENDER\r\n\r\n\r\n06/01/2021 09:00:00 AM\r\nTRUE\r\nAnn Lee\r\nBob Roe;\r\ncy@acme.example;\r\n"
                  "di@acme.example;Ed Ma/Acme;\r\nPlan\r\n"
                  "Bob Roe;\r\nCy;\r\n\r\nAnn Lee\r\n"
                  "<ITEM>Start Date : 06/01/2021 09:00:00 AM</ITEM>\r\n"
                  "<ITEM>End Date : 06/01/2021 10:00:00 AM</ITEM>\r\n"
                  "<ITEM>DurationSeconds : 3600</ITEM>\r\n"
                  "<ITEM>Location : Room : 4</ITEM>\r\n"
                  "<ITEM>AppointmentType : 2</ITEM>\r\n"
                  "<ITEM>AppointmentTimeZoneDefinitionStartDisplay : 06/01/2021 03:00:00 PM</ITEM>\r\n"
                  "<ITEM>AppointmentTimeZoneDefinitionEndDisplay : 06/01/2021 10:00:00 AM</ITEM>\r\n"
                  "<ITEM>Categories : Team</ITEM>\r\n"
                  "<ITEM>RecurrencePattern : W,Tue;09:00:00 AM;1;5;06/01/2021;12/31/2021;W;</ITEM>\r\n"
                  "<ITEM>RepeatInstanceDates : 06/01/2021 09:00:00 AM;06/08/2021 09:00:00 AM</ITEM>\r\n"
                  "<ITEM>StartTimeZone : Z=5$DO=1$DL=3 2 1 11 1 1$ZX=11$ZN=Eastern</ITEM>\r\n"
                  "<ITEM>EndTimeZone : Z=-9$DO=0$ZX=35$ZN=Tokyo</ITEM>\r\n")));
    EXPECT_EQ(content.filterDate, v.filterDate);
    // A calendar record asks for no header.
    EXPECT_FALSE(content.writesHeader);
}

TEST(RecordContents, RecurrenceTextForEachUnit)
{
    // The recurrence text is "unit,adjust;start time;interval;count;repeat start
    // date;until;unit;"; the values below fill every piece but the unit, which each case sets.
    RecurrenceValues base;
    base.repeatDates = QStringLiteral("06/01/2021");
    base.repeatStartDate = QStringLiteral("06/01/2021");
    base.startTime = QStringLiteral("09:00:00 AM");
    base.repeatInterval = QStringLiteral("1");
    base.repeatFor = QStringLiteral("5");
    base.noPurge = QStringLiteral("12/31/2021");
    base.repeatAdjust = QStringLiteral("1;15");
    base.dispRepeatAdjust = QStringLiteral("Tue");
    base.startDate = QStringLiteral("06/01/2021");

    struct Case { QString unit; QString expected; };
    // The piece after the comma depends on the unit: nothing for "D" and "w", the display adjust
    // for "W", the repeat adjust with ";" made "," for "M", and for "Y" the part of startDate
    // before its first "/", "06" here.
    const Case cases[] = {
        {QStringLiteral("D"), QStringLiteral("D,;09:00:00 AM;1;5;06/01/2021;12/31/2021;D;")},
        {QStringLiteral("W"), QStringLiteral("W,Tue;09:00:00 AM;1;5;06/01/2021;12/31/2021;W;")},
        {QStringLiteral("M"), QStringLiteral("M,1,15;09:00:00 AM;1;5;06/01/2021;12/31/2021;M;")},
        {QStringLiteral("Y"), QStringLiteral("Y,06;09:00:00 AM;1;5;06/01/2021;12/31/2021;Y;")},
        {QStringLiteral("w"), QStringLiteral("w,;09:00:00 AM;1;5;06/01/2021;12/31/2021;w;")},
    };
    for (const Case &c : cases) {
        RecurrenceValues v = base;
        v.repeatForUnit = c.unit;
        v.repeatUnit = c.unit;
        EXPECT_EQ(RecurrenceText(v), c.expected) << c.unit.toStdString();
    }

    // Fallbacks: unit change, original interval, count from the later items, end as until.
    RecurrenceValues v = base;
    v.repeatForUnitChange = QStringLiteral("Y");
    // Without a "/" in startDate the yearly piece has nothing after its comma; the date piece
    // still shows "06/01/2021", so it comes from repeatStartDate.
    v.startDate = QStringLiteral("2021-06-01");  // no "/": a comma alone
    v.repeatInterval.clear();
    // With no interval, count or no-purge date, the text takes orgRepeat 2, txtNum 7 and the end
    // date 07/01/2021.
    v.orgRepeat = QStringLiteral("2");
    v.repeatFor.clear();
    v.txtNum = QStringLiteral("7");
    v.noPurge.clear();
    v.end = QStringLiteral("07/01/2021");
    EXPECT_EQ(RecurrenceText(v), QStringLiteral("Y,;09:00:00 AM;2;7;06/01/2021;07/01/2021;;"));
    // tmpRepeatUntil1 then takes the count's place over txtNum, giving ";2;3;".
    v.tmpRepeatUntil1 = QStringLiteral("3");
    EXPECT_TRUE(RecurrenceText(v).contains(QStringLiteral(";2;3;")));
    // Several weekdays stay in the first piece.
    v = base;
    v.repeatForUnit = QStringLiteral("W");
    // The weekly piece takes the display adjust with its ";" made ",", so "1;3" becomes "W,1,3".
    v.dispRepeatAdjust = QStringLiteral("1;3");
    EXPECT_TRUE(RecurrenceText(v).startsWith(QStringLiteral("W,1,3;09:00:00 AM;")));

    // Not repeating, or repeating without a start: no text.
    RecurrenceValues none = base;
    // Without repeat dates there is no recurrence text, but repeat instance dates alone bring it
    // back; without a repeat start date it is empty either way.
    none.repeatDates.clear();
    EXPECT_TRUE(RecurrenceText(none).isEmpty());
    none.repeatInstanceDates = QStringLiteral("06/08/2021");
    EXPECT_FALSE(RecurrenceText(none).isEmpty());
    none.repeatStartDate.clear();
    EXPECT_TRUE(RecurrenceText(none).isEmpty());
}

TEST(RecordContents, DistributionListWithMixedMembers)
{
    DistListRecordValues v;
    v.common = Common();
    v.common.sender = QStringLiteral("Admin");
    v.date = QStringLiteral("02/02/2022");
    v.listName = QStringLiteral("Team");
    v.listOwner = QStringLiteral("Ann");
    v.members = QStringLiteral("bob@example.com;CN=Ann Lee/O=Acme;");
    // Members are split at ";" and each non-empty one gives three lines: its name, type "SMTP",
    // and email equal to the name. The name goes through the abbreviation given, so "CN=Ann
    // Lee/O=Acme" becomes "Ann Lee/Acme". In these cases a member with "@" is keyed "name" and the
    // others "Name".
    const RecordContent content = DistListRecordContent(v, Abbreviate);
    EXPECT_EQ(RecordBytes(content),
              Utf16Le(QStringLiteral(
                  "DIST_LIST\r\n\r\n\r\n02/02/2022\r\nTRUE\r\nAdmin\r\n\r\n\r\n\r\n\r\n"
                  "Bob Roe;\r\nCy;\r\n\r\nAnn Lee\r\n"
                  "<ITEM>ListName : Team</ITEM>\r\n<ITEM>ListOwner : Ann</ITEM>\r\n"
                  "<ITEM>Distribution List : Group</ITEM>\r\n"
                  "<ITEM>name : bob@example.com</ITEM>\r\n<ITEM>type : SMTP</ITEM>\r\n<ITEM>email : bob@example.com</ITEM>\r\n"
                  "<ITEM>Name : Ann Lee/Acme</ITEM>\r\n<ITEM>type : SMTP</ITEM>\r\n<ITEM>email : Ann Lee/Acme</ITEM>\r\n")));

    // No members: the marker line alone; a leading ";" makes the whole text one member.
    v.members.clear();
    EXPECT_TRUE(DistListRecordContent(v, Abbreviate).itemLines.endsWith(QStringLiteral("<ITEM>Distribution List : Group</ITEM>\r\n")));
    // With a leading ";", the whole text ";a;b" becomes one member with a single "type" line.
    v.members = QStringLiteral(";a;b");
    EXPECT_EQ(DistListRecordContent(v, Abbreviate).itemLines.count(QStringLiteral("<ITEM>type : SMTP")), 1);
    EXPECT_TRUE(DistListRecordContent(v, Abbreviate).itemLines.contains(QStringLiteral("<ITEM>Name : ;a;b</ITEM>")));
    // A member whose name comes out empty writes none of its three lines.
    v.members = QStringLiteral("CN=;b@x.org;");
    EXPECT_EQ(DistListRecordContent(v, Abbreviate).itemLines.count(QStringLiteral("<ITEM>type : SMTP")), 1);
    EXPECT_TRUE(DistListRecordContent(v, Abbreviate).itemLines.endsWith(
        QStringLiteral("<ITEM>name : b@x.org</ITEM>\r\n<ITEM>type : SMTP</ITEM>\r\n<ITEM>email : b@x.org</ITEM>\r\n")));
}

#include "export/notes_source_record_values.h"

// Only the values set here give item lines; the names also make up the two "File As" lines.
TEST(RecordContents, ContactWithComposedValues)
{
    ContactRecordValues v;
    v.common = Common();
    v.date = QStringLiteral("07/04/2024");
    v.fields.m_strFirstName = QStringLiteral("Ann");
    v.fields.m_strLastName = QStringLiteral("Lee");
    v.fields.m_strOtherCity = QStringLiteral("Oslo");
    v.fields.m_strOfficeCity = QStringLiteral("Bergen");
    v.fields.m_strMailAddress = QStringLiteral("ann@example.com");
    v.fields.m_strHomeAddress = QStringLiteral("1 Road");
    // "File As 1" is last, first and middle name joined by LF, so the empty middle name ends it in
    // "\n". "File As 2" is first, middle, last and short name. The business city takes OtherCity
    // over OfficeCity, while the office city shows in "Busness Full Address 2". The home address
    // fills two keys, and "Email Address 1" takes the mail address when Email1 is empty.
    const RecordContent content = ContactRecordContent(v);
    EXPECT_EQ(content.itemLines.toStdString(),
              QStringLiteral("<ITEM>First Name : Ann</ITEM>\r\n<ITEM>Last Name : Lee</ITEM>\r\n"
                             "<ITEM>File As 1 : Lee\nAnn\n</ITEM>\r\n<ITEM>File As 2 : Ann\n\nLee\n</ITEM>\r\n"
                             "<ITEM>Busness Address city           : Oslo</ITEM>\r\n"
                             "<ITEM>Busness Full Address 2 : \n\nBergen\n</ITEM>\r\n"
                             "<ITEM>Home Address Full : 1 Road</ITEM>\r\n<ITEM>Home Address location\t : 1 Road</ITEM>\r\n"
                             "<ITEM>Email Address 1    : ann@example.com</ITEM>\r\n").toStdString());
    EXPECT_EQ(content.fixedLines.size(), 14);
    EXPECT_EQ(content.fixedLines.at(0), QStringLiteral("CONTACT"));
    EXPECT_EQ(content.fixedLines.at(3), v.date);
    EXPECT_TRUE(content.writesHeader);
    EXPECT_EQ(content.filterDate, v.date);
}

TEST(RecordContents, ContactKeysInOrderWithEveryValueSet)
{
    // Every value set, each to its field's name: the keys with their padding and
    // tab, in order; a fallback is not written when its first choice has a value.
    ContactRecordValues v;
    v.common = Common();
    v.date = QStringLiteral("07/04/2024");
    ContactFields &f = v.fields;
    f.m_strFirstName = QStringLiteral("FirstName");
    f.m_strLastName = QStringLiteral("LastName");
    f.m_strCompanyName = QStringLiteral("CompanyName");
    f.m_strJobTitle = QStringLiteral("JobTitle");
    f.m_strMiddleInitial = QStringLiteral("MiddleInitial");
    f.m_strFullName = QStringLiteral("FullName");
    f.m_strPrimaryPhoneNumber = QStringLiteral("PrimaryPhoneNumber");
    f.m_strPhoneNumber10 = QStringLiteral("PhoneNumber10");
    f.m_strPhoneNumber9 = QStringLiteral("PhoneNumber9");
    f.m_strPhoneNumber8 = QStringLiteral("PhoneNumber8");
    f.m_strPhoneNumber6 = QStringLiteral("PhoneNumber6");
    f.m_strOfficeFaxPhoneNumber = QStringLiteral("OfficeFaxPhoneNumber");
    f.m_strHomeFaxPhoneNumber = QStringLiteral("HomeFaxPhoneNumber");
    f.m_strMiscPhone2 = QStringLiteral("MiscPhone2");
    f.m_strOfficePhoneNumber = QStringLiteral("OfficePhoneNumber");
    f.m_strPhoneNumber = QStringLiteral("PhoneNumber");
    f.m_strCellPhoneNumber = QStringLiteral("CellPhoneNumber");
    f.m_strOtherCountry = QStringLiteral("OtherCountry");
    f.m_strOfficeCountry = QStringLiteral("OfficeCountry");
    f.m_strOtherCity = QStringLiteral("OtherCity");
    f.m_strOfficeCity = QStringLiteral("OfficeCity");
    f.m_strOtherState = QStringLiteral("OtherState");
    f.m_strOfficeState = QStringLiteral("OfficeState");
    f.m_strOtherStreetAddress = QStringLiteral("OtherStreetAddress");
    f.m_strOfficeStreetAddress = QStringLiteral("OfficeStreetAddress");
    f.m_strOtherZip = QStringLiteral("OtherZip");
    f.m_strOfficeZip = QStringLiteral("OfficeZip");
    f.m_strBusinessAddress = QStringLiteral("BusinessAddress");
    f.m_strStreetAddress = QStringLiteral("StreetAddress");
    f.m_strCity = QStringLiteral("City");
    f.m_strCountry = QStringLiteral("Country");
    f.m_strZip = QStringLiteral("Zip");
    f.m_strState = QStringLiteral("State");
    f.m_strHomeAddress = QStringLiteral("HomeAddress");
    f.m_strEmail1 = QStringLiteral("Email1");
    f.m_strMailAddress = QStringLiteral("MailAddress");
    f.m_strSametimeLogin = QStringLiteral("SametimeLogin");
    f.m_strBlogSite = QStringLiteral("BlogSite");
    f.m_strWebSite = QStringLiteral("WebSite");
    f.m_strCategories = QStringLiteral("Categories");
    f.m_strDepartment = QStringLiteral("Department");
    f.m_strLocation = QStringLiteral("Location");
    f.m_strManager = QStringLiteral("Manager");
    f.m_strAssistant = QStringLiteral("Assistant");
    f.m_strShortName = QStringLiteral("ShortName");
    f.m_strSpouse = QStringLiteral("Spouse");
    f.m_strGroups = QStringLiteral("Groups");
    v.dspEmail2 = QStringLiteral("d_dspEmail2");
    v.miscPhone1 = QStringLiteral("d_miscPhone1");
    v.dspSametimeLogin = QStringLiteral("d_dspSametimeLogin");
    v.dspEmail3 = QStringLiteral("d_dspEmail3");
    v.dspEmail4 = QStringLiteral("d_dspEmail4");
    // Keys keep their spelling, their padding before " : " and the tab of "Home Address location"
    // exactly as written.
    const QString expected = QStringLiteral(
        "<ITEM>First Name : FirstName</ITEM>\r\n"
        "<ITEM>Last Name : LastName</ITEM>\r\n"
        "<ITEM>Company : CompanyName</ITEM>\r\n"
        "<ITEM>Job Title : JobTitle</ITEM>\r\n"
        "<ITEM>Middle Name : MiddleInitial</ITEM>\r\n"
        "<ITEM>File As 1 : LastName\nFirstName\nMiddleInitial</ITEM>\r\n"
        "<ITEM>File As 2 : FirstName\nMiddleInitial\nLastName\nShortName</ITEM>\r\n"
        "<ITEM>Full Name : FullName</ITEM>\r\n"
        "<ITEM>Phone Number Primary      : PrimaryPhoneNumber</ITEM>\r\n"
        "<ITEM>Phone Number Busness 2    : PhoneNumber10</ITEM>\r\n"
        "<ITEM>Phone Number Radio        : PhoneNumber9</ITEM>\r\n"
        "<ITEM>Phone Number Car          : PhoneNumber8</ITEM>\r\n"
        "<ITEM>Phone Number Pager        : PhoneNumber6</ITEM>\r\n"
        "<ITEM>Phone Number Other fax    : OfficeFaxPhoneNumber</ITEM>\r\n"
        "<ITEM>Phone Number Home fax     : HomeFaxPhoneNumber</ITEM>\r\n"
        "<ITEM>Phone Number Assistent    : MiscPhone2</ITEM>\r\n"
        "<ITEM>Phone Number Busness      : OfficePhoneNumber</ITEM>\r\n"
        "<ITEM>Phone Number Home         : PhoneNumber</ITEM>\r\n"
        "<ITEM>Phone Number Mobile       : CellPhoneNumber</ITEM>\r\n"
        "<ITEM>Busness Address contry/region  : OtherCountry</ITEM>\r\n"
        "<ITEM>Busness Address city           : OtherCity</ITEM>\r\n"
        "<ITEM>Busness Address state/province  : OtherState</ITEM>\r\n"
        "<ITEM>Busness Address street         : OtherStreetAddress</ITEM>\r\n"
        "<ITEM>Busness Address zip/postal code        : OtherZip</ITEM>\r\n"
        "<ITEM>Busness Full Address 1 : BusinessAddress</ITEM>\r\n"
        "<ITEM>Home Address street          : StreetAddress</ITEM>\r\n"
        "<ITEM>Home Address city          : City</ITEM>\r\n"
        "<ITEM>Home Address contry/region   : Country</ITEM>\r\n"
        "<ITEM>Home Address zip/postal code     : Zip</ITEM>\r\n"
        "<ITEM>Home Address state/province  : State</ITEM>\r\n"
        "<ITEM>Home Address Full : HomeAddress</ITEM>\r\n"
        "<ITEM>Home Address location\t : HomeAddress</ITEM>\r\n"
        "<ITEM>Email Address 1    : Email1</ITEM>\r\n"
        "<ITEM>Email Address 2    : d_dspEmail2</ITEM>\r\n"
        "<ITEM>Email Address 3  : SametimeLogin</ITEM>\r\n"
        "<ITEM>Email Address 2 display as  : d_dspEmail3</ITEM>\r\n"
        "<ITEM>Email Address 3 display as  : d_dspEmail4</ITEM>\r\n"
        "<ITEM>Webpage Address 1  : BlogSite</ITEM>\r\n"
        "<ITEM>Webpage Address 2 : WebSite</ITEM>\r\n"
        "<ITEM>Categories          : Categories</ITEM>\r\n"
        "<ITEM>Department      : Department</ITEM>\r\n"
        "<ITEM>Office          : Location</ITEM>\r\n"
        "<ITEM>Manager's Name   : Manager</ITEM>\r\n"
        "<ITEM>Assistent Name   : Assistant</ITEM>\r\n"
        "<ITEM>Nicek Name          : ShortName</ITEM>\r\n"
        "<ITEM>Spouse Name         : Spouse</ITEM>\r\n"
        "<ITEM>GROUPS : Groups</ITEM>\r\n");
    // The two texts are compared as encoded bytes, so one space more or less in any padded key
    // fails the test.
    EXPECT_EQ(Utf16Le(ContactRecordContent(v).itemLines), Utf16Le(expected));
}
