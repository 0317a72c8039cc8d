/*
 * Keeps a heap-on-node open for reading and change. Blocks are parsed from the node's DataTree on
 * first use and cached in m_blocks, and each change goes through changed(), which records the
 * block in m_dirty and marks the fill level covering it as full. allocate() appends only to the
 * last block and opens a fresh one when it is full. replace() changes an item in place when there
 * is room, and otherwise frees it and allocates again. flush() serializes the dirty blocks as new
 * data blocks, updates the tree and drops cached blocks it expects not to need.
 */
#include "platform/pst/ltp/heap.h"

#include "platform/pst/ndb/format.h"
#include "platform/pst/ndb/node_database.h"
#include "platform/pst/pst_error.h"

#include <set>

namespace pst {

namespace {

constexpr size_t kMaxItemsPerBlock = 2047;

bool isBitmapBlock(uint32_t index) { return index >= 8 && (index - 8) % 128 == 0; }

// The block whose fill levels cover block index: block 0 for the first eight,
// then every 128th block from block 8.
uint32_t coveringBlock(uint32_t index) { return index < 8 ? 0 : 8 + (index - 8) / 128 * 128; }

size_t headerSize(uint32_t index)
{
    // Block 0 holds the page map offset, the 0xEC byte, the client signature, the user root and 4
    // fill-level bytes. Bitmap blocks hold the offset and 64 fill-level bytes.
    if (index == 0)
        return 12;
    return isBitmapBlock(index) ? 66 : 2;
}

[[noreturn]] void damaged(const std::string& path)
{
    throw Error("\"" + path + "\" has a damaged heap");
}

} // namespace

// ---------------------------------------------------------------- HeapBlock

HeapBlock HeapBlock::fresh(uint32_t index)
{
    HeapBlock b;
    b.index = index;
    // Blocks are reported full so no other writer allocates into them from stale levels.
    if (index == 0)
        b.fillLevels.assign(4, 0xFF);
    else if (isBitmapBlock(index))
        b.fillLevels.assign(64, 0xFF);
    return b;
}

HeapBlock HeapBlock::parse(uint32_t index, const Bytes& d, const std::string& path)
{
    HeapBlock b;
    b.index = index;
    const size_t hdr = headerSize(index);
    // The 4 extra bytes are the page map's two counts, the least any block can have.
    if (d.size() < hdr + 4)
        damaged(path);
    if (index == 0) {
        if (d[2] != 0xEC)
            damaged(path);
        b.clientSig = d[3];
        b.userRoot = get32(&d[4]);
        b.fillLevels.assign(d.begin() + 8, d.begin() + 12);
    } else if (isBitmapBlock(index)) {
        b.fillLevels.assign(d.begin() + 2, d.begin() + 66);
    }
    const size_t ibHnpm = get16(d.data());
    if (ibHnpm < hdr || ibHnpm + 4 > d.size())
        damaged(path);
    const size_t cAlloc = get16(&d[ibHnpm]);
    b.freed = get16(&d[ibHnpm + 2]);
    if (ibHnpm + 4 + (cAlloc + 1) * 2 > d.size())
        damaged(path);
    for (size_t i = 0; i < cAlloc; ++i) {
        const size_t start = get16(&d[ibHnpm + 4 + i * 2]);
        const size_t end = get16(&d[ibHnpm + 4 + (i + 1) * 2]);
        if (start > end || end > ibHnpm)
            damaged(path);
        b.items.emplace_back(d.begin() + long(start), d.begin() + long(end));
        b.itemBytes += end - start;
    }
    return b;
}

bool HeapBlock::fits(size_t growth, size_t newItems) const
{
    size_t total = headerSize(index) + itemBytes + growth;
    total += total & 1;
    const size_t count = items.size() + newItems;
    // The map needs count+1 offsets: one per item plus the closing one. replace() passes the size
    // difference with no new items, and allocate() passes the item size with one new item.
    return total + 4 + 2 * (count + 1) <= kMaxBlockData && count <= kMaxItemsPerBlock;
}

Bytes HeapBlock::serialize() const
{
    ByteWriter w;
    const size_t hdr = headerSize(index);
    size_t ibHnpm = hdr + itemBytes;
    ibHnpm += ibHnpm & 1;
    w.u16(uint16_t(ibHnpm));
    if (index == 0) {
        w.u8(0xEC);
        w.u8(clientSig);
        w.u32(userRoot);
    }
    w.raw(fillLevels);
    std::vector<uint16_t> offsets;
    for (const Bytes& item : items) {
        // Offsets come from the writer's position, so freed items, which are empty, take no room
        // and share their offset with the next item.
        offsets.push_back(uint16_t(w.size()));
        w.raw(item);
    }
    offsets.push_back(uint16_t(w.size()));
    if (w.size() < ibHnpm)
        w.u8(0);
    w.u16(uint16_t(items.size()));
    w.u16(freed);
    for (uint16_t o : offsets)
        w.u16(o);
    return std::move(w.bytes());
}

bool HeapBlock::markFull(uint32_t i)
{
    const size_t first = index == 0 ? 0 : index;
    // Each fill-level byte covers two blocks, so both are marked full together. For block 200,
    // covered by block 136, the byte is (200 - 136) / 2 = 32.
    const size_t byte = (i - first) / 2;
    // Returns false when the byte is out of range or already full, so a caller dirties the
    // covering block only when it really changed.
    if (byte >= fillLevels.size() || fillLevels[byte] == 0xFF)
        return false;
    fillLevels[byte] = 0xFF;
    return true;
}

// --------------------------------------------------------------------- Heap

Heap::Heap(NodeDatabase& db, uint64_t bidData)
    : m_db(db)
    , m_tree(db, bidData)
{
    if (m_tree.size() == 0)
        damaged(db.path());
}

Heap::Heap(NodeDatabase& db, uint8_t clientSig)
    : m_db(db)
    , m_tree(db, 0)
{
    HeapBlock b = HeapBlock::fresh(0);
    b.clientSig = clientSig;
    m_blocks.emplace(0, std::move(b));
    m_dirty[0] = true;
}

HeapBlock& Heap::block(uint32_t index)
{
    auto it = m_blocks.find(index);
    if (it != m_blocks.end())
        return it->second;
    // Blocks past the data tree exist only after allocate() has put them in m_blocks, so an index
    // that reaches here without a cached block is a bad reference.
    if (index >= m_tree.size())
        damaged(m_db.path());
    return m_blocks.emplace(index, HeapBlock::parse(index, m_db.readData(m_tree.bid(index)), m_db.path()))
        .first->second;
}

const std::string& Heap::path() const { return m_db.path(); }

uint8_t Heap::clientSig() { return block(0).clientSig; }
uint32_t Heap::userRoot() { return block(0).userRoot; }

void Heap::setUserRoot(uint32_t hid)
{
    HeapBlock& b = block(0);
    b.userRoot = hid;
    changed(b);
}

std::pair<const uint8_t*, size_t> Heap::item(uint32_t hid)
{
    if (hid == 0)
        return {nullptr, 0};
    const uint32_t index = (hid >> 5) & 0x7FF;
    const HeapBlock& b = block(hid >> 16);
    if (!isHid(hid) || index == 0 || index > b.items.size())
        throw Error("\"" + m_db.path() + "\" has a damaged heap reference");
    const Bytes& item = b.items[index - 1];
    return {item.data(), item.size()};
}

Bytes Heap::itemBytes(uint32_t hid)
{
    auto [p, n] = item(hid);
    return p ? Bytes(p, p + n) : Bytes();
}

void Heap::changed(HeapBlock& b)
{
    // A block already in m_dirty needs nothing more. allocate() records a new block as true before
    // it calls this.
    if (m_dirty.count(b.index))
        return;
    m_dirty[b.index] = false;
    // The fill level that covers this block must not promise room it no longer has.
    const uint32_t cover = coveringBlock(b.index);
    HeapBlock& c = block(cover);
    if (c.markFull(b.index) && !m_dirty.count(cover))
        m_dirty[cover] = false;
}

uint32_t Heap::allocate(const Bytes& item)
{
    if (item.size() > kMaxHeapItem)
        throw Error("internal error: heap item too large");
    // New blocks live only in m_blocks until flush(), so the last block is the higher of the
    // tree's last block and the highest cached one. The constructors make sure one of the two
    // counts is nonzero, so the subtraction cannot wrap.
    uint32_t last = uint32_t(std::max<size_t>(m_tree.size(), m_blocks.empty() ? 0 : m_blocks.rbegin()->first + 1)) - 1;
    HeapBlock* b = &block(last);
    if (!b->fits(item.size(), 1)) {
        // The block index fills the top 16 bits of a hid, so 0xFFFF is the last usable block.
        if (last + 1 > 0xFFFF)
            throw Error("A table or property context of the PST file has grown too large");
        ++last;
        b = &m_blocks.emplace(last, HeapBlock::fresh(last)).first->second;
        m_dirty[last] = true;
    }
    b->items.push_back(item);
    b->itemBytes += item.size();
    changed(*b);
    return makeHid(last, uint32_t(b->items.size()));
}

uint32_t Heap::replace(uint32_t hid, const Bytes& item)
{
    if (item.size() > kMaxHeapItem)
        throw Error("internal error: heap item too large");
    this->item(hid); // checks the reference
    HeapBlock& b = block(hid >> 16);
    Bytes& old = b.items[((hid >> 5) & 0x7FF) - 1];
    // A shrinking item always stays in place, and a growing one stays when the block has room for
    // the difference.
    if (item.size() <= old.size() || b.fits(item.size() - old.size(), 0)) {
        b.itemBytes = b.itemBytes - old.size() + item.size();
        old = item;
        changed(b);
        return hid;
    }
    // Here the hid changes, and the caller has to use the one returned.
    free(hid);
    return allocate(item);
}

void Heap::free(uint32_t hid)
{
    item(hid);
    HeapBlock& b = block(hid >> 16);
    Bytes& old = b.items[((hid >> 5) & 0x7FF) - 1];
    b.itemBytes -= old.size();
    // The item stays as an empty entry so the item numbers after it keep their hids; freed counts
    // such slots.
    old.clear();
    ++b.freed;
    changed(b);
}

uint64_t Heap::flush(const std::function<bool()>& stopRequested)
{
    // m_dirty is ordered by index, so new blocks, all past the tree's end, are appended in index
    // order and each lands at its own index.
    for (auto& [index, isNew] : m_dirty) {
        if (stopRequested && stopRequested())
            throw Stopped();
        const Bytes data = m_blocks.at(index).serialize();
        const uint64_t bid = m_db.writeBlock(data, false);
        if (index < m_tree.size())
            m_tree.set(index, bid, uint32_t(data.size()));
        else
            m_tree.append(bid, uint32_t(data.size()));
    }
    // Keep block 0, the block being filled, the blocks just changed, which the
    // next change of this heap most likely changes again (a table's index grows
    // at its end), and the blocks whose fill levels cover them, which every
    // change looks at; the rest is read again when needed.
    const uint32_t last = uint32_t(m_tree.size()) - 1;
    std::set<uint32_t> covering{coveringBlock(last)};
    for (const auto& [changedIndex, isNew] : m_dirty)
        covering.insert(coveringBlock(changedIndex));
    auto kept = [&](uint32_t index) {
        return index == 0 || index == last || m_dirty.count(index) || covering.count(index);
    };
    for (auto it = m_blocks.begin(); it != m_blocks.end();)
        it = kept(it->first) ? std::next(it) : m_blocks.erase(it);
    m_dirty.clear();
    return m_tree.write();
}

} // namespace pst
