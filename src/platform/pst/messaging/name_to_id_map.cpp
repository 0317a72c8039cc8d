/*
 * Keeps the store's named-property table in memory. load parses the map node's GUID, entry and
 * string streams into a list indexed by property id minus 0x8000, plus a reverse lookup. idFor
 * appends new names and marks the map dirty. flush rebuilds every stream and hash bucket from the
 * whole list and rewrites the node. discardChanges drops unflushed names by reloading.
 */
#include "platform/pst/messaging/name_to_id_map.h"

#include "platform/pst/ndb/crc.h"
#include "platform/pst/ndb/format.h"
#include "platform/pst/ltp/property_context.h"
#include "platform/pst/pst_error.h"

#include <cstring>

namespace pst {

namespace {

constexpr uint16_t kBucketCountId = 0x0001;
constexpr uint16_t kGuidStreamId = 0x0002;
constexpr uint16_t kEntryStreamId = 0x0003;
constexpr uint16_t kStringStreamId = 0x0004;
constexpr uint16_t kFirstBucketId = 0x1000;
// Bucket n is property 0x1000 + n: a count past the property ids left is damage.
constexpr uint32_t kMaxBucketCount = 0x10000 - kFirstBucketId;

} // namespace

NameToIdMap::NameToIdMap(NodeDatabase& db)
    : m_db(db)
{
    load();
}

void NameToIdMap::load()
{
    m_guids.clear();
    m_entries.clear();
    m_ids.clear();
    m_stringStream.clear();
    std::optional<NodeEntry> node = m_db.node(NidNameToIdMap);
    if (node) {
        PropertyMap props = readPropertyContext(m_db, NodeData{node->bidData, node->bidSub});
        if (props.count(kBucketCountId))
            m_bucketCount = uint32_t(props[kBucketCountId].asInt32());
        // Zero would make flush divide by zero when choosing buckets, so it becomes 251.
        if (m_bucketCount == 0)
            m_bucketCount = 251;
        const Bytes& guids = props[kGuidStreamId].raw();
        // The GUID stream holds 16 bytes per GUID, and a trailing partial GUID is ignored;
        // position i has GUID index 3 + i.
        for (size_t i = 0; i + 16 <= guids.size(); i += 16) {
            Guid g;
            std::memcpy(g.data(), &guids[i], 16);
            m_guids.push_back(g);
        }
        m_stringStream = props[kStringStreamId].raw();
        const Bytes& entries = props[kEntryStreamId].raw();
        // Each 8-byte entry holds a 32-bit number or string offset, a 16-bit kind (GUID index
        // shifted left one, low bit set for a string name) and a 16-bit entry index.
        for (size_t i = 0; i + 8 <= entries.size(); i += 8) {
            const uint32_t id = get32(&entries[i]);
            const uint16_t kind = get16(&entries[i + 4]);
            const uint16_t index = get16(&entries[i + 6]);
            const uint16_t wGuid = kind >> 1;
            NamedProperty np;
            if (wGuid == 1)
                np.set = psetid::Mapi;
            else if (wGuid == 2)
                np.set = psetid::PublicStrings;
            else if (wGuid >= 3 && size_t(wGuid - 3) < m_guids.size())
                np.set = m_guids[wGuid - 3];
            np.isString = kind & 1;
            if (np.isString) {
                // A string entry's id is an offset into the string stream, which holds a 4-byte
                // byte length and then the UTF-16 bytes; an entry whose length or text runs past
                // the stream is skipped.
                if (uint64_t(id) + 4 > m_stringStream.size())
                    continue;
                const uint32_t len = get32(&m_stringStream[id]);
                if (uint64_t(id) + 4 + len > m_stringStream.size())
                    continue;
                np.name = utf16FromBytes(&m_stringStream[id + 4], len);
            } else {
                np.lid = id;
            }
            // Each entry goes to its stated index, so indexes may arrive in any order, and gaps
            // stay default-constructed; index 5 gets property id 0x8005.
            if (m_entries.size() <= index)
                m_entries.resize(size_t(index) + 1);
            m_entries[index] = np;
            m_ids[np] = uint16_t(0x8000 + index);
        }
    }
    m_dirty = false;
}

std::optional<uint16_t> NameToIdMap::find(const NamedProperty& name) const
{
    auto it = m_ids.find(name);
    if (it == m_ids.end())
        return std::nullopt;
    return it->second;
}

std::optional<NamedProperty> NameToIdMap::nameOf(uint16_t propId) const
{
    if (propId < 0x8000 || size_t(propId - 0x8000) >= m_entries.size())
        return std::nullopt;
    return m_entries[propId - 0x8000];
}

// Sets 1 and 2 are fixed. Other GUIDs are numbered from 3 by their position in m_guids, and a new
// GUID is appended, which the next flush writes.
uint16_t NameToIdMap::guidIndex(const Guid& g)
{
    if (g == psetid::Mapi)
        return 1;
    if (g == psetid::PublicStrings)
        return 2;
    for (size_t i = 0; i < m_guids.size(); ++i) {
        if (m_guids[i] == g)
            return uint16_t(3 + i);
    }
    m_guids.push_back(g);
    return uint16_t(3 + m_guids.size() - 1);
}

uint16_t NameToIdMap::idFor(const NamedProperty& name)
{
    if (auto id = find(name))
        return *id;
    // At most 0x7FFF names, so ids run from 0x8000 to 0xFFFE and the 16-bit id cannot wrap; with 3
    // names listed, a new one gets 0x8003.
    if (m_entries.size() >= 0x7FFF)
        throw Error("The PST file has no room for more named properties");
    guidIndex(name.set);
    m_entries.push_back(name);
    const uint16_t id = uint16_t(0x8000 + m_entries.size() - 1);
    m_ids[name] = id;
    m_dirty = true;
    return id;
}

void NameToIdMap::discardChanges() { load(); }

void NameToIdMap::flush()
{
    if (!m_dirty)
        return;
    if (m_bucketCount > kMaxBucketCount)
        throw Error("\"" + m_db.path() + "\" has a damaged name-to-id map (" + std::to_string(m_bucketCount)
                    + " hash buckets); no named properties can be added to it");
    std::optional<NodeEntry> node = m_db.node(NidNameToIdMap);
    PropertyMap props;
    if (node)
        props = readPropertyContext(m_db, NodeData{node->bidData, node->bidSub});
    // Old bucket properties within the count are removed, so a bucket that is now empty keeps no
    // stale entries; the node's other properties are carried over.
    for (auto it = props.begin(); it != props.end();)
        it = it->first >= kFirstBucketId && it->first < kFirstBucketId + m_bucketCount ? props.erase(it) : std::next(it);

    // Streams: strings are appended after the ones already present.
    ByteWriter entries;
    Bytes strings;
    std::vector<Bytes> buckets(m_bucketCount);
    std::map<std::u16string, uint32_t> stringOffsets;
    // Every name is written again in list order, so entry index i always equals its property id
    // minus 0x8000.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const NamedProperty& np = m_entries[i];
        const uint16_t wGuid = guidIndex(np.set);
        uint32_t id = np.lid;
        uint32_t hashId = np.lid;
        if (np.isString) {
            // Equal strings share one copy: its 4-byte length, its UTF-16 bytes, and zero padding
            // to a multiple of 4.
            auto found = stringOffsets.find(np.name);
            if (found == stringOffsets.end()) {
                const uint32_t offset = uint32_t(strings.size());
                Bytes chars = utf16Bytes(np.name);
                uint8_t len[4];
                put32(len, uint32_t(chars.size()));
                strings.insert(strings.end(), len, len + 4);
                strings.insert(strings.end(), chars.begin(), chars.end());
                while (strings.size() % 4)
                    strings.push_back(0);
                found = stringOffsets.emplace(np.name, offset).first;
            }
            id = found->second;
            const Bytes chars = utf16Bytes(np.name);
            hashId = crc32(chars.data(), chars.size());
        }
        const uint16_t kind = uint16_t((wGuid << 1) | (np.isString ? 1 : 0));
        entries.u32(id);
        entries.u16(kind);
        entries.u16(uint16_t(i));
        // For example, number 0x8233 in set index 1 has kind 2; 0x8233 ^ 2 = 0x8231 = 33329, and
        // 33329 % 251 = 197, so its entry goes in bucket property 0x10C5.
        const uint32_t bucket = (hashId ^ kind) % m_bucketCount;
        uint8_t e[8];
        put32(e, hashId);
        put16(e + 4, kind);
        put16(e + 6, uint16_t(i));
        buckets[bucket].insert(buckets[bucket].end(), e, e + 8);
    }
    Bytes guids;
    for (const Guid& g : m_guids)
        guids.insert(guids.end(), g.begin(), g.end());
    props[kBucketCountId] = PropValue::int32(int32_t(m_bucketCount));
    props[kGuidStreamId] = PropValue::binary(guids);
    props[kEntryStreamId] = PropValue::binary(entries.bytes());
    props[kStringStreamId] = PropValue::binary(strings);
    // Like Outlook, only buckets that hold entries are stored.
    for (uint32_t b = 0; b < m_bucketCount; ++b) {
        if (!buckets[b].empty())
            props[uint16_t(kFirstBucketId + b)] = PropValue::binary(buckets[b]);
    }
    // The new property context is written before the old data and subnode blocks are released. The
    // node entry is then pointed at the new blocks, or added when the store had no map.
    NodeData data = writePropertyContext(m_db, props);
    if (node) {
        m_db.release(node->bidData);
        m_db.releaseSubnodes(node->bidSub);
    }
    const NodeEntry entry{NidNameToIdMap, data.bidData, data.bidSub, 0};
    if (node)
        m_db.updateNode(entry);
    else
        m_db.addNode(entry);
    m_stringStream = strings;
    m_dirty = false;
}

} // namespace pst
