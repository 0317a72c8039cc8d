#pragma once

#include "platform/pst/ltp/property.h"
#include "platform/pst/messaging/named_property.h"
#include "platform/pst/messaging/tags.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pst {

class StoreImpl;

// A message read back from a store.
struct StoredAttachment {
    uint32_t nid = 0;
    PropertyMap props;
    Bytes data() const;
    std::u16string fileName() const;
};

class StoredMessage {
public:
    uint32_t nid() const { return m_nid; }
    const PropertyMap& properties() const { return m_props; }
    std::optional<PropValue> get(PropTag tag) const;   // matches the type unless it is 0
    std::optional<PropValue> getNamed(const NamedProperty& name) const;
    std::u16string getString(PropTag tag) const;       // "" when absent
    std::u16string messageClass() const { return getString(tag::MessageClass); }
    // The subject without the prefix marker Outlook may store in front of it.
    std::u16string subject() const;
    std::u16string body() const { return getString(tag::Body); }
    Bytes html() const;
    std::string rtf() const; // decompressed RTF, "" when absent
    int32_t flags() const;
    const std::vector<PropertyMap>& recipients() const { return m_recipients; }
    const std::vector<StoredAttachment>& attachments() const { return m_attachments; }

private:
    friend class StoreImpl;
    uint32_t m_nid = 0;
    PropertyMap m_props;
    std::vector<PropertyMap> m_recipients;
    std::vector<StoredAttachment> m_attachments;
    std::shared_ptr<StoreImpl> m_store;
};

} // namespace pst
