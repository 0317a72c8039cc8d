/*
 * Builds three plain-text summaries of a contact's fields as lines of the form "label : value",
 * each ended by a carriage return and line feed. A shared helper walks a list of label and
 * field-pointer pairs in order and appends one line per pair. Unlike the preview pages, empty
 * values and "." are written too, so each summary always has the same number of lines. The three
 * lists overlap at their edges, with a few fields appearing in two consecutive summaries.
 */
#include "notes/field_records.h"

#include <initializer_list>
#include <utility>

namespace {

using Line = std::pair<const char *, const QString *>;

// Each pair holds a Latin-1 label and a pointer to a member of the calling object, dereferenced
// only within this call. With the value "Oslo", the pair {"City : ", ...} yields "City :
// Oslo\r\n"; an empty value still yields "City : \r\n".
QString SummaryLines(std::initializer_list<Line> lines)
{
    QString text;
    for (const Line &line : lines)
        text += QLatin1String(line.first) + *line.second + QStringLiteral("\r\n");
    return text;
}

} // namespace

// Gives 27 lines: identity, names, then the first phones and e-mails. Its last five phone lines
// also open MakeContactSummary2.
QString ContactFields::MakeContactSummary() const
{
    return SummaryLines({
        {"From : ", &m_strFrom},
        {"Full Name : ", &m_strFullNameInput},
        {"Name Helper : ", &m_strNameHelperInput},
        {"Company Name : ", &m_strCompanyName},
        {"Job Title : ", &m_strJobTitle},
        {"Alt FullName : ", &m_strAltFullName},
        {"First Name : ", &m_strFirstName},
        {"Middle Initial : ", &m_strMiddleInitial},
        {"Last Name : ", &m_strLastName},
        {"Title : ", &m_strTitle},
        {"Suffix : ", &m_strSuffix},
        {"Mail Address : ", &m_strMailAddress},
        {"Internet Address : ", &m_strInternetAddress},
        {"Primary PhoneNumber : ", &m_strPrimaryPhoneNumber},
        {"Primary Address : ", &m_strPrimaryAddress},
        {"Email 1 : ", &m_strEmail1},
        {"Misc Phone1 : ", &m_strMiscPhone1},
        {"Misc Phone2 : ", &m_strMiscPhone2},
        {"Misc Phone3 : ", &m_strMiscPhone3},
        {"Email 5 : ", &m_strEmail5},
        {"Office Phone Number : ", &m_strOfficePhoneNumber},
        {"Phone Number : ", &m_strPhoneNumber},
        {"Cell Phone Number : ", &m_strCellPhoneNumber},
        {"Office FAX Phone Number : ", &m_strOfficeFaxPhoneNumber},
        {"Phone Number 6 : ", &m_strPhoneNumber6},
        {"Phone Number 8 : ", &m_strPhoneNumber8},
        {"Home FAX Phone Number : ", &m_strHomeFaxPhoneNumber},
    });
}

// Gives 22 lines. It starts by repeating the last five lines of MakeContactSummary and ends with
// the four office address lines that also open MakeContactSummary3.
QString ContactFields::MakeContactSummary2() const
{
    return SummaryLines({
        {"Cell Phone Number : ", &m_strCellPhoneNumber},
        {"Office FAX Phone Number : ", &m_strOfficeFaxPhoneNumber},
        {"Phone Number 6 : ", &m_strPhoneNumber6},
        {"Phone Number 8 : ", &m_strPhoneNumber8},
        {"Home FAX Phone Number : ", &m_strHomeFaxPhoneNumber},
        {"Phone Number 9 : ", &m_strPhoneNumber9},
        {"Phone Number 10 : ", &m_strPhoneNumber10},
        {"Sametime Login : ", &m_strSametimeLogin},
        {"Department : ", &m_strDepartment},
        {"Location : ", &m_strLocation},
        {"Manager : ", &m_strManager},
        {"Assistant : ", &m_strAssistant},
        {"WebSite : ", &m_strWebSite},
        {"Blogsite : ", &m_strBlogSite},
        {"Spouse : ", &m_strSpouse},
        {"Children : ", &m_strChildren},
        {"Birthday : ", &m_strBirthday},
        {"Anniversary : ", &m_strAnniversary},
        {"Office Street Address : ", &m_strOfficeStreetAddress},
        {"Office City : ", &m_strOfficeCity},
        {"Office State : ", &m_strOfficeState},
        {"Office ZIP : ", &m_strOfficeZip},
    });
}

// Gives 26 lines: three address blocks, categories, then m_strFullName under the same "Full Name :
// " label that MakeContactSummary uses for m_strFullNameInput, then the remaining directory fields
// and the attachments.
QString ContactFields::MakeContactSummary3() const
{
    return SummaryLines({
        {"Office Street Address : ", &m_strOfficeStreetAddress},
        {"Office City : ", &m_strOfficeCity},
        {"Office State : ", &m_strOfficeState},
        {"Office ZIP : ", &m_strOfficeZip},
        {"Office Country : ", &m_strOfficeCountry},
        {"Street Address : ", &m_strStreetAddress},
        {"City : ", &m_strCity},
        {"State : ", &m_strState},
        {"Zip : ", &m_strZip},
        {"Country : ", &m_strCountry},
        {"Other StreetAddress : ", &m_strOtherStreetAddress},
        {"Other City : ", &m_strOtherCity},
        {"Other State : ", &m_strOtherState},
        {"Other Zip : ", &m_strOtherZip},
        {"Other Country : ", &m_strOtherCountry},
        {"Categories : ", &m_strCategories},
        {"Full Name : ", &m_strFullName},
        {"Short Name : ", &m_strShortName},
        {"Alt FullNameSort : ", &m_strAltFullNameSort},
        {"Mail Domain : ", &m_strMailDomain},
        {"MailSystem : ", &m_strMailSystem},
        {"Type : ", &m_strType},
        {"Internet Address1 : ", &m_strInternetAddress1},
        {"Home Address : ", &m_strHomeAddress},
        {"Business Address : ", &m_strBusinessAddress},
        {"Attachments : ", &m_strAttachments},
    });
}
