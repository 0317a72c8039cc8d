/*
 * Reads and builds the heap-on-node layout, where each of a node's data blocks is split into items
 * addressed by a hid, and the B-tree-on-heap kept in such items. HeapReader holds every block and
 * resolves a hid through the page map at the block's end. HeapBuilder fills HeapBlockBuilder
 * blocks in turn and opens a new one when an item no longer fits. Its finish() serializes them,
 * with block 0 carrying the heap header. buildBth writes leaves, then index levels, then the
 * header item, whose hid is where readBth later starts.
 */
#include "platform/pst/heap.h"

#include "platform/pst/ndb_format.h"
#include "platform/pst/pst_error.h"

#include <cstring>

namespace pst {

namespace {

// Blocks 8, 136, 264 and so on carry a 64-byte fill-level bitmap in their header, which moves
// where their items start.
bool isBitmapBlock(uint32_t index) { return index >= 8 && (index - 8) % 128 == 0; }

} // namespace

HeapReader::HeapReader(std::vector<Bytes> blocks)
    : m_blocks(std::move(blocks))
{
    if (m_blocks.empty() || m_blocks[0].size() < 12 || m_blocks[0][2] != 0xEC)
        throw Error("damaged heap in the PST file");
    m_clientSig = m_blocks[0][3];
    m_userRoot = get32(&m_blocks[0][4]);
}

std::pair<const uint8_t*, size_t> HeapReader::item(uint32_t hid) const
{
    if (hid == 0)
        return {nullptr, 0};
    // A hid packs the block into its top 16 bits and a 1-based item number into bits 5 to 15; for
    // example 0x10040 is block 1, item 2.
    const uint32_t block = hid >> 16;
    const uint32_t index = (hid >> 5) & 0x7FF;
    if (block >= m_blocks.size() || index == 0)
        throw Error("damaged heap reference in the PST file");
    const Bytes& b = m_blocks[block];
    // The first two bytes of a block give the page map offset. The map holds the item count, a
    // second count, then count+1 offsets, so item i spans offset i-1 to offset i.
    const size_t ibHnpm = get16(b.data());
    if (ibHnpm + 4 > b.size())
        throw Error("damaged heap page map in the PST file");
    const size_t cAlloc = get16(&b[ibHnpm]);
    if (index > cAlloc || ibHnpm + 4 + (cAlloc + 1) * 2 > b.size())
        throw Error("damaged heap reference in the PST file");
    const size_t start = get16(&b[ibHnpm + 4 + (index - 1) * 2]);
    const size_t end = get16(&b[ibHnpm + 4 + index * 2]);
    if (start > end || end > b.size())
        throw Error("damaged heap item in the PST file");
    return {b.data() + start, end - start};
}

Bytes HeapReader::itemBytes(uint32_t hid) const
{
    auto [p, n] = item(hid);
    return p ? Bytes(p, p + n) : Bytes();
}

size_t HeapBlockBuilder::headerSize() const
{
    // Block 0 holds the page map offset, the 0xEC byte, the client signature, the user root and 4
    // fill-level bytes. Bitmap blocks hold the offset and 64 fill-level bytes. Other blocks hold
    // only the offset.
    if (m_index == 0)
        return 12;
    return isBitmapBlock(m_index) ? 66 : 2;
}

bool HeapBlockBuilder::fits(size_t size) const
{
    size_t total = headerSize() + m_data.size() + size;
    total += total & 1;
    // The data is rounded up to an even length. The page map then needs 4 bytes of counts plus one
    // offset per item, including the new item and a closing offset, hence size()+2. The 2047 cap
    // keeps item numbers within the 11 bits a hid has for them.
    return total + 4 + 2 * (m_offsets.size() + 2) <= kMaxBlockData && m_offsets.size() < 2047;
}

uint32_t HeapBlockBuilder::add(const Bytes& item) { return add(item.data(), item.size()); }

uint32_t HeapBlockBuilder::add(const uint8_t* data, size_t size)
{
    // The offset is taken before the bytes are appended, so it points at the item's start in the
    // serialized block. The hid's item number is the new count, which makes it 1-based.
    m_offsets.push_back(uint16_t(headerSize() + m_data.size()));
    m_data.insert(m_data.end(), data, data + size);
    return makeHid(m_index, uint32_t(m_offsets.size()));
}

Bytes HeapBlockBuilder::serialize(uint8_t clientSig, uint32_t userRoot) const
{
    ByteWriter w;
    const size_t hdr = headerSize();
    size_t ibHnpm = hdr + m_data.size();
    ibHnpm += ibHnpm & 1;
    w.u16(uint16_t(ibHnpm));
    if (m_index == 0) {
        w.u8(0xEC);
        w.u8(clientSig);
        w.u32(userRoot);
        w.u32(0xFFFFFFFF); // fill levels: report blocks as full so no one allocates from stale data
    } else if (isBitmapBlock(m_index)) {
        Bytes fill(64, 0xFF);
        w.raw(fill);
    }
    w.raw(m_data);
    if (w.size() < ibHnpm)
        w.u8(0);
    w.u16(uint16_t(m_offsets.size()));
    w.u16(0);
    for (uint16_t o : m_offsets)
        w.u16(o);
    w.u16(uint16_t(hdr + m_data.size()));
    return std::move(w.bytes());
}

HeapBuilder::HeapBuilder() { m_blocks.emplace_back(0); }

uint32_t HeapBuilder::add(const Bytes& item)
{
    if (item.size() > kMaxHeapItem)
        throw Error("internal error: heap item too large");
    // Only the last block is tried, so earlier blocks are never filled again once a new one is
    // opened.
    if (!m_blocks.back().fits(item.size()))
        m_blocks.emplace_back(uint32_t(m_blocks.size()));
    return m_blocks.back().add(item);
}

std::vector<Bytes> HeapBuilder::finish(uint8_t clientSig, uint32_t userRoot) const
{
    std::vector<Bytes> out;
    for (const auto& b : m_blocks)
        out.push_back(b.index() == 0 ? b.serialize(clientSig, userRoot) : b.serialize());
    return out;
}

namespace {

void collectBth(const HeapReader& heap, uint32_t hid, int level, uint8_t cbKey, uint8_t cbEnt,
                std::vector<BthRecord>& out)
{
    auto [p, n] = heap.item(hid);
    if (!p)
        return;
    if (level > 0) {
        const size_t rec = cbKey + 4u;
        for (size_t off = 0; off + rec <= n; off += rec)
            collectBth(heap, get32(p + off + cbKey), level - 1, cbKey, cbEnt, out);
        return;
    }
    const size_t rec = size_t(cbKey) + cbEnt;
    for (size_t off = 0; off + rec <= n; off += rec)
        out.push_back(BthRecord{Bytes(p + off, p + off + cbKey), Bytes(p + off + cbKey, p + off + rec)});
}

} // namespace

std::vector<BthRecord> readBth(const HeapReader& heap, uint32_t hidHeader)
{
    std::vector<BthRecord> out;
    auto [h, n] = heap.item(hidHeader);
    if (!h || n < 8 || h[0] != HeapBTree)
        throw Error("damaged B-tree-on-heap in the PST file");
    // In the header, byte 1 is the key size, byte 2 the data size, byte 3 the number of index
    // levels above the leaves, and bytes 4 to 7 the root hid.
    collectBth(heap, get32(h + 4), h[3], h[1], h[2], out);
    return out;
}

uint32_t buildBth(HeapBuilder& heap, uint8_t cbKey, uint8_t cbEnt, const std::vector<BthRecord>& records)
{
    uint32_t root = 0;
    uint8_t levels = 0;
    if (!records.empty()) {
        // Leaves.
        const size_t perLeaf = kMaxHeapItem / (cbKey + cbEnt);
        std::vector<std::pair<Bytes, uint32_t>> level; // first key, hid
        for (size_t from = 0; from < records.size(); from += perLeaf) {
            Bytes item;
            for (size_t i = from; i < std::min(records.size(), from + perLeaf); ++i) {
                item.insert(item.end(), records[i].key.begin(), records[i].key.end());
                item.insert(item.end(), records[i].data.begin(), records[i].data.end());
            }
            level.emplace_back(records[from].key, heap.add(item));
        }
        const size_t perIndex = kMaxHeapItem / (cbKey + 4u);
        while (level.size() > 1) {
            std::vector<std::pair<Bytes, uint32_t>> up;
            for (size_t from = 0; from < level.size(); from += perIndex) {
                Bytes item;
                for (size_t i = from; i < std::min(level.size(), from + perIndex); ++i) {
                    item.insert(item.end(), level[i].first.begin(), level[i].first.end());
                    uint8_t h[4];
                    put32(h, level[i].second);
                    item.insert(item.end(), h, h + 4);
                }
                up.emplace_back(level[from].first, heap.add(item));
            }
            level = std::move(up);
            ++levels;
        }
        root = level[0].second;
    }
    Bytes hdr(8);
    hdr[0] = HeapBTree;
    hdr[1] = cbKey;
    hdr[2] = cbEnt;
    hdr[3] = levels;
    put32(&hdr[4], root);
    return heap.add(hdr);
}

} // namespace pst
