// The item preview pages of the field records: a header, then one line per field
// with a value, in the order the preview shows them.

#include "notes/field_records.h"

#include <initializer_list>
#include <utility>

namespace {

using Lines = std::initializer_list<std::pair<const char16_t *, const QString *>>;

// Starts from the header and appends PreviewLine for each label and value pair in order, so a
// field that is empty or "." adds nothing while the header is always present. Values are read
// through pointers into the calling object, and only within this call.
QString Page(const char16_t *header, Lines lines)
{
    QString page = QString::fromUtf16(header);
    for (const auto &[label, value] : lines)
        page += PreviewLine(QString::fromUtf16(label), *value);
    return page;
}

} // namespace

// Returns an empty string for no value, so Page can append the result unconditionally. The label
// "CC:" with the value "Bo Li" gives "CC:Bo Li\r\n". No space is inserted, so labels that want one
// must carry it, as the group and contact labels do.
QString PreviewLine(const QString &label, const QString &value)
{
    // Only a value of exactly "." counts as empty here; " ." with a space is shown.
    if (value.isEmpty() || value == u".")
        return QString();
    return label + value + QStringLiteral("\r\n");
}

// On the mail page the header ends with CRLF, while the calendar, task, group and contact headers
// end with a bare LF. Every field line ends with CRLF whichever header is used.
QString AddressFields::GetPreviewText() const
{
    return Page(u"Email Item \r\n", {{u"Subject:", &m_strSubject},
                                     {u"MailDate:", &m_strSentDate},
                                     {u"From:", &m_strFrom},
                                     {u"SendTo:", &m_strTo},
                                     {u"CC:", &m_strCc},
                                     {u"BCC:", &m_strBcc},
                                     {u"Attachment:", &m_strAttachments}});
}

// The calendar page has up to nine field lines; its header ends in a bare LF, so one page mixes LF
// and CRLF line ends.
QString CalendarFields::GetPreviewText() const
{
    return Page(u"Calendar Item \n", {{u"Subject:", &m_strSubject},
                                      {u"StartDate:", &m_strStartDate},
                                      {u"EndDate:", &m_strEndDate},
                                      {u"RepeatDate:", &m_strRepeatDates},
                                      {u"From:", &m_strFrom},
                                      {u"SendTo:", &m_strTo},
                                      {u"Location:", &m_strLocation},
                                      {u"Categories:", &m_strCategories},
                                      {u"Attachment:", &m_strAttachments}});
}

// On the task page, the last line, "Priority:", shows m_strImportance and comes after the
// attachments line.
QString TaskFields::GetPreviewText() const
{
    return Page(u"Task Item \n", {{u"Subject:", &m_strSubject},
                                  {u"StartDate:", &m_strStartDate},
                                  {u"DueDate:", &m_strDueDate},
                                  {u"From:", &m_strFrom},
                                  {u"SendTo:", &m_strTo},
                                  {u"CC:", &m_strCc},
                                  {u"BCC:", &m_strBcc},
                                  {u"Attachment:", &m_strAttachments},
                                  {u"Priority:", &m_strImportance}});
}

// The journal header ends in two CRLFs, leaving a blank line before the first field. "MailDate:"
// shows m_strCreated here.
QString JournalFields::GetPreviewText() const
{
    return Page(u"Journal Item \r\n\r\n", {{u"Subject:", &m_strSubject},
                                           {u"MailDate:", &m_strCreated},
                                           {u"DiaryDate:", &m_strDiaryDate},
                                           {u"From:", &m_strFrom},
                                           {u"SendTo:", &m_strTo},
                                           {u"Attachment:", &m_strAttachments},
                                           {u"Categories:", &m_strCategories}});
}

// On the group page each label ends in a space, so "Admin: " with "Bo" gives "Admin: Bo\r\n".
QString GroupFields::GetPreviewText() const
{
    return Page(u"Group Item \n", {{u"Group Members: ", &m_strMembers},
                                   {u"From: ", &m_strFrom},
                                   {u"List Name: ", &m_strListName},
                                   {u"Categories: ", &m_strCategories},
                                   {u"Admin: ", &m_strListAdmin},
                                   {u"Owner: ", &m_strListOwner},
                                   {u"Description: ", &m_strDescription},
                                   {u"Attachments: ", &m_strAttachments}});
}

QString ContactFields::GetPreviewText() const
{
    // Sections are titled whether or not they have lines. The business phone is
    // shown only for a contact without a primary address.
    const QString none;
    // none is a local empty string that lives until the return, so the reference stays valid for
    // every Page call below. With a non-empty m_strPrimaryAddress, businessPhone refers to none
    // and PreviewLine drops the "Business: " line.
    const QString &businessPhone = m_strPrimaryAddress.isEmpty() ? m_strOfficePhoneNumber : none;
    // In the opening block, the "Form: " label shows m_strFrom. Its fifteen fields come in the
    // same order as the first fifteen lines of MakeContactSummary.
    QString page = Page(u"Contact Item \n", {{u"Form: ", &m_strFrom},
                                             {u"Full Name: ", &m_strFullNameInput},
                                             {u"Name Helper: ", &m_strNameHelperInput},
                                             {u"Company Name: ", &m_strCompanyName},
                                             {u"Job Title: ", &m_strJobTitle},
                                             {u"Alt FullName: ", &m_strAltFullName},
                                             {u"First Name: ", &m_strFirstName},
                                             {u"Middle Initial: ", &m_strMiddleInitial},
                                             {u"Last Name: ", &m_strLastName},
                                             {u"Title: ", &m_strTitle},
                                             {u"Suffix: ", &m_strSuffix},
                                             {u"Mail Address: ", &m_strMailAddress},
                                             {u"Internet Address: ", &m_strInternetAddress},
                                             {u"Primary PhoneNumber: ", &m_strPrimaryPhoneNumber},
                                             {u"Primary Address: ", &m_strPrimaryAddress}});
    // Each section header starts with a newline, which separates it from the previous block's last
    // CRLF-ended line. The Personal, Assistant and Business 2 lines show m_strMiscPhone1 to
    // m_strMiscPhone3, which MakeContactSummary labels "Misc Phone".
    page += Page(u"\nE-mail\n", {{u"Business: ", &m_strEmail1},
                                 {u"Personal: ", &m_strMiscPhone1},
                                 {u"Assistant: ", &m_strMiscPhone2},
                                 {u"Business 2: ", &m_strMiscPhone3},
                                 {u"Personal 2: ", &m_strEmail5}});
    // The "Fax:" label has no trailing space, so its value follows the colon directly. "Pager: "
    // shows m_strPhoneNumber6.
    page += Page(u"\nPhone Numbers \n", {{u"Business: ", &businessPhone},
                                         {u"Home: ", &m_strPhoneNumber},
                                         {u"Mobile: ", &m_strCellPhoneNumber},
                                         {u"Fax:", &m_strOfficeFaxPhoneNumber},
                                         {u"Pager: ", &m_strPhoneNumber6},
                                         {u"Phone Number 8: ", &m_strPhoneNumber8},
                                         {u"Home FAX Phone Number: ", &m_strHomeFaxPhoneNumber},
                                         {u"Phone Number 9: ", &m_strPhoneNumber9},
                                         {u"Phone Number 10: ", &m_strPhoneNumber10}});
    // "Messaging ID: " shows m_strSametimeLogin. Categories appear in this section, whereas
    // MakeContactSummary3 lists them after the addresses.
    page += Page(u"\nOther Information\n", {{u"Messaging ID: ", &m_strSametimeLogin},
                                            {u"Department: ", &m_strDepartment},
                                            {u"Location: ", &m_strLocation},
                                            {u"Manager: ", &m_strManager},
                                            {u"Assistant: ", &m_strAssistant},
                                            {u"WebSite: ", &m_strWebSite},
                                            {u"Blogsite: ", &m_strBlogSite},
                                            {u"Spouse: ", &m_strSpouse},
                                            {u"Children: ", &m_strChildren},
                                            {u"Birthday: ", &m_strBirthday},
                                            {u"Anniversary: ", &m_strAnniversary},
                                            {u"Categories: ", &m_strCategories}});
    // Holds the office, home and other address blocks of five lines each, with the same fields in
    // the same order as the start of MakeContactSummary3.
    page += Page(u"\nAddresses\n", {{u"Office Street Address: ", &m_strOfficeStreetAddress},
                                    {u"Office City: ", &m_strOfficeCity},
                                    {u"Office State: ", &m_strOfficeState},
                                    {u"Office ZIP: ", &m_strOfficeZip},
                                    {u"Office Country: ", &m_strOfficeCountry},
                                    {u"Street Address: ", &m_strStreetAddress},
                                    {u"City: ", &m_strCity},
                                    {u"State: ", &m_strState},
                                    {u"Zip: ", &m_strZip},
                                    {u"country: ", &m_strCountry},
                                    {u"Other StreetAddress: ", &m_strOtherStreetAddress},
                                    {u"Other City: ", &m_strOtherCity},
                                    {u"Other State: ", &m_strOtherState},
                                    {u"Other Zip: ", &m_strOtherZip},
                                    {u"Other Country: ", &m_strOtherCountry}});
    // A lone newline serves as the header, so these directory fields form an untitled block that
    // ends with the attachments.
    page += Page(u"\n", {{u"Short Name: ", &m_strShortName},
                         {u"Alt FullNameSort: ", &m_strAltFullNameSort},
                         {u"Mail Domain: ", &m_strMailDomain},
                         {u"Mail System: ", &m_strMailSystem},
                         {u"Type: ", &m_strType},
                         {u"Internet Address1: ", &m_strInternetAddress1},
                         {u"Home Address: ", &m_strHomeAddress},
                         {u"Business Address: ", &m_strBusinessAddress},
                         {u"Attachment:", &m_strAttachments}});
    return page;
}
