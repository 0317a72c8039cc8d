/*
 * Builds a recipient row as a mail user (object type 6) with the given name, address, recipient
 * type and address type, with the display name stored under two tags.
 */
#include "platform/pst/messaging/recipient.h"

namespace pst {

Recipient Recipient::make(const std::u16string& displayName, const std::u16string& email, int32_t type,
                          const std::u16string& addressType)
{
    Recipient r;
    r.set(tag::DisplayName, PropValue::string(displayName));
    r.set(tag::EmailAddress, PropValue::string(email));
    r.set(tag::AddressType, PropValue::string(addressType));
    r.set(tag::RecipientType, PropValue::int32(type));
    r.set(tag::ObjectType, PropValue::int32(6)); // mail user
    r.set(tag::DisplayType, PropValue::int32(0));
    r.set(tag::Responsibility, PropValue::boolean(false));
    r.set(tag::RecipientDisplayName, PropValue::string(displayName));
    // The SMTP address property is added only when the address type is exactly "SMTP", case
    // included.
    if (addressType == u"SMTP")
        r.set(tag::SmtpAddress, PropValue::string(email));
    return r;
}

} // namespace pst
