#pragma once

#include <cstdint>
#include <vector>

namespace pst {

// For each allocation region, a bound on its longest run of free 64-byte
// units (no run is longer), and the first region from a given one whose bound
// reaches a given length: a tree of maxima, so the search costs the same in a
// file of ten regions or of ten thousand.
class LongestRuns {
public:
    uint64_t regions() const { return m_regions; }
    // A region after the last.
    void append(uint16_t longest);
    // Forgets the regions from this one on.
    void truncate(uint64_t regions);
    void set(uint64_t region, uint16_t longest);
    uint16_t get(uint64_t region) const { return m_tree[m_leaves + region]; }
    // The first region from `from` on whose bound is at least `units`;
    // regions() when there is none.
    uint64_t firstFrom(uint64_t from, uint16_t units) const;

private:
    void grow();

    uint64_t m_regions = 0;
    uint64_t m_leaves = 1;             // leaves of the tree (a power of two)
    std::vector<uint16_t> m_tree{0, 0}; // node i holds the largest bound below it; leaves from m_leaves
};

} // namespace pst
