/*
 * Reads the items of a Notes document into the field structures for calendar entries, groups,
 * tasks, journal entries and contacts. Each reader reads text items by name through Text and date
 * lists through Dates, and returns the filled structure by value. ListAttachments gives the
 * attachment summary and is also handed the caller's name and size lists. Tasks and journal
 * entries take their subject, sender and recipients from ReadCorrespondence. Calendar entries pick
 * a To line only when one of the three SendTo forms holds usable text.
 */
#include "notes/notes_source.h"

#include "notes/correspondents.h"
#include "notes/item_readers.h"
#include "notes/name_cleanup.h"

namespace {

// The item name is a Latin-1 literal, converted to QString before ReadTextItem looks the item up.
QString Text(const char *itemName, const LNDocument &document)
{
    return ReadTextItem(QString::fromLatin1(itemName), document);
}

// Like Text, but the item is read through ReadDateListItem, so an item holding several dates still
// comes back as one QString.
QString Dates(const char *itemName, const LNDocument &document)
{
    return ReadDateListItem(QString::fromLatin1(itemName), document);
}

// Subject, sender and recipients of tasks and journal entries. The recipients
// are the longest of the Notes, internet and entered forms, with the bracketed
// internet address taking precedence for the main recipients.
template <typename Fields>
void ReadCorrespondence(Fields &fields, const LNDocument &document)
{
    // The sender comes from ReadSenderCommonName, not from the raw From item that ReadGroupFields
    // stores.
    fields.m_strSubject = Text("Subject", document);
    fields.m_strFrom = ReadSenderCommonName(document);
    // Only the To line goes through PreferInternetRecipients; the Cc and Bcc lines keep whichever
    // form PickLongestAddress chose.
    fields.m_strTo = PreferInternetRecipients(
        PickLongestAddress(Text("SendTo", document), Text("InetSendTo", document), Text("EnterSendTo", document)),
        document);
    fields.m_strCc = PickLongestAddress(Text("CopyTo", document), Text("InetCopyTo", document),
                                        Text("EnterCopyTo", document));
    fields.m_strBcc = PickLongestAddress(Text("BlindCopyTo", document), Text("InetBlindCopyTo", document),
                                         Text("EnterBlindCopyTo", document));
}

} // namespace

// The attachment lists are passed straight to ListAttachments, whose returned string becomes
// m_strAttachments.
CalendarFields CNotesSource::ReadCalendarFields(const LNDocument &document, QStringList *attachmentNames,
                                                QStringList *attachmentSizes)
{
    CalendarFields fields;
    fields.m_strSubject = Text("Subject", document);
    fields.m_strFrom = ReadSenderCommonName(document);
    fields.m_strLocation = Text("Location", document);
    // Start, end and repeat dates are date lists, so a repeating entry can give several dates for
    // one item.
    fields.m_strStartDate = Dates("STARTDATETIME", document);
    fields.m_strEndDate = Dates("EndDateTime", document);
    fields.m_strAttachments = ListAttachments(document, attachmentNames, attachmentSizes);
    fields.m_strRepeatDates = Dates("RepeatDates", document);
    fields.m_strCategories = Text("Categories", document);

    // The three recipient forms are read once and used both for the usability check and for the
    // pick.
    const QString sendTo = Text("SendTo", document);
    const QString inetSendTo = Text("InetSendTo", document);
    const QString enterSendTo = Text("EnterSendTo", document);
    // When no form passes IsUsableText, PickLongestAddress is skipped and PreferInternetRecipients
    // gets an empty string. ReadCorrespondence, by contrast, always picks.
    const bool hasRecipients = IsUsableText(sendTo) || IsUsableText(inetSendTo) || IsUsableText(enterSendTo);
    fields.m_strTo =
        PreferInternetRecipients(hasRecipients ? PickLongestAddress(sendTo, inetSendTo, enterSendTo) : QString(),
                                 document);
    return fields;
}

// Every group item is stored as read; From gets none of the common-name cleanup done for contacts.
GroupFields CNotesSource::ReadGroupFields(const LNDocument &document, QStringList *attachmentNames,
                                          QStringList *attachmentSizes)
{
    GroupFields fields;
    fields.m_strMembers = Text("Members", document);
    fields.m_strCategories = Text("Categories", document);
    fields.m_strListAdmin = Text("ListAdmin", document);
    fields.m_strListName = Text("ListName", document);
    fields.m_strListOwner = Text("ListOwner", document);
    fields.m_strDescription = Text("ListDescription", document);
    fields.m_strAttachments = ListAttachments(document, attachmentNames, attachmentSizes);
    fields.m_strFrom = Text("From", document);
    return fields;
}

// The shared correspondence fields are filled first, then the task's own dates, attachments and
// importance, which is kept as text.
TaskFields CNotesSource::ReadTaskFields(const LNDocument &document, QStringList *attachmentNames,
                                        QStringList *attachmentSizes)
{
    TaskFields fields;
    ReadCorrespondence(fields, document);
    fields.m_strStartDate = Dates("STARTDATETIME", document);
    fields.m_strDueDate = Dates("DueDate", document);
    fields.m_strAttachments = ListAttachments(document, attachmentNames, attachmentSizes);
    fields.m_strImportance = Text("Importance", document);
    return fields;
}

// Correspondence as for tasks, plus the creation time and diary date, both read as date lists.
JournalFields CNotesSource::ReadJournalFields(const LNDocument &document, QStringList *attachmentNames,
                                              QStringList *attachmentSizes)
{
    JournalFields fields;
    ReadCorrespondence(fields, document);
    fields.m_strCreated = Dates("TimeCreated", document);
    fields.m_strDiaryDate = Dates("DiaryDate", document);
    fields.m_strAttachments = ListAttachments(document, attachmentNames, attachmentSizes);
    fields.m_strCategories = Text("Categories", document);
    return fields;
}

// Each contact field is copied from the item of the matching name. Item names are passed exactly
// as written, such as "primaryPhoneNumber", "Blogsite" and "country".
ContactFields CNotesSource::ReadContactFields(const LNDocument &document, QStringList *attachmentNames,
                                              QStringList *attachmentSizes)
{
    ContactFields f;
    // The lambda binds the document so each read names only the item.
    const auto text = [&](const char *itemName) { return Text(itemName, document); };
    // Only From is reduced to a common name; the other name items, such as FullName or Manager,
    // are kept as stored.
    f.m_strFrom = NotesNameToCommonName(text("From"));
    f.m_strFullNameInput = text("FullNameInput");
    f.m_strNameHelperInput = text("NameHelperInput");
    f.m_strCompanyName = text("CompanyName");
    f.m_strJobTitle = text("JobTitle");
    f.m_strAltFullName = text("AltFullName");
    f.m_strFirstName = text("FirstName");
    f.m_strMiddleInitial = text("MiddleInitial");
    f.m_strLastName = text("LastName");
    f.m_strTitle = text("Title");
    f.m_strSuffix = text("Suffix");
    f.m_strMailAddress = text("MailAddress");
    f.m_strInternetAddress = text("InternetAddress");
    f.m_strPrimaryPhoneNumber = text("primaryPhoneNumber");
    f.m_strPrimaryAddress = text("primaryAddress");
    f.m_strEmail1 = text("email_1");
    // dspEmail1 is read only when email_1 comes back empty. A non-empty email_1 wins even if
    // dspEmail1 differs.
    if (f.m_strEmail1.isEmpty())
        f.m_strEmail1 = text("dspEmail1");
    f.m_strMiscPhone1 = text("MiscPhone1");
    f.m_strMiscPhone2 = text("MiscPhone2");
    f.m_strMiscPhone3 = text("MiscPhone3");
    f.m_strEmail5 = text("email_5");
    f.m_strOfficePhoneNumber = text("OfficePhoneNumber");
    f.m_strPhoneNumber = text("PhoneNumber");
    f.m_strCellPhoneNumber = text("CellPhoneNumber");
    f.m_strOfficeFaxPhoneNumber = text("OfficeFAXPhoneNumber");
    f.m_strPhoneNumber6 = text("PhoneNumber_6");
    f.m_strPhoneNumber8 = text("PhoneNumber_8");
    f.m_strHomeFaxPhoneNumber = text("HomeFAXPhoneNumber");
    f.m_strPhoneNumber9 = text("PhoneNumber_9");
    f.m_strPhoneNumber10 = text("PhoneNumber_10");
    f.m_strSametimeLogin = text("SametimeLogin");
    f.m_strDepartment = text("Department");
    f.m_strLocation = text("Location");
    f.m_strManager = text("Manager");
    f.m_strAssistant = text("Assistant");
    f.m_strWebSite = text("WebSite");
    f.m_strBlogSite = text("Blogsite");
    f.m_strSpouse = text("Spouse");
    f.m_strChildren = text("Children");
    f.m_strBirthday = text("Birthday");
    f.m_strAnniversary = text("Anniversary");
    f.m_strOfficeStreetAddress = text("OfficeStreetAddress");
    f.m_strOfficeCity = text("OfficeCity");
    f.m_strOfficeState = text("OfficeState");
    f.m_strOfficeZip = text("OfficeZIP");
    f.m_strOfficeCountry = text("OfficeCountry");
    f.m_strStreetAddress = text("StreetAddress");
    f.m_strCity = text("City");
    f.m_strState = text("State");
    f.m_strZip = text("Zip");
    f.m_strCountry = text("country");
    f.m_strOtherStreetAddress = text("OtherStreetAddress");
    f.m_strOtherCity = text("OtherCity");
    f.m_strOtherState = text("OtherState");
    f.m_strOtherZip = text("OtherZip");
    f.m_strOtherCountry = text("OtherCountry");
    f.m_strCategories = text("Categories");
    f.m_strFullName = text("FullName");
    f.m_strShortName = text("ShortName");
    f.m_strAltFullNameSort = text("AltFullNameSort");
    f.m_strMailDomain = text("MailDomain");
    f.m_strMailSystem = text("MailSystem");
    f.m_strType = text("Type");
    f.m_strInternetAddress1 = text("InternetAddress1");
    f.m_strHomeAddress = text("HomeAddress");
    f.m_strBusinessAddress = text("BusinessAddress");
    // The attachment summary is built here, between the text items, and it fills the caller's name
    // and size lists.
    f.m_strAttachments = ListAttachments(document, attachmentNames, attachmentSizes);
    f.m_strPhoto = text("Photo");
    f.m_strGroups = text("Groups");
    return f;
}
