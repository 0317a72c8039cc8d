/*
 * Reads and writes the data of a node as a tree of blocks. A block id with the 2 bit clear is one
 * external block holding all the data. One with it set is an XBLOCK (level 1) listing external
 * blocks, or an XXBLOCK (level 2) listing XBLOCKs. readDataBlocks() and readData() walk the tree
 * once, checking its shape and that the data stays within the total its top declares. writeData()
 * cuts data into blocks and hands them to a fresh DataTree, whose write() builds the tree; a
 * DataTree loaded from an existing top can have blocks replaced or appended and rewrites only the
 * XBLOCKs of the groups it changed.
 */
#include "platform/pst/ndb/data_tree.h"

#include "platform/pst/ndb/node_database.h"
#include "platform/pst/pst_error.h"

#include <algorithm>

namespace pst {

namespace {

// An XBLOCK's 8-byte header and its ids fill one block: (8176 - 8) / 8 = 1021 ids, so an XXBLOCK
// reaches at most 1021 * 1021 external blocks.
constexpr size_t kPerXBlock = (kMaxBlockData - 8) / 8; // 1021

struct XBlock {
    uint8_t level = 0;
    uint32_t total = 0;
    std::vector<uint64_t> children;
};

XBlock parseXBlock(const Bytes& b, const std::string& path)
{
    // Rejects a wrong type byte, a level other than 1 or 2, and a count whose ids would run past
    // the end of the block.
    if (b.size() < 8 || b[0] != 1 || (b[1] != 1 && b[1] != 2) || 8 + size_t(get16(&b[2])) * 8 > b.size())
        throw Error("\"" + path + "\" has a damaged data tree");
    XBlock x;
    x.level = b[1];
    // The number of data bytes under this block, not the number of children.
    x.total = get32(&b[4]);
    for (size_t i = 0; i < get16(&b[2]); ++i)
        x.children.push_back(get64(&b[8 + i * 8]));
    return x;
}

} // namespace

std::vector<Bytes> NodeDatabase::readDataBlocks(uint64_t bid)
{
    std::vector<Bytes> out;
    // Id 0 is a node without data: no blocks.
    if (bid == 0)
        return out;
    Bytes b = readBlock(bid);
    if (!(bid & 2)) {
        out.push_back(std::move(b));
        return out;
    }
    // An XBLOCK lists external blocks, an XXBLOCK lists XBLOCKs: nothing can
    // repeat the tree, and the data can never exceed what the top says.
    const XBlock top = parseXBlock(b, path());
    // A total larger than the whole file cannot be true and is refused before any child is read.
    if (top.total > fileSize())
        throw Error("\"" + path() + "\" has a damaged data tree");
    uint64_t got = 0;
    auto take = [&](uint64_t leaf) {
        if (leaf & 2)
            throw Error("\"" + path() + "\" has a damaged data tree");
        out.push_back(readBlock(leaf));
        got += out.back().size();
        // Checked after every leaf, so a tree listing more data than its top declares fails as
        // soon as it passes the total.
        if (got > top.total)
            throw Error("\"" + path() + "\" has a damaged data tree");
    };
    for (uint64_t c : top.children) {
        if (top.level == 1) {
            take(c);
            continue;
        }
        // Under an XXBLOCK each child must be an XBLOCK of level 1; nothing deeper is accepted.
        if (!(c & 2))
            throw Error("\"" + path() + "\" has a damaged data tree");
        const XBlock x = parseXBlock(readBlock(c), path());
        if (x.level != 1)
            throw Error("\"" + path() + "\" has a damaged data tree");
        for (uint64_t leaf : x.children)
            take(leaf);
    }
    return out;
}

Bytes NodeDatabase::readData(uint64_t bid)
{
    std::vector<Bytes> blocks = readDataBlocks(bid);
    // A single block is returned as it is, without concatenating.
    if (blocks.size() == 1)
        return std::move(blocks[0]);
    Bytes all;
    for (auto& b : blocks)
        all.insert(all.end(), b.begin(), b.end());
    return all;
}

uint64_t NodeDatabase::writeData(const uint8_t* data, size_t size)
{
    DataTree tree(*this, 0);
    size_t off = 0;
    // Runs at least once, so empty data still writes one empty block and the result is never 0.
    // For example, 20000 bytes become blocks of 8176, 8176 and 3648 bytes under one XBLOCK with
    // total 20000.
    do {
        // The stop callback is asked before each block, so a long write can end between blocks by
        // throwing Stopped.
        if (m_writeStop && m_writeStop())
            throw Stopped();
        const size_t n = std::min<size_t>(kMaxBlockData, size - off);
        tree.append(writeBlock(data + off, n, false), uint32_t(n));
        off += n;
    } while (off < size);
    return tree.write();
}

// ------------------------------------------------------------------ DataTree

DataTree::DataTree(NodeDatabase& db, uint64_t topBid)
    : m_db(db)
{
    // Id 0 leaves the tree empty; blocks can then be appended.
    if (topBid == 0)
        return;
    auto addGroup = [&](uint64_t xblock, const std::vector<uint64_t>& leaves) {
        for (uint64_t leaf : leaves) {
            if (leaf & 2)
                throw Error("\"" + m_db.path() + "\" has a damaged data tree");
        }
        m_groups.push_back(Group{m_bids.size(), leaves.size(), xblock, false});
        m_bids.insert(m_bids.end(), leaves.begin(), leaves.end());
    };
    // A lone external block becomes one group with no XBLOCK, which write() keeps as the top while
    // it stays the only block.
    if (!(topBid & 2)) {
        addGroup(0, {topBid});
    } else {
        const XBlock top = parseXBlock(m_db.readBlock(topBid), m_db.path());
        if (top.level == 1) {
            addGroup(topBid, top.children);
        } else {
            // Only an XXBLOCK is kept in m_top; a single XBLOCK is instead the xblock of the only
            // group.
            m_top = topBid;
            for (uint64_t c : top.children) {
                const XBlock x = parseXBlock(m_db.readBlock(c), m_db.path());
                if (!(c & 2) || x.level != 1)
                    throw Error("\"" + m_db.path() + "\" has a damaged data tree");
                addGroup(c, x.children);
            }
        }
    }
    // Sizes start unknown; only the blocks that blockSize() is asked for are looked up in the
    // block B-tree.
    m_sizes.assign(m_bids.size(), 0);
}

uint32_t DataTree::blockSize(size_t i)
{
    // A block whose size really is 0 is looked up again at every call.
    if (m_sizes[i] == 0) {
        std::optional<BlockEntry> e = m_db.block(m_bids[i]);
        if (!e)
            throw Error("\"" + m_db.path() + "\" refers to a missing block " + std::to_string(m_bids[i]));
        m_sizes[i] = e->cb;
    }
    return m_sizes[i];
}

DataTree::Group& DataTree::groupOf(size_t i)
{
    // The last group whose first index is at most i: upper_bound finds the first group starting
    // after i. With groups starting at 0 and 1021, i = 1500 gives the second. At least one group
    // must exist and i must be in range.
    auto it = std::upper_bound(m_groups.begin(), m_groups.end(), i,
                               [](size_t v, const Group& g) { return v < g.first; });
    return *std::prev(it);
}

void DataTree::set(size_t i, uint64_t bid, uint32_t size)
{
    // The replaced block is released before its id is overwritten; the group is marked so that
    // write() rewrites its XBLOCK.
    m_db.release(m_bids[i]);
    m_bids[i] = bid;
    m_sizes[i] = size;
    groupOf(i).dirty = true;
    m_dirty = true;
}

void DataTree::append(uint64_t bid, uint32_t size)
{
    // A new group starts when none exists or the last holds 1021 ids; it has no XBLOCK yet and is
    // dirty, so write() makes one.
    if (m_groups.empty() || m_groups.back().count == kPerXBlock)
        m_groups.push_back(Group{m_bids.size(), 0, 0, true});
    ++m_groups.back().count;
    m_groups.back().dirty = true;
    m_bids.push_back(bid);
    m_sizes.push_back(size);
    m_dirty = true;
}

uint64_t DataTree::write()
{
    auto top = [&]() -> uint64_t {
        if (m_bids.empty())
            return 0;
        // A single block with no XBLOCK is its own top; one group gives its XBLOCK, several give
        // the XXBLOCK.
        if (m_bids.size() == 1 && m_groups[0].xblock == 0)
            return m_bids[0];
        return m_groups.size() == 1 ? m_groups[0].xblock : m_top;
    };
    // Nothing changed since loading or the last write(): the same top comes back and no block is
    // written.
    if (!m_dirty)
        return top();
    m_dirty = false;
    // With at most one block no tree is needed: every XBLOCK and the XXBLOCK are released, and the
    // remaining block, if any, becomes the top by itself.
    if (m_bids.size() <= 1) {
        for (Group& g : m_groups)
            m_db.releaseShallow(g.xblock);
        m_db.releaseShallow(m_top);
        m_top = 0;
        m_groups.clear();
        if (!m_bids.empty())
            m_groups.push_back(Group{0, 1, 0, false});
        return top();
    }
    // An XXBLOCK lists at most 1021 XBLOCKs.
    if (m_groups.size() > kPerXBlock)
        throw Error("A value is too large for a PST file");
    auto writeX = [&](uint8_t level, uint64_t total, const uint64_t* ids, size_t count) {
        // The total field holds 32 bits, so one tree's data is limited to 0xFFFFFFFF bytes.
        if (total > 0xFFFFFFFFull)
            throw Error("A value is too large for a PST file (over 4 GB)");
        ByteWriter w;
        w.u8(1);
        w.u8(level);
        w.u16(uint16_t(count));
        w.u32(uint32_t(total));
        for (size_t i = 0; i < count; ++i)
            w.u64(ids[i]);
        return m_db.writeBlock(w.bytes(), true);
    };
    uint64_t total = 0;
    std::vector<uint64_t> xblocks;
    for (Group& g : m_groups) {
        uint64_t groupTotal = 0;
        // Every group's sizes are summed, changed or not, because the XXBLOCK needs the total of
        // all of them.
        for (size_t i = g.first; i < g.first + g.count; ++i)
            groupTotal += blockSize(i);
        total += groupTotal;
        // A group keeps its XBLOCK unless it changed or has none; the new one is written before
        // the old is released.
        if (g.dirty || g.xblock == 0) {
            const uint64_t x = writeX(1, groupTotal, &m_bids[g.first], g.count);
            m_db.releaseShallow(g.xblock);
            g.xblock = x;
            g.dirty = false;
        }
        xblocks.push_back(g.xblock);
    }
    const uint64_t oldTop = m_top;
    // Any change rewrites the XXBLOCK when there are several groups. With one group m_top becomes
    // 0 and that group's XBLOCK is the top. The old XXBLOCK is released only after the new one is
    // written.
    m_top = m_groups.size() > 1 ? writeX(2, total, xblocks.data(), xblocks.size()) : 0;
    m_db.releaseShallow(oldTop);
    return top();
}

} // namespace pst
