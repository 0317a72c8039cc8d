// Subnode trees: an SLBLOCK of (nid, data, subnodes) entries, or an SIBLOCK
// over SLBLOCKs.
#include "platform/pst/ndb/node_database.h"
#include "platform/pst/pst_error.h"

namespace pst {

namespace {

// Each block has an 8-byte header (type, level, entry count, padding) followed by entries. An
// SLBLOCK entry is 24 bytes (nid, data bid, subnode bid) and an SIBLOCK entry is 16 bytes (first
// nid, SLBLOCK bid), so these counts are the most entries one block can take.
constexpr size_t kPerSl = (kMaxBlockData - 8) / 24;
constexpr size_t kPerSi = (kMaxBlockData - 8) / 16;

} // namespace

// Flattens a one- or two-level subnode tree into a map keyed by nid. A bid of 0 means there are no
// subnodes and gives an empty map.
std::map<uint64_t, NodeEntry> NodeDatabase::readSubnodes(uint64_t bidSub)
{
    std::map<uint64_t, NodeEntry> out;
    if (bidSub == 0)
        return out;
    // A block counts as damaged unless its id has bit 2 set, it has type 2 and the expected level,
    // and it has room for the entry count in its header.
    auto load = [&](uint64_t bid, uint8_t level) {
        Bytes b = readBlock(bid);
        const size_t cEnt = b.size() >= 8 ? get16(&b[2]) : 0;
        const size_t entrySize = level == 0 ? 24 : 16;
        if (!(bid & 2) || b.size() < 8 || b[0] != 2 || b[1] != level || 8 + cEnt * entrySize > b.size())
            throw Error("\"" + path() + "\" has a damaged subnode tree");
        return b;
    };
    Bytes top = readBlock(bidSub);
    // A top block shorter than two bytes gets level 0xFF, which fails the check below.
    const uint8_t level = top.size() >= 2 ? top[1] : 0xFF;
    if (level > 1)
        throw Error("\"" + path() + "\" has a damaged subnode tree");
    std::vector<uint64_t> leaves;
    if (level == 0) {
        leaves.push_back(bidSub);
    } else {
        top = load(bidSub, 1);
        for (size_t i = 0; i < get16(&top[2]); ++i)
            leaves.push_back(get64(&top[8 + i * 16 + 8]));
    }
    // An SIBLOCK may only list SLBLOCKs, so the tree cannot lead back to itself.
    for (uint64_t leaf : leaves) {
        const Bytes b = load(leaf, 0);
        for (size_t i = 0; i < get16(&b[2]); ++i) {
            const uint8_t* e = &b[8 + i * 24];
            // Only the low 32 bits of the stored nid field are the node id.
            const uint64_t nid = get64(e) & 0xFFFFFFFF;
            // A nid listed twice keeps the last entry read. Subnode entries carry no parent.
            out[nid] = NodeEntry{nid, get64(e + 8), get64(e + 16), 0};
        }
    }
    return out;
}

// For an SIBLOCK, each listed SLBLOCK and then the SIBLOCK itself lose one reference; otherwise
// only the top block does. Shallow release leaves the data and subnode trees that the entries
// point at.
void NodeDatabase::releaseSubnodeIndex(uint64_t bidSub)
{
    if (bidSub == 0)
        return;
    const Bytes top = readBlock(bidSub);
    if (top.size() >= 8 && top[0] == 2 && top[1] == 1) {
        for (size_t i = 0; i < get16(&top[2]) && 8 + (i + 1) * 16 <= top.size(); ++i)
            releaseShallow(get64(&top[8 + i * 16 + 8]));
    }
    releaseShallow(bidSub);
}

uint64_t NodeDatabase::writeSubnodes(const std::vector<NodeEntry>& entries)
{
    if (entries.empty())
        return 0;
    std::vector<std::pair<uint64_t, uint64_t>> leaves; // first nid, bid
    // Entries fill leaves of at most kPerSl in the given order. The first nid of each leaf is its
    // key in the SIBLOCK.
    for (size_t from = 0; from < entries.size(); from += kPerSl) {
        const size_t count = std::min(kPerSl, entries.size() - from);
        ByteWriter w;
        w.u8(2);
        w.u8(0);
        w.u16(uint16_t(count));
        w.u32(0);
        for (size_t i = 0; i < count; ++i) {
            w.u64(entries[from + i].nid);
            w.u64(entries[from + i].bidData);
            w.u64(entries[from + i].bidSub);
        }
        leaves.emplace_back(entries[from].nid, writeBlock(w.bytes(), true));
    }
    // A single leaf is the whole tree, with no SIBLOCK above it.
    if (leaves.size() == 1)
        return leaves[0].second;
    // The tree has at most two levels, so more leaves than one SIBLOCK can list cannot be stored.
    if (leaves.size() > kPerSi)
        throw Error("Too many subnodes for a PST item");
    ByteWriter w;
    w.u8(2);
    w.u8(1);
    w.u16(uint16_t(leaves.size()));
    w.u32(0);
    for (auto& [nid, bid] : leaves) {
        w.u64(nid);
        w.u64(bid);
    }
    return writeBlock(w.bytes(), true);
}

} // namespace pst
