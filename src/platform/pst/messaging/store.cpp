/*
 * Store is a thin handle over a shared StoreImpl. Each factory builds a fresh impl, attaches a
 * NodeDatabase (made from a path or from a descriptor the store takes over), and then runs either
 * initialiseNew or loadStore before returning the handle. Accessors read the store's property
 * context afresh on every call. Writes run through StoreImpl::transaction, which commits on
 * success and rolls back on any exception. Folder handles hold the same shared impl as the Store
 * that made them.
 */
#include "platform/pst/messaging/store.h"

#include "platform/pst/messaging/store_impl.h"
#include "platform/pst/ndb/format.h"
#include "platform/pst/pst_error.h"

namespace pst {

// Layout is 4 zero flag bytes, the store uid, then the nid; with a 16-byte uid the nid lands at
// offset 20, which ipmSubtree and deletedItems read back.
Bytes makeEntryId(const Bytes& storeUid, uint32_t nid)
{
    ByteWriter w;
    w.u32(0);
    w.raw(storeUid);
    w.u32(nid);
    return std::move(w.bytes());
}

Store Store::create(const std::string& path, const CreateOptions& options)
{
    Store s;
    s.m_impl = std::make_shared<StoreImpl>();
    // The database must be attached before initialiseNew, which writes the template nodes, folders
    // and store node and commits them.
    s.m_impl->db = NodeDatabase::create(path, options.crypt, options.durability);
    s.m_impl->initialiseNew(options);
    return s;
}

Store Store::open(const std::string& path, bool writable, Durability durability)
{
    Store s;
    s.m_impl = std::make_shared<StoreImpl>();
    s.m_impl->db = NodeDatabase::open(path, writable, durability);
    // loadStore throws an Error when the store node, its 16-byte record key or the root folder is
    // missing, so a returned Store always has them.
    s.m_impl->loadStore();
    return s;
}

Store Store::create(int fd, const std::string& path, const CreateOptions& options)
{
    Store s;
    s.m_impl = std::make_shared<StoreImpl>();
    // CreateNew mode gives this descriptor the same create-only rule as the path overload.
    s.m_impl->db = NodeDatabase::create(std::make_unique<FileIo>(fd, path, FileIo::Mode::CreateNew), options.crypt,
                                        options.durability);
    s.m_impl->initialiseNew(options);
    return s;
}

Store Store::open(int fd, const std::string& path, bool writable, Durability durability)
{
    Store s;
    s.m_impl = std::make_shared<StoreImpl>();
    // The FileIo mode follows writable, so a read-only open never asks for write access on the
    // descriptor.
    s.m_impl->db = NodeDatabase::open(
        std::make_unique<FileIo>(fd, path, writable ? FileIo::Mode::ReadWrite : FileIo::Mode::Read), writable, durability);
    s.m_impl->loadStore();
    return s;
}

std::u16string Store::displayName() const
{
    PropertyMap p = m_impl->storeProperties();
    auto it = p.find(tagId(tag::DisplayName));
    // A store without a display name yields an empty string, not an Error.
    return it == p.end() ? std::u16string() : it->second.asString();
}

void Store::setDisplayName(const std::u16string& name)
{
    m_impl->transaction([&] {
        PropertyMap props = m_impl->storeProperties();
        props[tagId(tag::DisplayName)] = PropValue::string(name);
        // storeProperties above already threw if this node were absent, so old is set here; it is
        // read before writing so its blocks can be released afterwards.
        std::optional<NodeEntry> old = m_impl->db->node(NidMessageStore);
        NodeData data = writePropertyContext(*m_impl->db, props);
        m_impl->db->release(old->bidData);
        m_impl->db->releaseSubnodes(old->bidSub);
        // The parent of the store node is carried over unchanged; only its data and subnode blocks
        // are replaced.
        m_impl->db->updateNode(NodeEntry{NidMessageStore, data.bidData, data.bidSub, old->nidParent});
    });
}

PropertyMap Store::properties() const { return m_impl->storeProperties(); }

Folder Store::folder(uint32_t nid) const
{
    Folder f;
    f.m_store = m_impl;
    f.m_nid = nid;
    // This read also fills the impl's folder-property cache for later calls.
    m_impl->folderProperties(nid); // fails for a node that is not a folder
    return f;
}

Folder Store::rootFolder() const { return folder(NidRootFolder); }

Folder Store::ipmSubtree() const
{
    PropertyMap p = m_impl->storeProperties();
    auto it = p.find(tagId(tag::IpmSubtreeEntryId));
    // An entry id shorter than 24 bytes cannot hold a nid at offset 20 (4 flag bytes plus the
    // 16-byte uid).
    if (it == p.end() || it->second.raw().size() < 24)
        throw Error("\"" + m_impl->db->path() + "\" has no top of personal folders");
    return folder(get32(&it->second.raw()[20]));
}

std::optional<Folder> Store::deletedItems() const
{
    PropertyMap p = m_impl->storeProperties();
    auto it = p.find(tagId(tag::IpmWastebasketEntryId));
    // Unlike ipmSubtree, a missing or short wastebasket id is not an error.
    if (it == p.end() || it->second.raw().size() < 24)
        return std::nullopt;
    return folder(get32(&it->second.raw()[20]));
}

CryptMethod Store::cryptMethod() const { return m_impl->db->cryptMethod(); }
uint64_t Store::fileSize() const { return m_impl->db->fileSize(); }
Durability Store::durability() const { return m_impl->db->durability(); }
void Store::setDurability(Durability durability) { m_impl->db->setDurability(durability); }
bool Store::passedOverCommits() const { return m_impl->db->passedOverCommits(); }
uint64_t Store::farLeftovers() const { return m_impl->db->farLeftovers(); }

std::optional<uint16_t> Store::namedPropertyId(const NamedProperty& name) const { return m_impl->names->find(name); }
std::optional<NamedProperty> Store::propertyName(uint16_t propId) const { return m_impl->names->nameOf(propId); }

void Store::flush() { m_impl->db->flush(); }

void Store::close()
{
    // close can be called repeatedly: once m_impl has been reset, later calls return here.
    if (!m_impl)
        return;
    m_impl->db->close();
    m_impl.reset();
}

} // namespace pst
