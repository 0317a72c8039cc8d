/*
 * Reads and writes property contexts. A property context is a heap whose B-tree maps each 2-byte
 * property id to 6 bytes: a 2-byte type, then either the value itself (fixed types of at most 4
 * bytes) or a reference. The reference is a heap id for values up to kMaxHeapItem, and otherwise a
 * subnode id whose data tree holds the value. Writing builds the heap, stores its blocks under one
 * data tree, and puts the large values and the caller's subnodes into the node's subnode tree.
 */
#include "platform/pst/property_context.h"

#include "platform/pst/heap.h"
#include "platform/pst/ndb_format.h"
#include "platform/pst/pst_error.h"

#include <algorithm>

namespace pst {

Bytes readHnid(NodeDatabase& db, const HeapReader& heap, const std::map<uint64_t, NodeEntry>& subnodes,
               uint32_t hnid)
{
    // isHid tells a heap id from a subnode id. A subnode id must be in the map read from the
    // node's own subnode tree.
    if (isHid(hnid))
        return heap.itemBytes(hnid);
    auto it = subnodes.find(hnid);
    if (it == subnodes.end())
        throw Error("\"" + db.path() + "\" refers to a missing subnode");
    return db.readData(it->second.bidData);
}

PropertyMap readPropertyContext(NodeDatabase& db, const NodeData& node)
{
    PropertyMap props;
    // A node without data has no properties.
    if (node.bidData == 0)
        return props;
    HeapReader heap(db.readDataBlocks(node.bidData));
    if (heap.clientSig() != HeapPropertyContext)
        throw Error("\"" + db.path() + "\" has a damaged property context");
    std::map<uint64_t, NodeEntry> subnodes = db.readSubnodes(node.bidSub);
    for (const BthRecord& r : readBth(heap, heap.userRoot())) {
        if (r.key.size() != 2 || r.data.size() != 6)
            throw Error("\"" + db.path() + "\" has a damaged property context");
        const uint16_t id = get16(r.key.data());
        const uint16_t type = get16(r.data.data());
        const uint32_t hnid = get32(&r.data[2]);
        const size_t fixed = fixedSize(type);
        // Fixed values of at most 4 bytes are taken straight from bytes 2 to 5 of the record.
        if (fixed > 0 && fixed <= 4) {
            Bytes raw(fixed);
            std::copy(r.data.begin() + 2, r.data.begin() + 2 + long(fixed), raw.begin());
            props[id] = PropValue(type, raw);
        } else {
            props[id] = PropValue(type, readHnid(db, heap, subnodes, hnid));
        }
    }
    return props;
}

NodeData writePropertyContext(NodeDatabase& db, const PropertyMap& props, std::vector<NodeEntry> extraSubnodes)
{
    HeapBuilder heap;
    std::vector<BthRecord> records;
    // Large values get subnode ids of type NidTypeLtp with indexes 1, 2, and so on: with two such
    // values, the first gets index 1 and the second index 2.
    uint32_t nextLocal = 1;
    for (const auto& [id, value] : props) {
        BthRecord r;
        r.key.resize(2);
        put16(r.key.data(), id);
        r.data.resize(6, 0);
        put16(r.data.data(), value.type());
        const size_t fixed = fixedSize(value.type());
        if (fixed > 0 && fixed <= 4) {
            // A raw value shorter than its fixed size leaves the rest of the record zero.
            std::copy(value.raw().begin(), value.raw().begin() + long(std::min(fixed, value.raw().size())),
                      r.data.begin() + 2);
        } else if (value.raw().size() <= kMaxHeapItem) {
            put32(&r.data[2], heap.add(value.raw()));
        } else {
            const uint32_t nid = makeNid(NidTypeLtp, nextLocal++);
            extraSubnodes.push_back(NodeEntry{nid, db.writeData(value.raw()), 0, 0});
            put32(&r.data[2], nid);
        }
        records.push_back(std::move(r));
    }
    const uint32_t root = buildBth(heap, 2, 6, records);
    std::vector<Bytes> blocks = heap.finish(HeapPropertyContext, root);
    std::vector<uint64_t> bids;
    std::vector<uint32_t> sizes;
    for (const Bytes& b : blocks) {
        bids.push_back(db.writeBlock(b, false));
        sizes.push_back(uint32_t(b.size()));
    }
    NodeData out;
    out.bidData = db.writeDataTree(bids, sizes);
    // writeSubnodes needs entries in nid order. The caller's entries and the value subnodes arrive
    // here in no particular order.
    std::sort(extraSubnodes.begin(), extraSubnodes.end(),
              [](const NodeEntry& a, const NodeEntry& b) { return a.nid < b.nid; });
    out.bidSub = db.writeSubnodes(extraSubnodes);
    return out;
}

} // namespace pst
