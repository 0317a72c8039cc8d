#pragma once

#include "platform/pst/messaging/attachment.h"
#include "platform/pst/messaging/named_property.h"
#include "platform/pst/messaging/recipient.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pst {

class StoreImpl;

// A message being composed; save() commits it to the file.
class Message {
public:
    void set(PropTag tag, const PropValue& value);
    void setNamed(const NamedProperty& name, const PropValue& value);
    void remove(PropTag tag);
    void setSubject(const std::u16string& subject) { set(tag::Subject, PropValue::string(subject)); }
    void setBody(const std::u16string& text) { set(tag::Body, PropValue::string(text)); }
    // The HTML body as bytes in the given Windows code page (65001: UTF-8, the
    // default); the code page is stored with it (PR_INTERNET_CPID) so readers
    // decode it as written.
    void setHtml(const std::string& html, uint32_t codePage = 65001);
    // Stores RTF text compressed.
    void setRtf(const std::string& rtf);
    void setRead(bool read);
    void addRecipient(Recipient recipient); // pass a temporary or std::move to spare a copy of its properties
    void addAttachment(Attachment attachment); // pass a temporary or std::move to spare a copy
    size_t recipientCount() const { return m_recipients.size(); }
    size_t attachmentCount() const { return m_attachments.size(); }
    // Writes and commits the message; returns its node id. A message is saved once.
    // A message of many recipients or attachments takes a while: stopRequested,
    // when given, is asked between the rows of its tables, and when it says yes
    // the save throws Stopped and the file is left as it was.
    uint32_t save(const std::function<bool()>& stopRequested = {});

private:
    friend class Folder;
    friend class StoreImpl;
    std::shared_ptr<StoreImpl> m_store;
    uint32_t m_folder = 0;
    PropertyMap m_props;
    std::vector<std::pair<NamedProperty, PropValue>> m_named;
    std::vector<PropertyMap> m_recipients;
    std::vector<Attachment> m_attachments;
    bool m_saved = false;
};

} // namespace pst
