#pragma once

#include "platform/pst/messaging/stored_message.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pst {

class Message;
class StoreImpl;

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

} // namespace pst
