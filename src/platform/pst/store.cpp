/*
 * Implements the store, folder and message layer on top of the node database. StoreImpl holds the
 * database, the store's 16-byte identifier, the named-property map, and caches of folder property
 * maps and table writers. Folder, Store and StoredMessage share it through a shared pointer. Each
 * change runs in transaction(), which commits on success; on any exception it rolls back the
 * database, discards named-property changes and drops the caches. A folder owns hierarchy,
 * contents and associated contents tables that share its index. Saving a message writes its
 * property context with recipient and attachment subnodes, adds a row to the folder's contents
 * table, and updates the folder's counts and its row in the parent's hierarchy table.
 */
#include "platform/pst/store.h"

#include "platform/pst/ndb_format.h"
#include "platform/pst/pst_error.h"
#include "platform/pst/rtf_compression.h"
#include "platform/pst/store_impl.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace pst {

namespace {

// The special folders take the indexes right after the reserved range; initialiseNew moves the
// folder counter past them before anything else allocates.
constexpr uint32_t kIpmSubtreeNid = makeNid(NidTypeNormalFolder, 0x401);
constexpr uint32_t kSearchRootNid = makeNid(NidTypeNormalFolder, 0x402);
constexpr uint32_t kDeletedItemsNid = makeNid(NidTypeNormalFolder, 0x403);
// Table writers kept in memory at once; the least recently used is dropped first.
constexpr size_t kMaxCachedTables = 160;

// Columns of the tables a new store starts with: the ones Outlook's templates carry.
const std::vector<PropTag> kHierarchyColumns = {
    0x0E300102, 0x0E330014, 0x0E340102, 0x0E380003, tag::DisplayName, tag::ContentCount,
    tag::ContentUnreadCount, tag::Subfolders, tag::ContainerClass, 0x66350003, 0x66360003,
};

const std::vector<PropTag> kContentsColumns = {
    tag::Importance, tag::MessageClass, tag::Sensitivity, tag::Subject, tag::ClientSubmitTime,
    tag::SentRepresentingName, tag::MessageToMe, tag::MessageCcMe, tag::ConversationTopic, 0x00710102,
    tag::DisplayCc, tag::DisplayTo, tag::MessageDeliveryTime, tag::MessageFlags, tag::MessageSize,
    tag::MessageStatus, 0x0E300102, 0x0E330014, 0x0E340102, 0x0E380003, 0x0E3C0102, 0x0E3D0102, 0x10970003,
    tag::LastModificationTime, 0x30130102, 0x65C60003,
};

const std::vector<PropTag> kAssocContentsColumns = {
    tag::MessageClass, tag::MessageFlags, tag::MessageStatus, tag::DisplayName, 0x6800001F, 0x6803000B,
    0x68051003, 0x682F001F, 0x70030003, 0x70040102, 0x70050102, 0x7006001F, 0x70070003,
};

const std::vector<PropTag> kSearchContentsColumns = {
    tag::Importance, tag::MessageClass, tag::Sensitivity, tag::Subject, tag::SentRepresentingName,
    tag::MessageToMe, tag::MessageCcMe, tag::DisplayCc, tag::DisplayTo, tag::DisplayBcc, tag::MessageDeliveryTime,
    tag::MessageFlags, tag::MessageSize, tag::MessageStatus, 0x0E2A000B, tag::LastModificationTime, 0x67F10003,
};

const std::vector<PropTag> kRecipientColumns = {
    tag::RecipientType, tag::Responsibility, tag::RecordKey, tag::ObjectType, tag::EntryId, tag::DisplayName,
    tag::AddressType, tag::EmailAddress, tag::SearchKey, tag::DisplayType, 0x39FF001F, 0x3A40000B,
};

const std::vector<PropTag> kAttachmentColumns = {
    tag::AttachSize, tag::AttachFilename, tag::AttachMethod, tag::RenderingPosition,
};

// A folder's tables reuse its index under their own node type: a folder of index 0x404 has its
// contents table at makeNid(NidTypeContentsTable, 0x404).
uint32_t tableNid(uint32_t folderNid, uint32_t type) { return makeNid(type, nidIndex(folderNid)); }

FileTime now()
{
    const auto t = std::chrono::system_clock::now().time_since_epoch();
    // Microseconds times 10 gives 100-nanosecond ticks. The constant moves the count from the
    // system clock's epoch to the epoch FileTime counts from.
    const auto ticks = std::chrono::duration_cast<std::chrono::microseconds>(t).count() * 10;
    return FileTime{uint64_t(ticks) + 116444736000000000ULL};
}

// Lower-cases one UTF-16 code unit for ASCII, Latin-1 capitals except 0xD7, Greek capitals except
// 0x3A2, Cyrillic 0x400 to 0x42F and Latin Extended-A pairs. Other code units come back unchanged,
// so names differing in case only elsewhere count as different.
char16_t foldCase(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return char16_t(c + 32);
    if (c < 0x80)
        return c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return char16_t(c + 32);
    // These map 80 higher: 0x404 becomes 0x454.
    if (c >= 0x400 && c <= 0x40F)
        return char16_t(c + 80);
    // In Latin Extended-A most capitals sit at even code points with the small letter just above
    // (0x100 becomes 0x101). In 0x139 to 0x148 and 0x179 to 0x17E the capitals are odd (0x139
    // becomes 0x13A). The excluded code points have no such pair.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        const bool oddBase = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddBase ? (c % 2 == 1) : (c % 2 == 0))
            return char16_t(c + 1);
    }
    return c;
}

bool sameName(const std::u16string& a, const std::u16string& b)
{
    // Lengths must match and each folded code unit must match. No normalisation is applied, so
    // composed and decomposed forms differ.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    }
    return true;
}

// Copies only tags present with the type the tag names; a property stored under another type is
// left out.
PropertyMap pick(const PropertyMap& from, const std::vector<PropTag>& tags)
{
    PropertyMap out;
    for (PropTag t : tags) {
        auto it = from.find(tagId(t));
        if (it != from.end() && it->second.type() == tagType(t))
            out.insert(*it);
    }
    return out;
}

// Joins the display names of recipients whose type, in its low four bits, equals type. Recipients
// To "A", Cc "B", To "C" give "A; C" for the To type. Recipients without a type or name are
// skipped.
std::u16string joinNames(const std::vector<PropertyMap>& recipients, int32_t type)
{
    std::u16string out;
    for (const PropertyMap& r : recipients) {
        auto t = r.find(tagId(tag::RecipientType));
        auto n = r.find(tagId(tag::DisplayName));
        if (t == r.end() || n == r.end() || (t->second.asInt32() & 0xF) != type)
            continue;
        if (!out.empty())
            out += u"; ";
        out += n->second.asString();
    }
    return out;
}

// Takes everything from the last dot on, dot included: "report.tar.gz" gives ".gz", and a name
// without a dot gives an empty string.
std::u16string extensionOf(const std::u16string& name)
{
    const size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? std::u16string() : name.substr(dot);
}

} // namespace

// Writes 4 zero bytes, the store identifier, then the nid. With the 16-byte identifier the id is
// 24 bytes and the nid sits at offset 20, which is where ipmSubtree and deletedItems read it.
Bytes makeEntryId(const Bytes& storeUid, uint32_t nid)
{
    ByteWriter w;
    w.u32(0);
    w.raw(storeUid);
    w.u32(nid);
    return std::move(w.bytes());
}

// ------------------------------------------------------------- value types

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
    // SmtpAddress is set only when the address type is SMTP.
    if (addressType == u"SMTP")
        r.set(tag::SmtpAddress, PropValue::string(email));
    return r;
}

Attachment Attachment::make(const std::u16string& fileName, Bytes data, const std::u16string& mimeType)
{
    Attachment a;
    a.data = std::move(data);
    a.set(tag::AttachMethod, PropValue::int32(1)); // by value
    a.set(tag::AttachLongFilename, PropValue::string(fileName));
    a.set(tag::AttachFilename, PropValue::string(fileName));
    a.set(tag::DisplayName, PropValue::string(fileName));
    a.set(tag::RenderingPosition, PropValue::int32(-1));
    // An extension is stored only when the name contains a dot.
    if (!extensionOf(fileName).empty())
        a.set(tag::AttachExtension, PropValue::string(extensionOf(fileName)));
    if (!mimeType.empty())
        a.set(tag::AttachMimeTag, PropValue::string(mimeType));
    return a;
}

Attachment Attachment::contactPhoto(Bytes jpeg)
{
    // A hidden JPEG attachment flagged as the contact's photo.
    Attachment a = make(u"ContactPicture.jpg", std::move(jpeg), u"image/jpeg");
    a.set(tag::AttachmentContactPhoto, PropValue::boolean(true));
    a.set(tag::AttachmentHidden, PropValue::boolean(true));
    return a;
}

Bytes StoredAttachment::data() const
{
    // Empty when the attachment has no AttachDataBinary property.
    auto it = props.find(tagId(tag::AttachDataBinary));
    return it == props.end() ? Bytes() : it->second.raw();
}

std::u16string StoredAttachment::fileName() const
{
    // Prefers the long file name, then the short one, then the display name; only a value stored
    // as a string counts.
    for (PropTag t : {tag::AttachLongFilename, tag::AttachFilename, tag::DisplayName}) {
        auto it = props.find(tagId(t));
        if (it != props.end() && it->second.type() == PtypString)
            return it->second.asString();
    }
    return {};
}

std::optional<PropValue> StoredMessage::get(PropTag t) const
{
    auto it = m_props.find(tagId(t));
    // A tag of type 0 accepts a stored value of any type. Otherwise a value stored under another
    // type counts as absent.
    if (it == m_props.end() || (tagType(t) != 0 && it->second.type() != tagType(t)))
        return std::nullopt;
    return it->second;
}

std::optional<PropValue> StoredMessage::getNamed(const NamedProperty& name) const
{
    // A name the map does not know has no id, so no message can hold it. The lookup by id then
    // accepts any stored type.
    std::optional<uint16_t> id = m_store->names->find(name);
    if (!id)
        return std::nullopt;
    return get(makeTag(*id, 0));
}

std::u16string StoredMessage::getString(PropTag t) const
{
    std::optional<PropValue> v = get(t);
    return v ? v->asString() : std::u16string();
}

std::u16string StoredMessage::subject() const
{
    std::u16string s = getString(tag::Subject);
    // A subject whose first code unit is U+0001 carries a two-unit prefix, which is dropped.
    if (s.size() >= 2 && s[0] == u'\x01')
        s.erase(0, 2);
    return s;
}

Bytes StoredMessage::html() const
{
    // The HTML body is looked up under any type. A string value comes back as its raw bytes, and a
    // binary one as stored.
    std::optional<PropValue> v = get(makeTag(tagId(tag::Html), 0));
    if (!v)
        return {};
    if (v->type() == PtypString)
        return Bytes(v->raw().begin(), v->raw().end());
    return v->raw();
}

std::string StoredMessage::rtf() const
{
    std::optional<PropValue> v = get(tag::RtfCompressed);
    return v ? decompressRtf(v->raw()) : std::string();
}

int32_t StoredMessage::flags() const
{
    std::optional<PropValue> v = get(tag::MessageFlags);
    return v ? v->asInt32() : 0;
}

// ---------------------------------------------------------------- StoreImpl

void StoreImpl::requireWritable() const
{
    if (!db->writable())
        throw Error("\"" + db->path() + "\" is open read-only");
}

// After a rollback, cached folder maps and table writers may still reflect the undone changes, so
// all of them are discarded.
void StoreImpl::dropCaches()
{
    m_tables.clear();
    m_tableUse.clear();
    m_folderProps.clear();
}

void StoreImpl::transaction(const std::function<void()>& fn)
{
    requireWritable();
    try {
        // Named-property ids allocated inside fn are flushed before the commit, so they are stored
        // together with the changes that use them. Any exception, Stopped included, undoes the
        // database, the name map and the caches before it is rethrown.
        fn();
        if (names->dirty())
            names->flush();
        db->commit();
    } catch (...) {
        db->rollback();
        names->discardChanges();
        dropCaches();
        throw;
    }
}

PropertyMap StoreImpl::storeProperties()
{
    std::optional<NodeEntry> n = db->node(NidMessageStore);
    if (!n)
        throw Error("\"" + db->path() + "\" has no message store");
    return readPropertyContext(*db, NodeData{n->bidData, n->bidSub});
}

void StoreImpl::loadStore()
{
    PropertyMap props = storeProperties();
    auto it = props.find(tagId(tag::RecordKey));
    // The record key must be exactly 16 bytes; it becomes uid, which every entry id embeds.
    if (it == props.end() || it->second.raw().size() != 16)
        throw Error("\"" + db->path() + "\" has a message store without its identifier");
    uid = it->second.raw();
    if (!db->node(NidRootFolder))
        throw Error("\"" + db->path() + "\" has no root folder");
    names = std::make_unique<NameToIdMap>(*db);
}

PropertyMap StoreImpl::folderProperties(uint32_t nid)
{
    auto it = m_folderProps.find(nid);
    if (it != m_folderProps.end())
        return it->second;
    std::optional<NodeEntry> n = db->node(nid);
    // The node must exist and have a folder type; anything else is reported as a missing folder.
    if (!n || (nidType(nid) != NidTypeNormalFolder && nidType(nid) != NidTypeSearchFolder))
        throw Error("\"" + db->path() + "\" has no folder " + std::to_string(nid));
    PropertyMap props = readPropertyContext(*db, NodeData{n->bidData, n->bidSub});
    // The cache is emptied wholesale once it holds more than 256 maps. Callers get a copy, so
    // editing it changes nothing until writeFolderProperties.
    if (m_folderProps.size() > 256)
        m_folderProps.clear();
    m_folderProps[nid] = props;
    return props;
}

uint32_t StoreImpl::parentOf(uint32_t nid)
{
    std::optional<NodeEntry> n = db->node(nid);
    // Returns 0 for a node that does not exist.
    return n ? n->nidParent : 0;
}

void StoreImpl::writeFolderProperties(uint32_t nid, const PropertyMap& props)
{
    std::optional<NodeEntry> old = db->node(nid);
    // The new property context is written before the old blocks lose their references. The parent
    // is kept, and a node that did not exist gets parent 0. The cache then holds the new map.
    NodeData data = writePropertyContext(*db, props);
    if (old) {
        db->release(old->bidData);
        db->releaseSubnodes(old->bidSub);
    }
    db->setNode(NodeEntry{nid, data.bidData, data.bidSub, old ? old->nidParent : 0});
    m_folderProps[nid] = props;
}

TableWriter& StoreImpl::table(uint32_t nid, const std::vector<PropTag>& columnsIfNew)
{
    // Moves nid to the front of the use list. When it is not cached, writers are evicted from the
    // back until there is room. The returned reference stays valid only until a later call evicts
    // that writer.
    m_tableUse.remove(nid);
    m_tableUse.push_front(nid);
    auto it = m_tables.find(nid);
    if (it != m_tables.end())
        return *it->second;
    while (m_tables.size() >= kMaxCachedTables) {
        m_tables.erase(m_tableUse.back());
        m_tableUse.pop_back();
    }
    std::optional<NodeEntry> n = db->node(nid);
    // An existing node is loaded with its own columns; columnsIfNew applies only when the table
    // has no node yet.
    std::unique_ptr<TableWriter> writer = n ? TableWriter::load(*db, NodeData{n->bidData, n->bidSub})
                                            : std::make_unique<TableWriter>(*db, columnsIfNew);
    return *m_tables.emplace(nid, std::move(writer)).first->second;
}

void StoreImpl::flushTable(uint32_t nid)
{
    // at() throws when the table is not cached, so this must follow table() for the same nid.
    NodeData data = m_tables.at(nid)->flush();
    // Table nodes are stored with parent 0.
    db->setNode(NodeEntry{nid, data.bidData, data.bidSub, 0});
}

std::vector<uint32_t> StoreImpl::tableRowIds(uint32_t nid)
{
    std::optional<NodeEntry> n = db->node(nid);
    if (!n)
        return {};
    // A table with no node has no rows.
    return readTableContext(*db, NodeData{n->bidData, n->bidSub}, true).rowIds;
}

void StoreImpl::updateHierarchyRow(uint32_t folderNid, const PropertyMap& props)
{
    // The root folder (parent 0 or itself) has no row to update. A folder missing from its
    // parent's hierarchy table is left alone too.
    const uint32_t parent = parentOf(folderNid);
    if (parent == 0 || parent == folderNid)
        return;
    const uint32_t h = tableNid(parent, NidTypeHierarchyTable);
    TableWriter& t = table(h, kHierarchyColumns);
    if (!t.hasRow(folderNid))
        return;
    t.updateRow(folderNid, props);
    flushTable(h);
}

uint32_t StoreImpl::createFolder(uint32_t parentNid, const std::u16string& name, const std::u16string& containerClass,
                                 uint32_t fixedNid)
{
    // A fixedNid of 0 means a new id is allocated.
    const uint32_t nid = fixedNid ? fixedNid : db->newNid(NidTypeNormalFolder);
    PropertyMap props;
    props[tagId(tag::DisplayName)] = PropValue::string(name);
    props[tagId(tag::ContentCount)] = PropValue::int32(0);
    props[tagId(tag::ContentUnreadCount)] = PropValue::int32(0);
    props[tagId(tag::Subfolders)] = PropValue::boolean(false);
    if (!containerClass.empty())
        props[tagId(tag::ContainerClass)] = PropValue::string(containerClass);
    NodeData pc = writePropertyContext(*db, props);
    // A folder created without a parent is its own parent, which is how the root is marked.
    db->setNode(NodeEntry{nid, pc.bidData, pc.bidSub, parentNid ? parentNid : nid});
    m_folderProps[nid] = props;
    for (auto [type, columns] : {std::pair{NidTypeHierarchyTable, &kHierarchyColumns},
                                 std::pair{NidTypeContentsTable, &kContentsColumns},
                                 std::pair{NidTypeAssocContentsTable, &kAssocContentsColumns}}) {
        const uint32_t t = tableNid(nid, type);
        // Any cached writer for this nid is dropped first. table() then loads the node if one
        // exists or starts an empty table, and flushTable writes its node.
        m_tables.erase(t);
        m_tableUse.remove(t);
        table(t, *columns);
        flushTable(t);
    }
    // The root gets no row anywhere.
    if (parentNid && parentNid != nid) {
        const uint32_t h = tableNid(parentNid, NidTypeHierarchyTable);
        TableWriter& parentTable = table(h, kHierarchyColumns);
        parentTable.appendRow(nid, props);
        flushTable(h);
        PropertyMap parentProps = folderProperties(parentNid);
        auto sub = parentProps.find(tagId(tag::Subfolders));
        // The parent's property context is rewritten only when its Subfolders flag is not already
        // true. The parent's row in the grandparent's hierarchy table is then updated with the
        // changed map.
        if (sub == parentProps.end() || !sub->second.asBool()) {
            parentProps[tagId(tag::Subfolders)] = PropValue::boolean(true);
            writeFolderProperties(parentNid, parentProps);
            updateHierarchyRow(parentNid, parentProps);
        }
    }
    return nid;
}

void StoreImpl::initialiseNew(const CreateOptions& options)
{
    // The identifier is 16 bytes, one byte taken from each random_device call.
    uid.resize(16);
    std::random_device rd;
    for (auto& b : uid)
        b = uint8_t(rd());
    db->setDurable(options.durable);

    // Table templates new folders and messages are modelled on.
    for (auto [nid, columns] : {std::pair{uint32_t(NidHierarchyTableTemplate), &kHierarchyColumns},
                                std::pair{uint32_t(NidContentsTableTemplate), &kContentsColumns},
                                std::pair{uint32_t(NidAssocContentsTableTemplate), &kAssocContentsColumns},
                                std::pair{uint32_t(NidSearchContentsTableTemplate), &kSearchContentsColumns},
                                std::pair{uint32_t(NidAttachmentTable), &kAttachmentColumns},
                                std::pair{uint32_t(NidRecipientTable), &kRecipientColumns}}) {
        TableWriter t(*db, *columns);
        NodeData d = t.flush();
        db->setNode(NodeEntry{nid, d.bidData, d.bidSub, 0});
    }
    // Search bookkeeping queues start empty.
    for (uint32_t nid : {uint32_t(NidSearchManagementQueue), uint32_t(NidSearchActivityList),
                         uint32_t(NidSearchGathererQueue), uint32_t(NidSearchGathererFolderQueue)})
        db->setNode(NodeEntry{nid, 0, 0, 0});

    // The root gets its fixed nid and is its own parent. The loop below calls newNid, which starts
    // after 0x400, so it returns indexes 0x401, 0x402 and 0x403 and stops; later folders then get
    // 0x404 onward, and the fixed nids of the special folders stay free.
    createFolder(0, u"", u"", NidRootFolder);
    // Node ids of the special folders are the ones Outlook gives them.
    while (nidIndex(db->newNid(NidTypeNormalFolder)) < 0x403) {
    }
    createFolder(NidRootFolder, u"Top of Personal Folders", u"", kIpmSubtreeNid);
    createFolder(NidRootFolder, u"Search Root", u"", kSearchRootNid);
    createFolder(kIpmSubtreeNid, u"Deleted Items", u"IPF.Note", kDeletedItemsNid);

    // Entry ids for the top of personal folders, deleted items and search root point at the fixed
    // nids just created.
    PropertyMap store;
    store[tagId(tag::RecordKey)] = PropValue::binary(uid);
    store[tagId(tag::DisplayName)] = PropValue::string(options.displayName);
    store[tagId(tag::IpmSubtreeEntryId)] = PropValue::binary(makeEntryId(uid, kIpmSubtreeNid));
    store[tagId(tag::IpmWastebasketEntryId)] = PropValue::binary(makeEntryId(uid, kDeletedItemsNid));
    store[tagId(tag::FinderEntryId)] = PropValue::binary(makeEntryId(uid, kSearchRootNid));
    store[tagId(tag::ValidFolderMask)] = PropValue::int32(0x89);
    store[tagId(tag::PstPassword)] = PropValue::int32(0);
    NodeData sd = writePropertyContext(*db, store);
    db->setNode(NodeEntry{NidMessageStore, sd.bidData, sd.bidSub, 0});

    names = std::make_unique<NameToIdMap>(*db);
    names->idFor(NamedProperty::byId(psetid::Common, 0x8501)); // reminder delta: gives the map its streams
    names->flush();
    // The whole new store is written as one commit.
    db->commit();
}

uint32_t StoreImpl::saveMessage(Message& m)
{
    uint32_t nid = 0;
    transaction([&] {
        // Named properties are stored under the ids the name map gives them; new ids are allocated
        // within this transaction.
        PropertyMap props = m.m_props;
        for (const auto& [name, value] : m.m_named)
            props[names->idFor(name)] = value;

        const FileTime t = now();
        if (!props.count(tagId(tag::CreationTime)))
            props[tagId(tag::CreationTime)] = PropValue::time(t);
        if (!props.count(tagId(tag::LastModificationTime)))
            props[tagId(tag::LastModificationTime)] = PropValue::time(t);
        // Flags start from the message's own MessageFlags, or 0, and the has-attachments bit is
        // then set to match whether attachments exist.
        int32_t flags = props.count(tagId(tag::MessageFlags)) ? props[tagId(tag::MessageFlags)].asInt32() : 0;
        if (m.m_attachments.empty())
            flags &= ~kMsgFlagHasAttach;
        else
            flags |= kMsgFlagHasAttach;
        props[tagId(tag::MessageFlags)] = PropValue::int32(flags);
        props[tagId(tag::HasAttachments)] = PropValue::boolean(!m.m_attachments.empty());
        // The To, Cc and Bcc display lists are rebuilt from the recipients on every save.
        props[tagId(tag::DisplayTo)] = PropValue::string(joinNames(m.m_recipients, kRecipTo));
        props[tagId(tag::DisplayCc)] = PropValue::string(joinNames(m.m_recipients, kRecipCc));
        props[tagId(tag::DisplayBcc)] = PropValue::string(joinNames(m.m_recipients, kRecipBcc));
        if (!props.count(tagId(tag::Importance)))
            props[tagId(tag::Importance)] = PropValue::int32(1);
        if (!props.count(tagId(tag::Sensitivity)))
            props[tagId(tag::Sensitivity)] = PropValue::int32(0);
        auto subject = props.find(tagId(tag::Subject));
        // The conversation topic is copied from the subject unless one is set.
        if (subject != props.end() && !props.count(tagId(tag::ConversationTopic)))
            props[tagId(tag::ConversationTopic)] = subject->second;

        // Message size is estimated as each property's raw bytes plus 8. Recipients add theirs and
        // attachments add their data size; the total is capped at 0x7FFFFFFF.
        uint64_t size = 0;
        for (const auto& [id, v] : props)
            size += v.raw().size() + 8;

        nid = db->newNid(NidTypeNormalMessage);
        std::vector<NodeEntry> subnodes;

        // Recipients.
        std::vector<PropTag> recipientColumns = kRecipientColumns;
        // Each recipient property small enough for the heap becomes a column, in addition to the
        // base columns. Values that would need a subnode are not columns.
        for (const PropertyMap& r : m.m_recipients) {
            for (const auto& [id, v] : r) {
                if (v.raw().size() <= kMaxHeapItem)
                    recipientColumns.push_back(makeTag(id, v.type()));
            }
        }
        TableWriter recipients(*db, recipientColumns);
        for (size_t i = 0; i < m.m_recipients.size(); ++i) {
            PropertyMap r = m.m_recipients[i];
            // Each recipient's position in the list is both its RowId property and its row id.
            r[tagId(tag::RowId)] = PropValue::int32(int32_t(i));
            recipients.appendRow(uint32_t(i), r);
            for (const auto& [id, v] : r)
                size += v.raw().size() + 8;
        }
        NodeData rd = recipients.flush();
        subnodes.push_back(NodeEntry{NidRecipientTable, rd.bidData, rd.bidSub, 0});

        // Attachments.
        if (!m.m_attachments.empty()) {
            TableWriter table(*db, kAttachmentColumns);
            for (size_t i = 0; i < m.m_attachments.size(); ++i) {
                const Attachment& a = m.m_attachments[i];
                PropertyMap ap = a.props;
                // The attachment data is stored as a property of the attachment's own context;
                // writePropertyContext moves it to a subnode when it is too large for the heap.
                ap[tagId(tag::AttachDataBinary)] = PropValue::binary(a.data);
                ap[tagId(tag::AttachSize)] = PropValue::int32(int32_t(std::min<uint64_t>(a.data.size(), 0x7FFFFFFF)));
                if (!ap.count(tagId(tag::AttachMethod)))
                    ap[tagId(tag::AttachMethod)] = PropValue::int32(1);
                if (!ap.count(tagId(tag::RenderingPosition)))
                    ap[tagId(tag::RenderingPosition)] = PropValue::int32(-1);
                if (!ap.count(tagId(tag::CreationTime)))
                    ap[tagId(tag::CreationTime)] = PropValue::time(t);
                if (!ap.count(tagId(tag::LastModificationTime)))
                    ap[tagId(tag::LastModificationTime)] = PropValue::time(t);
                // Attachment nids use index 0x401 plus the position: the third attachment gets
                // index 0x403. They live in the message's subnode tree, where readMessage finds
                // them by the attachment table's row ids.
                const uint32_t attachNid = makeNid(NidTypeAttachment, 0x401 + uint32_t(i));
                NodeData ad = writePropertyContext(*db, ap);
                subnodes.push_back(NodeEntry{attachNid, ad.bidData, ad.bidSub, 0});
                table.appendRow(attachNid, ap);
                size += a.data.size();
            }
            NodeData td = table.flush();
            subnodes.push_back(NodeEntry{NidAttachmentTable, td.bidData, td.bidSub, 0});
        }
        props[tagId(tag::MessageSize)] = PropValue::int32(int32_t(std::min<uint64_t>(size, 0x7FFFFFFF)));

        // The recipient table, each attachment and the attachment table share the message's
        // subnode tree with any large values.
        NodeData md = writePropertyContext(*db, props, subnodes);
        // The message node's parent is its folder.
        db->setNode(NodeEntry{nid, md.bidData, md.bidSub, m.m_folder});

        // The folder's contents table and counts.
        const uint32_t contents = tableNid(m.m_folder, NidTypeContentsTable);
        table(contents, kContentsColumns).appendRow(nid, props);
        flushTable(contents);
        PropertyMap folder = folderProperties(m.m_folder);
        auto count = [&](PropTag tg) {
            auto it = folder.find(tagId(tg));
            return it == folder.end() ? 0 : it->second.asInt32();
        };
        folder[tagId(tag::ContentCount)] = PropValue::int32(count(tag::ContentCount) + 1);
        // Unread count rises by one unless the read flag is set. createMessage sets the flag, so
        // only a message marked unread with setRead(false) raises it.
        const int32_t unread = count(tag::ContentUnreadCount) + ((flags & kMsgFlagRead) ? 0 : 1);
        folder[tagId(tag::ContentUnreadCount)] = PropValue::int32(unread);
        writeFolderProperties(m.m_folder, folder);
        // Only the two counts are copied into the folder's row in its parent's hierarchy table.
        updateHierarchyRow(m.m_folder, pick(folder, {tag::ContentCount, tag::ContentUnreadCount}));
    });
    return nid;
}

StoredMessage StoreImpl::readMessage(uint32_t nid)
{
    std::optional<NodeEntry> n = db->node(nid);
    if (!n)
        throw Error("\"" + db->path() + "\" has no message " + std::to_string(nid));
    StoredMessage out;
    out.m_nid = nid;
    // A StoredMessage holds the store, which keeps the database open while it exists.
    out.m_store = shared_from_this();
    out.m_props = readPropertyContext(*db, NodeData{n->bidData, n->bidSub});
    const std::map<uint64_t, NodeEntry> subnodes = db->readSubnodes(n->bidSub);
    auto r = subnodes.find(NidRecipientTable);
    if (r != subnodes.end())
        out.m_recipients = readTableContext(*db, NodeData{r->second.bidData, r->second.bidSub}).rows;
    auto a = subnodes.find(NidAttachmentTable);
    if (a != subnodes.end()) {
        TableRows rows = readTableContext(*db, NodeData{a->second.bidData, a->second.bidSub});
        // Each row id of the attachment table is the nid of an attachment subnode; a row without
        // one counts as damage.
        for (uint32_t rowId : rows.rowIds) {
            auto s = subnodes.find(rowId);
            if (s == subnodes.end())
                throw Error("\"" + db->path() + "\" has an attachment row without its attachment");
            StoredAttachment att;
            att.nid = rowId;
            att.props = readPropertyContext(*db, NodeData{s->second.bidData, s->second.bidSub});
            out.m_attachments.push_back(std::move(att));
        }
    }
    return out;
}

// ------------------------------------------------------------------- Folder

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

std::vector<Folder> Folder::children() const
{
    std::vector<Folder> out;
    // Children come in hierarchy table row order.
    for (uint32_t id : m_store->tableRowIds(tableNid(m_nid, NidTypeHierarchyTable))) {
        Folder f;
        f.m_store = m_store;
        f.m_nid = id;
        out.push_back(f);
    }
    return out;
}

std::optional<Folder> Folder::findChild(const std::u16string& name) const
{
    for (const Folder& f : children()) {
        // Compares case-insensitively as foldCase allows and returns the first match.
        if (sameName(f.displayName(), name))
            return f;
    }
    return std::nullopt;
}

Folder Folder::createChild(const std::u16string& name, const std::u16string& containerClass)
{
    m_store->requireWritable();
    if (name.empty())
        throw Error("A folder name cannot be empty");
    // Duplicate names are checked before the transaction starts.
    if (findChild(name))
        throw Error("A folder named \"" + toUtf8(name) + "\" already exists in \"" + toUtf8(displayName()) + "\"");
    Folder f;
    f.m_store = m_store;
    m_store->transaction([&] { f.m_nid = m_store->createFolder(m_nid, name, containerClass); });
    return f;
}

Folder Folder::findOrCreatePath(const std::vector<std::u16string>& path, const std::u16string& containerClass)
{
    Folder current = *this;
    for (const std::u16string& level : path) {
        std::optional<Folder> next = current.findChild(level);
        // Each missing level is created in its own transaction, so a failure partway keeps the
        // levels already created.
        current = next ? *next : current.createChild(level, containerClass);
    }
    return current;
}

Message Folder::createMessage(const std::u16string& messageClass)
{
    m_store->requireWritable();
    Message m;
    m.m_store = m_store;
    m.m_folder = m_nid;
    m.set(tag::MessageClass, PropValue::string(messageClass));
    // New messages start marked read.
    m.set(tag::MessageFlags, PropValue::int32(kMsgFlagRead));
    return m;
}

std::vector<uint32_t> Folder::messageIds() const
{
    return m_store->tableRowIds(tableNid(m_nid, NidTypeContentsTable));
}

StoredMessage Folder::message(uint32_t nid) const { return m_store->readMessage(nid); }

// ------------------------------------------------------------------ Message

void Message::set(PropTag t, const PropValue& value)
{
    if (tagType(t) != value.type())
        throw Error("property " + std::to_string(t) + " given a value of type " + std::to_string(value.type()));
    // Ids 0x8000 and above belong to named properties, whose ids come from the name map at save
    // time.
    if (tagId(t) >= 0x8000)
        throw Error("named properties are set with setNamed()");
    m_props[tagId(t)] = value;
}

void Message::setNamed(const NamedProperty& name, const PropValue& value)
{
    for (auto& [n, v] : m_named) {
        if (n == name) {
            v = value;
            return;
        }
    }
    m_named.emplace_back(name, value);
}

void Message::remove(PropTag t) { m_props.erase(tagId(t)); }

void Message::setHtml(const std::string& html) { set(tag::Html, PropValue::binary(Bytes(html.begin(), html.end()))); }

void Message::setRtf(const std::string& rtf)
{
    set(tag::RtfCompressed, PropValue::binary(compressRtf(rtf)));
    set(tag::RtfInSync, PropValue::boolean(true));
}

void Message::setRead(bool read)
{
    // Only the read bit changes; a message without flags starts from 0.
    int32_t flags = m_props.count(tagId(tag::MessageFlags)) ? m_props[tagId(tag::MessageFlags)].asInt32() : 0;
    flags = read ? (flags | kMsgFlagRead) : (flags & ~kMsgFlagRead);
    set(tag::MessageFlags, PropValue::int32(flags));
}

void Message::addRecipient(const Recipient& recipient) { m_recipients.push_back(recipient.props); }

void Message::addAttachment(const Attachment& attachment) { m_attachments.push_back(attachment); }

uint32_t Message::save()
{
    // m_saved is set only after saveMessage returns, so a save that threw, Stopped included, can
    // be tried again.
    if (m_saved)
        throw Error("This message has already been saved");
    const uint32_t nid = m_store->saveMessage(*this);
    m_saved = true;
    return nid;
}

// -------------------------------------------------------------------- Store

Store Store::create(const std::string& path, const CreateOptions& options)
{
    Store s;
    s.m_impl = std::make_shared<StoreImpl>();
    s.m_impl->db = NodeDatabase::create(path, options.crypt);
    s.m_impl->initialiseNew(options);
    return s;
}

Store Store::open(const std::string& path, bool writable)
{
    Store s;
    s.m_impl = std::make_shared<StoreImpl>();
    s.m_impl->db = NodeDatabase::open(path, writable);
    s.m_impl->loadStore();
    return s;
}

std::u16string Store::displayName() const
{
    PropertyMap p = m_impl->storeProperties();
    auto it = p.find(tagId(tag::DisplayName));
    return it == p.end() ? std::u16string() : it->second.asString();
}

void Store::setDisplayName(const std::u16string& name)
{
    m_impl->transaction([&] {
        PropertyMap props = m_impl->storeProperties();
        props[tagId(tag::DisplayName)] = PropValue::string(name);
        std::optional<NodeEntry> old = m_impl->db->node(NidMessageStore);
        NodeData data = writePropertyContext(*m_impl->db, props);
        m_impl->db->release(old->bidData);
        m_impl->db->releaseSubnodes(old->bidSub);
        m_impl->db->setNode(NodeEntry{NidMessageStore, data.bidData, data.bidSub, old->nidParent});
    });
}

PropertyMap Store::properties() const { return m_impl->storeProperties(); }

Folder Store::folder(uint32_t nid) const
{
    Folder f;
    f.m_store = m_impl;
    f.m_nid = nid;
    // Reading the properties checks now that the node exists and is a folder.
    m_impl->folderProperties(nid); // fails for a node that is not a folder
    return f;
}

Folder Store::rootFolder() const { return folder(NidRootFolder); }

Folder Store::ipmSubtree() const
{
    PropertyMap p = m_impl->storeProperties();
    auto it = p.find(tagId(tag::IpmSubtreeEntryId));
    if (it == p.end() || it->second.raw().size() < 24)
        throw Error("\"" + m_impl->db->path() + "\" has no top of personal folders");
    // The nid sits at offset 20 of the 24-byte entry id that makeEntryId builds.
    return folder(get32(&it->second.raw()[20]));
}

std::optional<Folder> Store::deletedItems() const
{
    PropertyMap p = m_impl->storeProperties();
    auto it = p.find(tagId(tag::IpmWastebasketEntryId));
    if (it == p.end() || it->second.raw().size() < 24)
        return std::nullopt;
    return folder(get32(&it->second.raw()[20]));
}

CryptMethod Store::cryptMethod() const { return m_impl->db->cryptMethod(); }
uint64_t Store::fileSize() const { return m_impl->db->fileSize(); }
void Store::setDurable(bool durable) { m_impl->db->setDurable(durable); }

std::optional<uint16_t> Store::namedPropertyId(const NamedProperty& name) const { return m_impl->names->find(name); }
std::optional<NamedProperty> Store::propertyName(uint16_t propId) const { return m_impl->names->nameOf(propId); }

// Drops only this Store's reference. StoreImpl and its database live on while any Folder or
// StoredMessage made from it holds the shared pointer.
void Store::close() { m_impl.reset(); }

} // namespace pst
