/*
 * StoreImpl holds the open NodeDatabase, the store uid and the name-to-id map, and builds
 * messaging operations on them. These include reading property contexts, creating folders together
 * with their three tables, and saving a message with its recipient and attachment subnodes, its
 * contents row and its folder's counts. Writes run inside transaction(), which flushes the name
 * map and commits, or on any exception rolls back, discards name changes and drops every cache.
 * Three caches carry state between calls: folder property maps, table contexts ordered in a
 * most-recently-used list, and per-parent maps of folded child names. initialiseNew or loadStore
 * must run before names is used.
 */
#include "platform/pst/messaging/store_impl.h"

#include "platform/pst/messaging/folder_name.h"
#include "platform/pst/messaging/table_columns.h"
#include "platform/pst/ndb/format.h"
#include "platform/pst/pst_error.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <set>

namespace pst {

namespace {

constexpr size_t kMaxCachedTables = 160;
constexpr size_t kMaxCachedNameLists = 64;

// A folder's tables share the folder's nid index with a different nid type, so their nids follow
// from the folder nid without any lookup.
uint32_t tableNid(uint32_t folderNid, uint32_t type) { return makeNid(type, nidIndex(folderNid)); }

// Produces FILETIME ticks: microseconds since the Unix epoch times 10 give 100-ns ticks, and the
// constant moves the epoch back to 1601; resolution stays at whole microseconds.
FileTime now()
{
    const auto t = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks = std::chrono::duration_cast<std::chrono::microseconds>(t).count() * 10;
    return FileTime{uint64_t(ticks) + 116444736000000000ULL};
}

// Copies only the listed tags that are present with the tag's own type; the rest are dropped
// without notice.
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

std::u16string joinNames(const std::vector<PropertyMap>& recipients, int32_t type)
{
    std::u16string out;
    for (const PropertyMap& r : recipients) {
        auto t = r.find(tagId(tag::RecipientType));
        auto n = r.find(tagId(tag::DisplayName));
        // Only the low four bits of RecipientType are compared, and rows lacking a type or a name
        // are skipped; two To rows named A and B give "A; B".
        if (t == r.end() || n == r.end() || (t->second.asInt32() & 0xF) != type)
            continue;
        if (!out.empty())
            out += u"; ";
        out += n->second.asString();
    }
    return out;
}

std::u16string stringOf(const PropertyMap& props, PropTag t)
{
    auto it = props.find(tagId(t));
    // A missing property or one of another type yields an empty string, which childNames treats as
    // a reason to read the folder itself.
    return it == props.end() || it->second.type() != tagType(t) ? std::u16string() : it->second.asString();
}

} // namespace

void StoreImpl::requireWritable() const
{
    if (!db->writable())
        throw Error("\"" + db->path() + "\" is open read-only");
}

void StoreImpl::dropCaches()
{
    // After a rollback these may hold uncommitted tables, properties or names, so all of them are
    // emptied together.
    m_tables.clear();
    m_tableUse.clear();
    m_folderProps.clear();
    m_childNames.clear();
}

void StoreImpl::transaction(const std::function<void()>& fn)
{
    requireWritable();
    try {
        fn();
        // The name map is flushed before commit so any ids allocated during fn land in the same
        // commit.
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
    // Store properties are not cached: every call reads the node again.
    std::optional<NodeEntry> n = db->node(NidMessageStore);
    if (!n)
        throw Error("\"" + db->path() + "\" has no message store");
    return readPropertyContext(*db, NodeData{n->bidData, n->bidSub});
}

void StoreImpl::loadStore()
{
    PropertyMap props = storeProperties();
    auto it = props.find(tagId(tag::RecordKey));
    // Exactly 16 bytes are required because makeEntryId then puts the nid at offset 20, where
    // Store reads it back.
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
    // Hits return a copy of the cached map, so callers may change it freely.
    if (it != m_folderProps.end())
        return it->second;
    std::optional<NodeEntry> n = db->node(nid);
    // Only normal and search folder nid types are accepted; any other existing node is reported as
    // a missing folder.
    if (!n || (nidType(nid) != NidTypeNormalFolder && nidType(nid) != NidTypeSearchFolder))
        throw Error("\"" + db->path() + "\" has no folder " + std::to_string(nid));
    PropertyMap props = readPropertyContext(*db, NodeData{n->bidData, n->bidSub});
    // The cache is not trimmed entry by entry: once it holds more than 256 maps it is emptied
    // whole.
    if (m_folderProps.size() > 256)
        m_folderProps.clear();
    m_folderProps[nid] = props;
    return props;
}

uint32_t StoreImpl::parentOf(uint32_t nid)
{
    std::optional<NodeEntry> n = db->node(nid);
    // Returns 0 for a missing node, which updateHierarchyRow treats as having no parent.
    return n ? n->nidParent : 0;
}

void StoreImpl::writeFolderProperties(uint32_t nid, const PropertyMap& props)
{
    std::optional<NodeEntry> old = db->node(nid);
    if (!old)
        throw Error("\"" + db->path() + "\" has no folder " + std::to_string(nid));
    // The new context is written before the old blocks are released, and the parent is kept; the
    // cache is updated, but the parent's hierarchy row is left to updateHierarchyRow.
    NodeData data = writePropertyContext(*db, props);
    db->release(old->bidData);
    db->releaseSubnodes(old->bidSub);
    db->updateNode(NodeEntry{nid, data.bidData, data.bidSub, old->nidParent});
    m_folderProps[nid] = props;
}

TableContext& StoreImpl::table(uint32_t nid, const std::vector<PropTag>& columnsIfNew)
{
    // Every call, hit or miss, moves nid to the front of the use list, so the back is always the
    // least recently used table.
    m_tableUse.remove(nid);
    m_tableUse.push_front(nid);
    auto it = m_tables.find(nid);
    if (it != m_tables.end())
        return *it->second;
    // Evicts from the back until there is room; an evicted table is dropped from memory without
    // being flushed.
    while (m_tables.size() >= kMaxCachedTables) {
        m_tables.erase(m_tableUse.back());
        m_tableUse.pop_back();
    }
    std::optional<NodeEntry> n = db->node(nid);
    // columnsIfNew is used only when the node does not exist yet; an existing table keeps its
    // stored columns.
    std::unique_ptr<TableContext> t = n ? std::make_unique<TableContext>(*db, NodeData{n->bidData, n->bidSub})
                                        : std::make_unique<TableContext>(*db, columnsIfNew);
    return *m_tables.emplace(nid, std::move(t)).first->second;
}

void StoreImpl::flushTable(uint32_t nid)
{
    // at() throws unless table() loaded this nid and it has not been evicted since, so callers
    // flush right after changing a table.
    const NodeData data = m_tables.at(nid)->flush();
    // Table nodes get parent 0, as createFolder and initialiseNew also give them.
    const NodeEntry entry{nid, data.bidData, data.bidSub, 0};
    if (db->node(nid))
        db->updateNode(entry);
    else
        db->addNode(entry);
}

std::vector<uint32_t> StoreImpl::tableRowIds(uint32_t nid)
{
    std::optional<NodeEntry> n = db->node(nid);
    // A folder without this table has no rows, not an error.
    if (!n)
        return {};
    return readTableContext(*db, NodeData{n->bidData, n->bidSub}, true).rowIds;
}

namespace {

[[noreturn]] void listsItself(const std::string& path, uint32_t folderNid)
{
    throw Error("\"" + path + "\" has a damaged folder tree (folder " + std::to_string(folderNid)
                + " lists itself as its subfolder)");
}

} // namespace

std::vector<uint32_t> StoreImpl::childFolderIds(uint32_t folderNid)
{
    std::vector<uint32_t> ids = tableRowIds(tableNid(folderNid, NidTypeHierarchyTable));
    // A folder listing itself as a child would send a walk down the tree back into the same
    // folder, so that is reported as damage.
    if (std::find(ids.begin(), ids.end(), folderNid) != ids.end())
        listsItself(db->path(), folderNid);
    return ids;
}

std::vector<uint32_t> StoreImpl::messageIds(uint32_t folderNid)
{
    std::vector<uint32_t> ids = tableRowIds(tableNid(folderNid, NidTypeContentsTable));
    for (uint32_t id : ids) {
        const std::optional<NodeEntry> n = db->node(id);
        // Each listed message that exists must name this folder as its parent; ids with no node
        // pass through unchecked.
        if (n && n->nidParent != folderNid)
            throw Error("\"" + db->path() + "\" has a damaged contents table (folder " + std::to_string(folderNid)
                        + " lists message " + std::to_string(id) + " of folder " + std::to_string(n->nidParent) + ")");
    }
    return ids;
}

StoreImpl::ChildNames& StoreImpl::childNames(uint32_t parentNid)
{
    auto it = m_childNames.find(parentNid);
    if (it != m_childNames.end())
        return it->second;
    // Like the property cache, this cache is emptied whole when full rather than evicting one
    // list.
    if (m_childNames.size() >= kMaxCachedNameLists)
        m_childNames.clear();
    // One read of the hierarchy table's names; a folder's own properties are
    // read only when its cell is missing or may have been cut short.
    ChildNames names;
    const uint32_t h = tableNid(parentNid, NidTypeHierarchyTable);
    if (std::optional<NodeEntry> n = db->node(h)) {
        const TableRows rows = readTableContext(*db, NodeData{n->bidData, n->bidSub});
        for (size_t i = 0; i < rows.rowIds.size(); ++i) {
            if (rows.rowIds[i] == parentNid)
                listsItself(db->path(), parentNid);
            std::u16string name = stringOf(rows.rows[i], tag::DisplayName);
            // A cell of 255 or more characters may have been cut short in the table, so the full
            // name is taken from the folder's own properties.
            if (name.empty() || name.size() >= 255)
                name = stringOf(folderProperties(rows.rowIds[i]), tag::DisplayName);
            names.emplace(foldFolderName(name), rows.rowIds[i]);
        }
    }
    return m_childNames.emplace(parentNid, std::move(names)).first->second;
}

std::optional<uint32_t> StoreImpl::findChild(uint32_t parentNid, const std::u16string& name)
{
    const ChildNames& names = childNames(parentNid);
    // Both sides are folded, so lookups match names in the way foldFolderName folds them.
    auto it = names.find(foldFolderName(name));
    if (it == names.end())
        return std::nullopt;
    return it->second;
}

void StoreImpl::updateHierarchyRow(uint32_t folderNid, const PropertyMap& props)
{
    const uint32_t parent = parentOf(folderNid);
    // The root is its own parent (createFolder sets this when parentNid is 0), so it and orphaned
    // folders have no row to update.
    if (parent == 0 || parent == folderNid)
        return;
    const uint32_t h = tableNid(parent, NidTypeHierarchyTable);
    if (!db->node(h))
        return;
    TableContext& t = table(h, columns::kHierarchy);
    // A folder missing from its parent's table is left alone rather than added.
    if (!t.hasRow(folderNid))
        return;
    t.updateRow(folderNid, props);
    flushTable(h);
}

uint32_t StoreImpl::createFolder(uint32_t parentNid, const std::u16string& name, const std::u16string& containerClass,
                                 uint32_t fixedNid)
{
    // A fixedNid of 0 means a fresh normal-folder nid is allocated.
    const uint32_t nid = fixedNid ? fixedNid : db->newNid(NidTypeNormalFolder);
    PropertyMap props;
    props[tagId(tag::DisplayName)] = PropValue::string(name);
    props[tagId(tag::ContentCount)] = PropValue::int32(0);
    props[tagId(tag::ContentUnreadCount)] = PropValue::int32(0);
    props[tagId(tag::Subfolders)] = PropValue::boolean(false);
    if (!containerClass.empty())
        props[tagId(tag::ContainerClass)] = PropValue::string(containerClass);
    NodeData pc = writePropertyContext(*db, props);
    // With no parent, the folder becomes its own parent; this is how the root is marked.
    db->addNode(NodeEntry{nid, pc.bidData, pc.bidSub, parentNid ? parentNid : nid});
    m_folderProps[nid] = props;
    // Each folder gets empty hierarchy, contents and associated-contents tables at nids derived
    // from its own index.
    for (auto [type, cols] : {std::pair{NidTypeHierarchyTable, &columns::kHierarchy},
                              std::pair{NidTypeContentsTable, &columns::kContents},
                              std::pair{NidTypeAssocContentsTable, &columns::kAssocContents}}) {
        const NodeData t = TableContext(*db, *cols).flush();
        db->addNode(NodeEntry{tableNid(nid, type), t.bidData, t.bidSub, 0});
    }
    // Drops any cached child list for this nid so the empty new folder starts fresh.
    m_childNames.erase(nid);
    if (parentNid && parentNid != nid) {
        const uint32_t h = tableNid(parentNid, NidTypeHierarchyTable);
        // The sibling list is built from the table before the new row is added, so the emplace
        // below enters the new name exactly once.
        ChildNames& siblings = childNames(parentNid);
        table(h, columns::kHierarchy).addRow(nid, props);
        flushTable(h);
        siblings.emplace(foldFolderName(name), nid);
        PropertyMap parentProps = folderProperties(parentNid);
        auto sub = parentProps.find(tagId(tag::Subfolders));
        // The parent is rewritten only when Subfolders is missing or false; afterwards its own row
        // in the grandparent's table is updated to match.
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
    uid.resize(16);
    std::random_device rd;
    // Each of the 16 uid bytes takes the low byte of one random_device draw.
    for (auto& b : uid)
        b = uint8_t(rd());

    // Table templates new folders and messages are modelled on.
    for (auto [nid, cols] : {std::pair{uint32_t(NidHierarchyTableTemplate), &columns::kHierarchy},
                             std::pair{uint32_t(NidContentsTableTemplate), &columns::kContents},
                             std::pair{uint32_t(NidAssocContentsTableTemplate), &columns::kAssocContents},
                             std::pair{uint32_t(NidSearchContentsTableTemplate), &columns::kSearchContents},
                             std::pair{uint32_t(NidAttachmentTable), &columns::kAttachments},
                             std::pair{uint32_t(NidRecipientTable), &columns::kRecipients}}) {
        const NodeData d = TableContext(*db, *cols).flush();
        db->addNode(NodeEntry{nid, d.bidData, d.bidSub, 0});
    }
    // Search bookkeeping queues start empty.
    for (uint32_t nid : {uint32_t(NidSearchManagementQueue), uint32_t(NidSearchActivityList),
                         uint32_t(NidSearchGathererQueue), uint32_t(NidSearchGathererFolderQueue)})
        db->addNode(NodeEntry{nid, 0, 0, 0});

    // Created first with a fixed nid and parent 0, the root becomes its own parent.
    createFolder(0, u"", u"", NidRootFolder);
    // The special folders take the first folder ids, as in Outlook's files.
    const uint32_t ipm = createFolder(NidRootFolder, u"Top of Personal Folders", u"");
    const uint32_t search = createFolder(NidRootFolder, u"Search Root", u"");
    // Deleted Items sits under the IPM subtree, not under the root.
    const uint32_t deleted = createFolder(ipm, u"Deleted Items", u"IPF.Note");

    PropertyMap store;
    store[tagId(tag::RecordKey)] = PropValue::binary(uid);
    store[tagId(tag::DisplayName)] = PropValue::string(options.displayName);
    store[tagId(tag::IpmSubtreeEntryId)] = PropValue::binary(makeEntryId(uid, ipm));
    store[tagId(tag::IpmWastebasketEntryId)] = PropValue::binary(makeEntryId(uid, deleted));
    store[tagId(tag::FinderEntryId)] = PropValue::binary(makeEntryId(uid, search));
    store[tagId(tag::ValidFolderMask)] = PropValue::int32(0x89);
    store[tagId(tag::PstPassword)] = PropValue::int32(0);
    NodeData sd = writePropertyContext(*db, store);
    db->addNode(NodeEntry{NidMessageStore, sd.bidData, sd.bidSub, 0});

    names = std::make_unique<NameToIdMap>(*db);
    names->idFor(NamedProperty::byId(psetid::Common, 0x8501)); // reminder delta: gives the map its streams
    names->flush();
    // initialiseNew commits directly, not through transaction(), so a failure here leaves no
    // rollback or cache cleanup.
    db->commit();
}

uint32_t StoreImpl::saveMessage(Message& m, const std::function<bool()>& stopRequested)
{
    const auto stopWhenAsked = [&stopRequested] {
        // Throws Stopped, which transaction's catch turns into a rollback before rethrowing.
        if (stopRequested && stopRequested())
            throw Stopped();
    };
    uint32_t nid = 0;
    transaction([&] {
        stopWhenAsked();
        // Values of megabytes (a subject, a name, a body) take thousands of blocks.
        db->setWriteStop(stopRequested);
        // The guard clears the write stop on every exit from the lambda, exceptions included,
        // before transaction's catch runs the rollback.
        struct WriteStop {
            NodeDatabase& db;
            ~WriteStop() { db.setWriteStop({}); }
        } const writeStop{*db};
        PropertyMap props = m.m_props;
        // Named properties get ids from the name map, which may allocate new ones; transaction
        // flushes them before the commit.
        for (const auto& [name, value] : m.m_named)
            props[names->idFor(name)] = value;

        const FileTime t = now();
        if (!props.count(tagId(tag::CreationTime)))
            props[tagId(tag::CreationTime)] = PropValue::time(t);
        if (!props.count(tagId(tag::LastModificationTime)))
            props[tagId(tag::LastModificationTime)] = PropValue::time(t);
        // Flags default to 0, and the has-attachments bit is forced to match whether any
        // attachments exist.
        int32_t flags = props.count(tagId(tag::MessageFlags)) ? props[tagId(tag::MessageFlags)].asInt32() : 0;
        if (m.m_attachments.empty())
            flags &= ~kMsgFlagHasAttach;
        else
            flags |= kMsgFlagHasAttach;
        props[tagId(tag::MessageFlags)] = PropValue::int32(flags);
        props[tagId(tag::HasAttachments)] = PropValue::boolean(!m.m_attachments.empty());
        // The display lists are always rebuilt from the recipients, replacing any values the
        // caller set.
        props[tagId(tag::DisplayTo)] = PropValue::string(joinNames(m.m_recipients, kRecipTo));
        props[tagId(tag::DisplayCc)] = PropValue::string(joinNames(m.m_recipients, kRecipCc));
        props[tagId(tag::DisplayBcc)] = PropValue::string(joinNames(m.m_recipients, kRecipBcc));
        if (!props.count(tagId(tag::Importance)))
            props[tagId(tag::Importance)] = PropValue::int32(1);
        if (!props.count(tagId(tag::Sensitivity)))
            props[tagId(tag::Sensitivity)] = PropValue::int32(0);
        auto subject = props.find(tagId(tag::Subject));
        if (subject != props.end() && !props.count(tagId(tag::ConversationTopic)))
            props[tagId(tag::ConversationTopic)] = subject->second;

        uint64_t size = 0;
        // The size is an estimate of each value's raw size plus 8, so a 10-byte subject adds 18.
        for (const auto& [id, v] : props)
            size += v.raw().size() + 8;

        nid = db->newNid(NidTypeNormalMessage);
        std::vector<NodeEntry> subnodes;

        // Recipients.
        // The columns every row has and those any row adds, each once.
        std::set<PropTag> recipientColumns(columns::kRecipients.begin(), columns::kRecipients.end());
        for (const PropertyMap& r : m.m_recipients) {
            for (const auto& [id, v] : r) {
                // Values larger than kMaxHeapItem add no column of their own.
                if (v.raw().size() <= kMaxHeapItem)
                    recipientColumns.insert(makeTag(id, v.type()));
            }
        }
        TableContext recipients(*db, std::vector<PropTag>(recipientColumns.begin(), recipientColumns.end()));
        for (size_t i = 0; i < m.m_recipients.size(); ++i) {
            stopWhenAsked();
            const PropertyMap& r = m.m_recipients[i];
            // Each row's id is its index, so the first recipient is row 0.
            recipients.addRow(uint32_t(i), r);
            for (const auto& [id, v] : r)
                size += v.raw().size() + 8;
            size += 4 + 8; // the row's number (PidTagRowid), which the table keeps as its row id
        }
        NodeData rd = recipients.flush(stopRequested);
        subnodes.push_back(NodeEntry{NidRecipientTable, rd.bidData, rd.bidSub, 0});

        // Attachments.
        if (!m.m_attachments.empty()) {
            TableContext attachments(*db, columns::kAttachments);
            for (size_t i = 0; i < m.m_attachments.size(); ++i) {
                stopWhenAsked();
                const Attachment& a = m.m_attachments[i];
                PropertyMap ap = a.props;
                // The size is clamped to 0x7FFFFFFF so that it fits an int32.
                ap[tagId(tag::AttachSize)] = PropValue::int32(int32_t(std::min<uint64_t>(a.data.size(), 0x7FFFFFFF)));
                if (!ap.count(tagId(tag::AttachMethod)))
                    ap[tagId(tag::AttachMethod)] = PropValue::int32(1);
                if (!ap.count(tagId(tag::RenderingPosition)))
                    ap[tagId(tag::RenderingPosition)] = PropValue::int32(-1);
                if (!ap.count(tagId(tag::CreationTime)))
                    ap[tagId(tag::CreationTime)] = PropValue::time(t);
                if (!ap.count(tagId(tag::LastModificationTime)))
                    ap[tagId(tag::LastModificationTime)] = PropValue::time(t);
                // Attachment nids number up from index 0x401: the third attachment gets index
                // 0x403.
                const uint32_t attachNid = makeNid(NidTypeAttachment, 0x401 + uint32_t(i));
                // The data is passed to writePropertyContext separately rather than through the
                // map, and is also kept out of the table row.
                ap.erase(tagId(tag::AttachDataBinary));
                NodeData ad = writePropertyContext(*db, ap, {}, {{tag::AttachDataBinary, &a.data}});
                subnodes.push_back(NodeEntry{attachNid, ad.bidData, ad.bidSub, 0});
                attachments.addRow(attachNid, ap);
                size += a.data.size();
            }
            NodeData td = attachments.flush(stopRequested);
            subnodes.push_back(NodeEntry{NidAttachmentTable, td.bidData, td.bidSub, 0});
        }
        // The same clamp as AttachSize keeps the total within an int32.
        props[tagId(tag::MessageSize)] = PropValue::int32(int32_t(std::min<uint64_t>(size, 0x7FFFFFFF)));

        NodeData md = writePropertyContext(*db, props, subnodes);
        // The message node's parent is its folder, which messageIds later checks.
        db->addNode(NodeEntry{nid, md.bidData, md.bidSub, m.m_folder});

        // The folder's contents table and counts.
        const uint32_t contents = tableNid(m.m_folder, NidTypeContentsTable);
        table(contents, columns::kContents).addRow(nid, props);
        flushTable(contents);
        PropertyMap folder = folderProperties(m.m_folder);
        auto count = [&](PropTag tg) {
            auto it = folder.find(tagId(tg));
            return it == folder.end() ? 0 : it->second.asInt32();
        };
        folder[tagId(tag::ContentCount)] = PropValue::int32(count(tag::ContentCount) + 1);
        // The unread count rises only when the message lacks kMsgFlagRead.
        const int32_t unread = count(tag::ContentUnreadCount) + ((flags & kMsgFlagRead) ? 0 : 1);
        folder[tagId(tag::ContentUnreadCount)] = PropValue::int32(unread);
        writeFolderProperties(m.m_folder, folder);
        // Only the two counts are pushed to the folder's row in its parent's hierarchy table.
        updateHierarchyRow(m.m_folder, pick(folder, {tag::ContentCount, tag::ContentUnreadCount}));
        // A stop requested even at this point still rolls back the whole message.
        stopWhenAsked();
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
    // shared_from_this requires this StoreImpl to be owned by a shared_ptr, as Store's make_shared
    // provides.
    out.m_store = shared_from_this();
    out.m_props = readPropertyContext(*db, NodeData{n->bidData, n->bidSub});
    const std::map<uint64_t, NodeEntry> subnodes = db->readSubnodes(n->bidSub);
    auto r = subnodes.find(NidRecipientTable);
    // A message without a recipient table yields no recipients, not an error.
    if (r != subnodes.end())
        out.m_recipients = readTableContext(*db, NodeData{r->second.bidData, r->second.bidSub}).rows;
    auto a = subnodes.find(NidAttachmentTable);
    if (a != subnodes.end()) {
        TableRows rows = readTableContext(*db, NodeData{a->second.bidData, a->second.bidSub});
        for (uint32_t rowId : rows.rowIds) {
            // Each attachment row id must also be a subnode of the message; a row without one is
            // an Error.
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

} // namespace pst
