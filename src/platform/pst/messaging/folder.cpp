/*
 * Folder handles are a store pointer plus a node id, and every query goes back to the store. Each
 * property getter fetches the folder's whole property map afresh and returns a default when the
 * property is absent. Writes first check that the store is writable and then go through it.
 */
#include "platform/pst/messaging/folder.h"

#include "platform/pst/messaging/store_impl.h"
#include "platform/pst/pst_error.h"

namespace pst {

std::u16string Folder::displayName() const
{
    PropertyMap p = m_store->folderProperties(m_nid);
    auto it = p.find(tagId(tag::DisplayName));
    return it == p.end() ? std::u16string() : it->second.asString();
}

std::u16string Folder::containerClass() const
{
    PropertyMap p = m_store->folderProperties(m_nid);
    auto it = p.find(tagId(tag::ContainerClass));
    return it == p.end() ? std::u16string() : it->second.asString();
}

PropertyMap Folder::properties() const { return m_store->folderProperties(m_nid); }

// A folder without the count property reports 0.
int32_t Folder::contentCount() const
{
    PropertyMap p = properties();
    auto it = p.find(tagId(tag::ContentCount));
    return it == p.end() ? 0 : it->second.asInt32();
}

int32_t Folder::unreadCount() const
{
    PropertyMap p = properties();
    auto it = p.find(tagId(tag::ContentUnreadCount));
    return it == p.end() ? 0 : it->second.asInt32();
}

bool Folder::hasSubfolders() const
{
    PropertyMap p = properties();
    auto it = p.find(tagId(tag::Subfolders));
    return it != p.end() && it->second.asBool();
}

// Each child is a new handle sharing this folder's store pointer; none of the child's properties
// are read here.
std::vector<Folder> Folder::children() const
{
    std::vector<Folder> out;
    for (uint32_t id : m_store->childFolderIds(m_nid)) {
        Folder f;
        f.m_store = m_store;
        f.m_nid = id;
        out.push_back(f);
    }
    return out;
}

std::optional<Folder> Folder::findChild(const std::u16string& name) const
{
    std::optional<uint32_t> nid = m_store->findChild(m_nid, name);
    if (!nid)
        return std::nullopt;
    Folder f;
    f.m_store = m_store;
    f.m_nid = *nid;
    return f;
}

// The checks run in order: writable store, non-empty name, no sibling of that name. Only then is
// the folder created, inside a store transaction, so a refused name throws before anything is
// written.
Folder Folder::createChild(const std::u16string& name, const std::u16string& containerClass)
{
    m_store->requireWritable();
    if (name.empty())
        throw Error("A folder name cannot be empty");
    if (findChild(name))
        throw Error("A folder named \"" + toUtf8(name) + "\" already exists in \"" + toUtf8(displayName()) + "\"");
    Folder f;
    f.m_store = m_store;
    m_store->transaction([&] { f.m_nid = m_store->createFolder(m_nid, name, containerClass); });
    return f;
}

// Each level is looked up before it is created, so existing folders are reused and only the
// missing tail is made; an empty path returns a copy of this folder.
Folder Folder::findOrCreatePath(const std::vector<std::u16string>& path, const std::u16string& containerClass)
{
    Folder current = *this;
    for (const std::u16string& level : path) {
        std::optional<Folder> next = current.findChild(level);
        current = next ? *next : current.createChild(level, containerClass);
    }
    return current;
}

// The message exists only in memory until Message::save, and it starts flagged as read.
Message Folder::createMessage(const std::u16string& messageClass)
{
    m_store->requireWritable();
    Message m;
    m.m_store = m_store;
    m.m_folder = m_nid;
    m.set(tag::MessageClass, PropValue::string(messageClass));
    m.set(tag::MessageFlags, PropValue::int32(kMsgFlagRead));
    return m;
}

std::vector<uint32_t> Folder::messageIds() const
{
    return m_store->messageIds(m_nid);
}

StoredMessage Folder::message(uint32_t nid) const { return m_store->readMessage(nid); }

} // namespace pst
