/*
 * Reads and writes a property context, which is a heap whose user root is a BTH keyed by the
 * 2-byte property id, with 6-byte records holding the type and then either the value itself or an
 * HNID. readPropertyContext walks the BTH and keeps values of at most 4 fixed bytes from the
 * record. It resolves every other value through readHnid, which takes the bytes from a heap item
 * or from a subnode's data. writePropertyContext builds the same structure from a map plus
 * borrowed values, and puts values larger than kMaxHeapItem into new subnodes. The table context
 * reuses checkedValue and readHnid to read its cells.
 */
#include "platform/pst/ltp/property_context.h"

#include "platform/pst/ltp/bth.h"
#include "platform/pst/ltp/heap.h"
#include "platform/pst/ndb/format.h"
#include "platform/pst/pst_error.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace pst {

Bytes readHnid(NodeDatabase& db, Heap& heap, const std::map<uint64_t, NodeEntry>& subnodes, uint32_t hnid)
{
    // A heap id resolves inside this node's own heap; any other HNID must name an entry of the
    // node's subnode tree.
    if (isHid(hnid))
        return heap.itemBytes(hnid);
    auto it = subnodes.find(hnid);
    if (it == subnodes.end())
        throw Error("\"" + db.path() + "\" refers to a missing subnode");
    return db.readData(it->second.bidData);
}

// Refusing the value here means a damaged count or offset list is reported once, with the property
// id as four hex digits (for example 0x001A), instead of failing later when the value is split.
PropValue checkedValue(NodeDatabase& db, uint16_t id, PropValue value)
{
    if (!value.wellFormed()) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", id);
        throw Error("\"" + db.path() + "\" has a damaged multi-valued property 0x" + hex);
    }
    return value;
}

PropertyMap readPropertyContext(NodeDatabase& db, const NodeData& node)
{
    PropertyMap props;
    // A node without data has no properties, so the map stays empty.
    if (node.bidData == 0)
        return props;
    Heap heap(db, node.bidData);
    if (heap.clientSig() != HeapPropertyContext)
        throw Error("\"" + db.path() + "\" has a damaged property context");
    // The subnode tree is read once, before the loop, and serves every value that the records
    // reference by subnode id.
    const std::map<uint64_t, NodeEntry> subnodes = db.readSubnodes(node.bidSub);
    Bth bth(heap, heap.userRoot());
    if (bth.keySize() != 2 || bth.dataSize() != 6)
        throw Error("\"" + db.path() + "\" has a damaged property context");
    std::vector<std::pair<uint16_t, Bytes>> records;
    bth.forEach([&](const uint8_t* key, const uint8_t* data) {
        records.emplace_back(get16(key), Bytes(data, data + 6));
    });
    for (const auto& [id, data] : records) {
        const uint16_t type = get16(data.data());
        const uint32_t hnid = get32(&data[2]);
        // Here the record's last 4 bytes are the value. For example, an Integer16 keeps
        // data[2..3]. Types with a fixed size over 4 bytes, and variable types (fixedSize 0), hold
        // an HNID there instead.
        const size_t fixed = fixedSize(type);
        if (fixed > 0 && fixed <= 4)
            props[id] = PropValue(type, Bytes(data.begin() + 2, data.begin() + 2 + long(fixed)));
        else
            props[id] = checkedValue(db, id, PropValue(type, readHnid(db, heap, subnodes, hnid)));
    }
    return props;
}

NodeData writePropertyContext(NodeDatabase& db, const PropertyMap& props, std::vector<NodeEntry> extraSubnodes,
                              const std::vector<BorrowedValue>& borrowed)
{
    // Entries point into props and into the borrowed values, so those must stay alive until the
    // records are built; nothing is copied at this step.
    std::vector<std::tuple<uint16_t, uint16_t, const Bytes*>> values; // id, type, bytes
    for (const auto& [id, value] : props)
        values.emplace_back(id, value.type(), &value.raw());
    for (const BorrowedValue& b : borrowed)
        values.emplace_back(tagId(b.tag), tagType(b.tag), b.raw);
    // Bth::build is given its records in ascending key order.
    std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    Heap heap(db, uint8_t(HeapPropertyContext));
    std::vector<BthRecord> records;
    // Values spilled to subnodes get LTP nids with local index 1, 2, 3… in id order.
    uint32_t nextLocal = 1;
    for (const auto& [id, type, raw] : values) {
        BthRecord r;
        r.key.resize(2);
        put16(r.key.data(), id);
        r.data.resize(6, 0);
        put16(r.data.data(), type);
        const size_t fixed = fixedSize(type);
        if (fixed > 0 && fixed <= 4) {
            // A raw value shorter than its fixed size copies only its own bytes; the rest of the
            // record stays zero.
            std::copy(raw->begin(), raw->begin() + long(std::min(fixed, raw->size())), r.data.begin() + 2);
        } else if (raw->size() <= kMaxHeapItem) {
            put32(&r.data[2], heap.allocate(*raw));
        } else {
            const uint32_t nid = makeNid(NidTypeLtp, nextLocal++);
            extraSubnodes.push_back(NodeEntry{nid, db.writeData(*raw), 0, 0});
            put32(&r.data[2], nid);
        }
        records.push_back(std::move(r));
    }
    heap.setUserRoot(Bth::build(heap, 2, 6, records));
    NodeData out;
    out.bidData = heap.flush();
    // Caller-supplied subnodes and the spilled values arrive in any order; writeSubnodes receives
    // them sorted by nid.
    std::sort(extraSubnodes.begin(), extraSubnodes.end(),
              [](const NodeEntry& a, const NodeEntry& b) { return a.nid < b.nid; });
    out.bidSub = db.writeSubnodes(extraSubnodes);
    return out;
}

} // namespace pst
