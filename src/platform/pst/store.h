#pragma once

#include "platform/pst/block_encoding.h"
#include "platform/pst/named_properties.h"
#include "platform/pst/property.h"
#include "platform/pst/tags.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pst {

class Store;
class StoreImpl;

// A recipient row: display name, address, type and any further properties.
struct Recipient {
    PropertyMap props;

    static Recipient make(const std::u16string& displayName, const std::u16string& email,
                          int32_t type = kRecipTo, const std::u16string& addressType = u"SMTP");
    void set(PropTag tag, const PropValue& value) { props[tagId(tag)] = value; }
};

// An attachment stored by value (its bytes travel with the message).
struct Attachment {
    PropertyMap props;
    Bytes data;

    static Attachment make(const std::u16string& fileName, Bytes data, const std::u16string& mimeType = {});
    // The picture Outlook shows on a contact.
    static Attachment contactPhoto(Bytes jpeg);
    void set(PropTag tag, const PropValue& value) { props[tagId(tag)] = value; }
};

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

class Message;

// A folder of a store (a light handle; the store must outlive it).
class Folder {
public:
    uint32_t nid() const { return m_nid; }
    std::u16string displayName() const;
    std::u16string containerClass() const;
    PropertyMap properties() const;
    int32_t contentCount() const;
    int32_t unreadCount() const;
    bool hasSubfolders() const;

    std::vector<Folder> children() const;
    // Child with this name, compared as Outlook does (case-insensitively).
    std::optional<Folder> findChild(const std::u16string& name) const;
    // Refuses an empty name and a name a sibling already has.
    Folder createChild(const std::u16string& name, const std::u16string& containerClass = u"IPF.Note");
    // Each level found or created in turn.
    Folder findOrCreatePath(const std::vector<std::u16string>& path, const std::u16string& containerClass = u"IPF.Note");

    Message createMessage(const std::u16string& messageClass = u"IPM.Note");
    std::vector<uint32_t> messageIds() const; // in contents table order
    StoredMessage message(uint32_t nid) const;

private:
    friend class StoreImpl;
    friend class Store;
    std::shared_ptr<StoreImpl> m_store;
    uint32_t m_nid = 0;
};

// A message being composed; save() commits it to the file.
class Message {
public:
    void set(PropTag tag, const PropValue& value);
    void setNamed(const NamedProperty& name, const PropValue& value);
    void remove(PropTag tag);
    void setSubject(const std::u16string& subject) { set(tag::Subject, PropValue::string(subject)); }
    void setBody(const std::u16string& text) { set(tag::Body, PropValue::string(text)); }
    void setHtml(const std::string& html);
    // Stores RTF text compressed.
    void setRtf(const std::string& rtf);
    void setRead(bool read);
    void addRecipient(const Recipient& recipient);
    void addAttachment(const Attachment& attachment);
    size_t recipientCount() const { return m_recipients.size(); }
    size_t attachmentCount() const { return m_attachments.size(); }
    // Writes and commits the message; returns its node id. A message is saved once.
    uint32_t save();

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

struct CreateOptions {
    std::u16string displayName = u"Personal Folders";
    CryptMethod crypt = CryptMethod::None;
    bool durable = true; // flush to disk around each header write
};

// A Unicode PST file.
class Store {
public:
    // Creates a new file; fails when the path exists.
    static Store create(const std::string& path, const CreateOptions& options = {});
    // Opens an existing Unicode PST; an ANSI PST or another kind of file is
    // refused with an Error and left untouched.
    static Store open(const std::string& path, bool writable = true);

    std::u16string displayName() const;
    // Renames the store as Outlook shows it (one committed transaction).
    void setDisplayName(const std::u16string& name);
    Folder rootFolder() const;
    Folder ipmSubtree() const;
    std::optional<Folder> deletedItems() const;
    Folder folder(uint32_t nid) const;
    PropertyMap properties() const;
    CryptMethod cryptMethod() const;
    uint64_t fileSize() const;
    void setDurable(bool durable);
    // Name-to-id map lookup (for readers).
    std::optional<uint16_t> namedPropertyId(const NamedProperty& name) const;
    std::optional<NamedProperty> propertyName(uint16_t propId) const;
    // Closes the file (also done when the last handle goes).
    void close();

private:
    std::shared_ptr<StoreImpl> m_impl;
};

// Entry identifier of an object of this store (flags, store uid, node id).
Bytes makeEntryId(const Bytes& storeUid, uint32_t nid);

} // namespace pst
