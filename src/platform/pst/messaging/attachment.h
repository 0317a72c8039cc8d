#pragma once

#include "platform/pst/ltp/property.h"
#include "platform/pst/messaging/tags.h"

#include <string>

namespace pst {

// An attachment stored by value (its bytes travel with the message).
struct Attachment {
    PropertyMap props;
    Bytes data;

    static Attachment make(const std::u16string& fileName, Bytes data, const std::u16string& mimeType = {});
    // The picture Outlook shows on a contact.
    static Attachment contactPhoto(Bytes jpeg);
    void set(PropTag tag, const PropValue& value) { props[tagId(tag)] = value; }
};

} // namespace pst
