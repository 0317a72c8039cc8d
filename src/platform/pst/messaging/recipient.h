#pragma once

#include "platform/pst/ltp/property.h"
#include "platform/pst/messaging/tags.h"

#include <string>

namespace pst {

// A recipient row: display name, address, type and any further properties.
struct Recipient {
    PropertyMap props;

    static Recipient make(const std::u16string& displayName, const std::u16string& email,
                          int32_t type = kRecipTo, const std::u16string& addressType = u"SMTP");
    void set(PropTag tag, const PropValue& value) { props[tagId(tag)] = value; }
};

} // namespace pst
