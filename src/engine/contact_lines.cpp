// The item lines of a contact record. The keys are the wizard's, blanks and
// spellings included; the first key that matches decides.
#include "engine/item_lines.h"

#include "engine/item_categories.h"

#include "platform/outlook/dispids.h"

#include <QStringList>

#include <utility>

using outlook::DispatchRef;
namespace item = outlook::dispid::item;

namespace {

struct ContactKey {
    const char16_t *key;
    outlook::DispId property; // 0: the line sets nothing
};

// Keys that set one text property each, in the order they are compared.
constexpr ContactKey kContactKeys[] = {
    {u"First Name", item::FirstName},
    {u"Last Name", item::LastName},
    {u"Company", item::CompanyName},
    {u"Job Title", item::JobTitle},
    {u"Middle Name", item::MiddleName},
    {u"Phone Number Callback    ", item::CallbackTelephoneNumber},
    {u"Phone Number Primary     ", item::PrimaryTelephoneNumber},
    {u"Phone Number Busness 2   ", item::Business2TelephoneNumber},
    {u"Phone Number Radio       ", item::RadioTelephoneNumber},
    {u"Phone Number Car         ", item::CarTelephoneNumber},
    {u"Phone Number Other       ", item::OtherTelephoneNumber},
    {u"Phone Number Pager       ", item::PagerNumber},
    {u"Phone Number Other fax   ", item::OtherFaxNumber},
    {u"Phone Number Home fax    ", item::HomeFaxNumber},
    {u"Phone Number Telex       ", item::TelexNumber},
    {u"Phone Number Isdn        ", item::ISDNNumber},
    {u"Phone Number Assistent   ", item::AssistantTelephoneNumber},
    {u"Phone Number Home 2      ", item::Home2TelephoneNumber},
    {u"Phone Number Tty/dd      ", item::TTYTDDTelephoneNumber},
    {u"Phone Number Company     ", item::CompanyMainTelephoneNumber},
    {u"Phone Number Busness     ", item::BusinessTelephoneNumber},
    {u"Phone Number Home        ", item::HomeTelephoneNumber},
    {u"Phone Number Mobile      ", item::MobileTelephoneNumber},
    {u"Phone Number Busness fax  ", item::BusinessFaxNumber},
    {u"Busness Address po box        ", item::BusinessAddressPostOfficeBox},
    {u"Busness Address contry/region ", item::BusinessAddressCountry},
    {u"Busness Address city          ", item::BusinessAddressCity},
    {u"Busness Address state/province ", item::BusinessAddressState},
    {u"Busness Address street        ", item::BusinessAddressStreet},
    {u"Busness Address zip/postal code       ", item::BusinessAddressPostalCode},
    {u"Busness Full Address 1", 0},
    {u"Busness Full Address 2", 0},
    {u"Home Address street         ", item::HomeAddressStreet},
    {u"Home Address city         ", item::HomeAddressCity},
    {u"Home Address contry/region  ", item::HomeAddressCountry},
    {u"Home Address zip/postal code    ", item::HomeAddressPostalCode},
    {u"Home Address state/province ", item::HomeAddressState},
    {u"Home Address po box         ", item::HomeAddressPostOfficeBox},
    {u"Home Address Full", 0},
    {u"Home Address location\t", 0},
    {u"Other Address street        ", item::OtherAddressStreet},
    {u"Other Address city         ", item::OtherAddressCity},
    {u"Other Address contry/region ", item::OtherAddressCountry},
    {u"Other Address zip/postal code", item::OtherAddressPostalCode},
    {u"Other Address stat/province  ", item::OtherAddressState},
    {u"Other po box", item::OtherAddressPostOfficeBox},
    {u"Other Address Full", 0},
    {u"Email Address 2   ", item::Email2Address},
    {u"Email Address 3 ", item::Email3Address},
    {u"Email Address 2 display as ", item::Email2DisplayName},
    {u"Email Address 3 display as ", item::Email3DisplayName},
    {u"Webpage Address 1 ", item::WebPage},
    {u"Webpage Address 2", item::WebPage},
    {u"Im Address", item::IMAddress},
    {u"Department     ", item::Department},
    {u"Office         ", item::OfficeLocation},
    {u"Profession     ", item::Profession},
    {u"Manager's Name  ", item::ManagerName},
    {u"Assistent Name  ", item::AssistantName},
    {u"Nicek Name         ", item::NickName},
    {u"Spouse Name        ", item::Spouse},
    {u"Nick name title    ", 0},
    {u"Nick name suffix   ", 0},
    {u"Interne Free busy address", item::InternetFreeBusyAddress},
    {u"Goverment Id Number         ", item::GovernmentIDNumber},
    {u"Org Id Number         ", item::OrganizationalIDNumber},
    {u"Hobbies      ", item::Hobby},
    {u"Referred By Name         ", item::ReferredBy},
    {u"Computer Network Name       ", item::ComputerNetworkName},
    {u"Customer id         ", item::CustomerID},
    {u"Ftp", item::FTPSite},
    {u"Home Page", item::PersonalHomePage},
    {u"Children Name       ", item::Children},
    {u"followup flag       ", 0},
    {u"personal field language     ", item::Language},
    {u"GROUPS", 0},
};

// Empty parts are dropped before joining, so a missing name leaves no stray separator: {"", "Ann"}
// joined with ", " gives "Ann", and all-empty parts give an empty string.
QString JoinNonEmpty(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept << part;
    return kept.join(separator);
}

// "File As 1" is the wizard's composition of the last, first and middle name,
// a line feed between them: the full name "First Middle Last" and the file-as
// name "Last, First Middle", as Outlook files a contact.
std::pair<QString, QString> NamesOfFileAs(const QString &value)
{
    // QStringList::value returns an empty string for an index past the end, so a value with fewer
    // than three lines still works. For example, "Smith\nJohn" gives last "Smith", first "John"
    // and an empty middle, so given is "John", full is "John Smith" and fileAs is "Smith, John".
    const QStringList parts = value.split(u'\n');
    const QString last = parts.value(0), first = parts.value(1), middle = parts.value(2);
    const QString given = JoinNonEmpty({first, middle}, QStringLiteral(" "));
    const QString full = JoinNonEmpty({given, last}, QStringLiteral(" "));
    const QString fileAs = JoinNonEmpty({last, given}, QStringLiteral(", "));
    return {full, fileAs};
}

} // namespace

// The four keys that need more than one property or special handling are tested before the table.
// Each match returns at once, so a line sets properties for at most one key. A key found nowhere
// sets nothing. The value is set exactly as given, an empty one included.
void SetContactProperty(const QString &key, const QString &value, const DispatchRef &item,
                        const ItemLineContext &context)
{
    // The key is compared with its trailing blanks. The categories text goes through the shared
    // category handling rather than a plain property set.
    if (key == u"Categories         ") {
        SetItemCategories(item, value, context);
        return;
    }
    if (key == u"File As 1") {
        const auto [full, fileAs] = NamesOfFileAs(value);
        // A value whose three names are all empty sets neither property, so it does not blank a
        // name that another line has already set.
        if (!full.isEmpty()) {
            item.setProperty(item::FullName, full);
            item.setProperty(item::FileAs, fileAs);
        }
        return;
    }
    // Unlike "File As 1", the file-as name is not recomposed here: both properties receive the
    // same text.
    if (key == u"Full Name") {
        item.setProperty(item::FullName, value);
        item.setProperty(item::FileAs, value);
        return;
    }
    // The address type is always written as "SMTP", whatever the address text looks like.
    if (key == u"Email Address 1   ") {
        item.setProperty(item::Email1Address, value);
        item.setProperty(item::Email1AddressType, QStringLiteral("SMTP"));
        return;
    }
    // The table is scanned in order and compared exactly, case and blanks included. A matched
    // entry whose property is 0 still returns, so the line is used up without setting anything.
    // "Webpage Address 1 " and "Webpage Address 2" both set WebPage, so whichever call comes later
    // overwrites the other.
    for (const ContactKey &entry : kContactKeys) {
        if (key != QStringView(entry.key))
            continue;
        if (entry.property != 0)
            item.setProperty(entry.property, value);
        return;
    }
}
