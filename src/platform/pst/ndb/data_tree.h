#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pst {

class NodeDatabase;

// The data of a node as a list of external blocks under one XBLOCK or an
// XXBLOCK over XBLOCKs (or a single block without a tree), edited in place:
// write() rewrites only the XBLOCKs over changed blocks and the block above
// them, so changing the end of a long list costs the same as of a short one.
class DataTree {
public:
    DataTree(NodeDatabase& db, uint64_t topBid);

    size_t size() const { return m_bids.size(); }
    uint64_t bid(size_t i) const { return m_bids[i]; }
    uint32_t blockSize(size_t i);
    // Puts a new block in place i; the one it replaces is released.
    void set(size_t i, uint64_t bid, uint32_t size);
    void append(uint64_t bid, uint32_t size);
    // Writes the changed tree blocks; returns the top block id (0 when empty).
    uint64_t write();

private:
    struct Group {
        size_t first = 0;
        size_t count = 0;
        uint64_t xblock = 0; // 0 when it has none yet
        bool dirty = true;
    };
    Group& groupOf(size_t i);

    NodeDatabase& m_db;
    std::vector<uint64_t> m_bids;
    std::vector<uint32_t> m_sizes; // 0: not looked up yet
    std::vector<Group> m_groups;
    uint64_t m_top = 0;           // the XXBLOCK, when the tree has one
    bool m_dirty = false;
};

} // namespace pst
