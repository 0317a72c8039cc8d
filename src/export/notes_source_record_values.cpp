#include "export/notes_source_record_values.h"

#include "export/item_record.h"
#include "notes/address_list.h"
#include "notes/correspondents.h"
#include "notes/item_readers.h"
#include "notes/name_cleanup.h"
#include "notes/notes_source.h"
#include "notes/notes_strings.h"
#include "shared/item_kinds.h"

#include <QDateTime>

namespace {

QString Text(const char *item, const LNDocument &document)
{
    return ReadTextItem(QString::fromLatin1(item), document);
}

// All values of a date item as text, joined by ";".
QString DateListText(const char *item, const LNDocument &document)
{
    return ReadDateListItem(QString::fromLatin1(item), document);
}

// The first value of a date item as text. A repeating entry holds one value per
// instance, while every date of a record is one date that the engine and the
// date filter parse.
QString DateText(const char *item, const LNDocument &document)
{
    return DateListText(item, document).section(u';', 0, 0);
}

// A Notes zone text ("Z=-5.5$DO=0") of a zone that keeps one offset (minutes
// east of UTC) all year.
QString FixedZoneText(int offsetMinutes)
{
    const double hoursWest = offsetMinutes == 0 ? 0.0 : -offsetMinutes / 60.0;
    return QStringLiteral("Z=%1$DO=0").arg(QString::number(hoursWest, 'g', 6));
}

AddressFields Addresses(const LNDocument &document)
{
    return CNotesSource::ConvertAddresses(document, nullptr, nullptr);
}

QString FirstNonEmpty(const QString &a, const QString &b)
{
    return a.isEmpty() ? b : a;
}

// The main recipients of a kind whose record takes its display names from the
// document's address fields. When "InetSendTo" gives internet recipients, the
// To list of those fields: built entry by entry with the names, it keeps a
// recipient with a Notes address only ("." in "InetSendTo") in its place.
// Otherwise the kind's own Notes value.
QString RecipientsBesideNames(const AddressFields &af, const QString &notesValue, const LNDocument &document)
{
    const QString internet = NotesNameToAddress(ReadTextItem(QStringLiteral("InetSendTo"), document));
    return IsUsableText(internet) && !af.m_strTo.isEmpty() ? af.m_strTo : notesValue;
}

// Lines 5 to 14 common to the kinds; sender and recipients as each kind reads them,
// the display names from the document's address fields.
CommonRecordValues Common(const AddressFields &af, int markUnread, const QString &sender,
                          const QString &recipients)
{
    CommonRecordValues c;
    c.markUnread = markUnread;
    c.sender = sender;
    c.recipients = recipients;
    c.subject = af.m_strSubject;
    c.toNames = af.m_strToNames;
    c.ccNames = af.m_strCcNames;
    c.bccNames = af.m_strBccNames;
    c.fromName = af.m_strFromName;
    return c;
}

} // namespace

QString TodaysDateText()
{
    const QDate today = QDateTime::currentDateTimeUtc().date();
    LNDatetime date;
    date.SetDate(today.month(), today.day(), today.year());
    LNString text;
    date.GetText(&text);
    return ToCString(text);
}

QString RecordDateText(const LNDocument &document)
{
    return FirstNonEmpty(DateText("OriginalModTime", document), TodaysDateText());
}

MailRecordValues ReadMailRecordValues(const LNDocument &document, int markUnread, const QString &createdDate)
{
    const AddressFields af = Addresses(document);
    MailRecordValues v;
    // The To list as the CC and BCC lists: a recipient with a Notes address only
    // keeps that address on each of them, its common name being its display name.
    v.common = Common(af, markUnread, NotesNameToCommonName(Text("From", document)), af.m_strTo);
    v.followUpStatus = Text("FollowUpStatus", document);
    v.followUpDate = DateText("FollowUpDate", document);
    v.followUpTime = DateText("FollowUpTime", document);
    v.followUpText = Text("FollowUpText", document);
    v.cc = af.m_strCc;
    v.bcc = af.m_strBcc;
    v.messageId = af.m_strMessageId;
    v.mailDate = FirstNonEmpty(ReadSentDateText(document), DateText("OriginalModTime", document));
    if (v.mailDate.isEmpty() && !createdDate.isEmpty()) {
        // The save loop read the creation date before the item's losses were
        // collected; the loss of its time is noted here, where it dates the mail.
        NoteCreationDateLoss(document);
        v.mailDate = createdDate;
    }
    return v;
}

CalendarRecordValues ReadCalendarRecordValues(const LNDocument &document, int markUnread)
{
    // Notes names abbreviated ("Bo Li/Sales/Acme"), as a mail's recipients with a
    // Notes address only have them.
    QString recipients = Text("SendTo", document);
    recipients.remove(QStringLiteral("CN="));
    recipients.remove(QStringLiteral("OU="));
    recipients.remove(QStringLiteral("O="));
    CalendarRecordValues v;
    const AddressFields af = Addresses(document);
    v.common = Common(af, markUnread, ReadSenderCommonName(document), RecipientsBesideNames(af, recipients, document));
    // The optional ("CopyTo") and FYI ("BlindCopyTo") attendees, each list paired
    // with its internet list and its names as a mail's CC and BCC.
    v.cc = af.m_strCc;
    v.bcc = af.m_strBcc;
    v.appointmentType = Text("AppointmentType", document);
    // An all-day entry keeps its days, the dates Notes shows it on, whatever
    // zone reads it; other entries their instants.
    const bool allDay = v.appointmentType == u"2";
    const auto dates = [&](const char *item) {
        return allDay ? ReadDateListDays(QString::fromLatin1(item), document) : DateListText(item, document);
    };
    const auto date = [&](const char *item) { return dates(item).section(u';', 0, 0); };
    v.start = date("STARTDATETIME");
    if (v.start.isEmpty()) {
        // The date and the time as one date-time text, as the engine parses it.
        v.start = date("StartDate");
        const QString time = DateText("StartTime", document);
        if (!v.start.isEmpty() && !time.isEmpty() && !allDay)
            v.start += u' ' + time;
    }
    // A timed entry ends as long after its start as it lasts in Notes, which
    // its instants give: its end is not read back from its local text, so an
    // end text in the hour that the clocks repeat is no loss.
    if (!allDay && !v.start.isEmpty()) {
        const std::optional<qint64> length =
            ReadTimeBetween(QStringLiteral("STARTDATETIME"), QStringLiteral("EndDateTime"), document);
        if (length && *length >= 0)
            v.length = QString::number((*length + 500) / 1000);
    }
    v.end = allDay || v.length.isEmpty()
        ? date("EndDateTime")
        : ReadDateListItem(QStringLiteral("EndDateTime"), document, ShiftedTimes::NotNoted).section(u';', 0, 0);
    v.location = Text("Location", document);
    if (allDay) {
        v.timeZoneStartDisplay = FirstNonEmpty(DateText("OriginalStartDate", document),
                                               DateText("tmpStartDateTZText", document));
        v.timeZoneEndDisplay = v.end;
    }
    v.categories = Text("Categories", document);
    v.filterDate = FirstNonEmpty(FirstNonEmpty(DateText("CalendarDateTime", document), DateText("DateCreated", document)),
                                 TodaysDateText());

    RecurrenceValues r;
    r.repeatDates = DateListText("RepeatDates", document);
    r.repeatInstanceDates = DateListText("RepeatInstanceDates", document);
    r.repeatStartDate = DateText("RepeatStartDate", document);
    r.repeatForUnit = Text("RepeatForUnit", document);
    r.repeatForUnitChange = Text("RepeatForUnitChange", document);
    r.repeatAdjust = Text("RepeatAdjust", document);
    r.startDate = DateText("StartDate", document);
    r.dispRepeatAdjust = Text("dispRepeatAdjust", document);
    r.repeatInterval = Text("RepeatInterval", document);
    r.orgRepeat = Text("OrgRepeat", document);
    r.repeatFor = Text("RepeatFor", document);
    r.tmpRepeatUntil1 = Text("tmpRepeatUntil_1", document);
    r.txtNum = Text("txtNum", document);
    r.noPurge = DateText("$NoPurge", document);
    r.end = v.end;
    r.startTime = DateText("StartTime", document);
    r.repeatUnit = Text("RepeatUnit", document);
    v.recurrence = RecurrenceText(r);
    // The instances Notes keeps of a repeating entry, which the appointment keeps.
    if (allDay)
        v.occurrences = FirstNonEmpty(dates("RepeatInstanceDates"), dates("RepeatDates"));
    else
        v.occurrences = FirstNonEmpty(r.repeatInstanceDates, r.repeatDates);
    v.startZone = ReadNotesTextItem(QStringLiteral("StartTimeZone"), document);
    v.endZone = ReadNotesTextItem(QStringLiteral("EndTimeZone"), document);
    // A repeating timed entry that names no zone was made where its instances
    // were stored: when they share one offset from UTC, in a zone of that offset
    // without summer time.
    if (v.startZone.isEmpty() && !allDay && !v.occurrences.isEmpty()) {
        const QString item = r.repeatInstanceDates.isEmpty() ? QStringLiteral("RepeatDates") : QStringLiteral("RepeatInstanceDates");
        if (const std::optional<int> offset = ReadCommonZoneOffset(item, document))
            v.startZone = FixedZoneText(*offset);
    }
    return v;
}

TaskRecordValues ReadTaskRecordValues(const LNDocument &document, int markUnread)
{
    TaskRecordValues v;
    const AddressFields af = Addresses(document);
    v.common = Common(af, markUnread, ReadSenderCommonName(document),
                      RecipientsBesideNames(af, Text("SendTo", document), document));
    v.date = RecordDateText(document);
    v.owner = Text("Chair", document);
    v.categories = Text("Categories", document);
    v.startDateTime = DateText("STARTDATETIME", document);
    v.dueDateTime = DateText("DueDate", document);
    return v;
}

JournalRecordValues ReadJournalRecordValues(const LNDocument &document, int markUnread)
{
    JournalRecordValues v;
    v.common = Common(Addresses(document), markUnread, ReadSenderCommonName(document), QString());
    v.date = RecordDateText(document);
    v.created = FirstNonEmpty(DateText("TimeCreated", document), v.date);
    v.categories = Text("Categories", document);
    return v;
}

DistListRecordValues ReadDistListRecordValues(const LNDocument &document, int markUnread)
{
    const GroupFields gf = CNotesSource::ReadGroupFields(document, nullptr, nullptr);
    DistListRecordValues v;
    v.common = Common(Addresses(document), markUnread, gf.m_strFrom, QString());
    v.date = RecordDateText(document);
    v.listName = gf.m_strListName;
    v.categories = gf.m_strCategories;
    v.description = gf.m_strDescription;
    v.listAdmin = gf.m_strListAdmin;
    v.listOwner = gf.m_strListOwner;
    v.members = gf.m_strMembers;
    return v;
}

ContactRecordValues ReadContactRecordValues(const LNDocument &document, int markUnread)
{
    ContactRecordValues v;
    const AddressFields af = Addresses(document);
    v.common = Common(af, markUnread, ReadSenderCommonName(document),
                      RecipientsBesideNames(af, NotesNameToCommonName(Text("SendTo", document)), document));
    v.date = TodaysDateText();
    v.fields = CNotesSource::ReadContactFields(document, nullptr, nullptr);
    v.dspEmail2 = Text("dspEmail2", document);
    v.miscPhone1 = Text("miscPhone1", document);
    v.dspSametimeLogin = Text("dspSametimeLogin", document);
    v.dspEmail3 = Text("dspEmail3", document);
    v.dspEmail4 = Text("dspEmail4", document);
    return v;
}

RecordContent ContactRecordContent(const ContactRecordValues &v)
{
    const ContactFields &f = v.fields;
    const QChar lf = u'\n';
    RecordContent content;
    content.fixedLines = FourteenFixedLines(shared::ItemRecordContact, v.date, v.common, v.common.recipients,
                                            v.common.subject);
    content.itemLines = ItemLines({
        {"First Name", f.m_strFirstName},
        {"Last Name", f.m_strLastName},
        {"Company", f.m_strCompanyName},
        {"Job Title", f.m_strJobTitle},
        {"Middle Name", f.m_strMiddleInitial},
        {"File As 1", f.m_strLastName + lf + f.m_strFirstName + lf + f.m_strMiddleInitial},
        {"File As 2", f.m_strFirstName + lf + f.m_strMiddleInitial + lf + f.m_strLastName + lf + f.m_strShortName},
        {"Full Name", f.m_strFullName},
        {"Phone Number Primary     ", f.m_strPrimaryPhoneNumber},
        {"Phone Number Busness 2   ", f.m_strPhoneNumber10},
        {"Phone Number Radio       ", f.m_strPhoneNumber9},
        {"Phone Number Car         ", f.m_strPhoneNumber8},
        {"Phone Number Pager       ", f.m_strPhoneNumber6},
        {"Phone Number Other fax   ", f.m_strOfficeFaxPhoneNumber},
        {"Phone Number Home fax    ", f.m_strHomeFaxPhoneNumber},
        {"Phone Number Assistent   ", f.m_strMiscPhone2},
        {"Phone Number Busness     ", f.m_strOfficePhoneNumber},
        {"Phone Number Home        ", f.m_strPhoneNumber},
        {"Phone Number Mobile      ", f.m_strCellPhoneNumber},
        {"Busness Address contry/region ", FirstNonEmpty(f.m_strOtherCountry, f.m_strOfficeCountry)},
        {"Busness Address city          ", FirstNonEmpty(f.m_strOtherCity, f.m_strOfficeCity)},
        {"Busness Address state/province ", FirstNonEmpty(f.m_strOtherState, f.m_strOfficeState)},
        {"Busness Address street        ", FirstNonEmpty(f.m_strOtherStreetAddress, f.m_strOfficeStreetAddress)},
        {"Busness Address zip/postal code       ", FirstNonEmpty(f.m_strOtherZip, f.m_strOfficeZip)},
        {"Busness Full Address 1", f.m_strBusinessAddress},
        {"Busness Full Address 2", f.m_strBusinessAddress.isEmpty()
             ? f.m_strOfficeState + lf + f.m_strOfficeStreetAddress + lf + f.m_strOfficeCity + lf + f.m_strOfficeZip
             : QString()},
        {"Home Address street         ", f.m_strStreetAddress},
        {"Home Address city         ", f.m_strCity},
        {"Home Address contry/region  ", f.m_strCountry},
        {"Home Address zip/postal code    ", f.m_strZip},
        {"Home Address state/province ", f.m_strState},
        {"Home Address Full", f.m_strHomeAddress},
        {"Home Address location\t", f.m_strHomeAddress},
        {"Email Address 1   ", FirstNonEmpty(f.m_strEmail1, f.m_strMailAddress)},
        {"Email Address 2   ", FirstNonEmpty(v.dspEmail2, v.miscPhone1)},
        {"Email Address 3 ", FirstNonEmpty(f.m_strSametimeLogin, v.dspSametimeLogin)},
        {"Email Address 2 display as ", v.dspEmail3},
        {"Email Address 3 display as ", v.dspEmail4},
        {"Webpage Address 1 ", f.m_strBlogSite},
        {"Webpage Address 2", f.m_strWebSite},
        {"Categories         ", f.m_strCategories},
        {"Department     ", f.m_strDepartment},
        {"Office         ", f.m_strLocation},
        {"Manager's Name  ", f.m_strManager},
        {"Assistent Name  ", f.m_strAssistant},
        {"Nicek Name         ", f.m_strShortName},
        {"Spouse Name        ", f.m_strSpouse},
        {"GROUPS", f.m_strGroups},
    });
    content.filterDate = v.date;
    SetHeader(content, v.date, v.common.sender, v.common.recipients);
    return content;
}
