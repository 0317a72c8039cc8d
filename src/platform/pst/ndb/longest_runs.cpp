/*
 * Holds each region's bound as a leaf of a binary tree of maxima; append, set and truncate rewrite
 * a leaf and all its ancestors, so firstFrom can skip whole subtrees whose maximum is too small.
 * Leaves past regions() hold 0.
 */
#include "platform/pst/ndb/longest_runs.h"

#include <algorithm>

namespace pst {

void LongestRuns::append(uint16_t longest)
{
    if (m_regions == m_leaves)
        grow();
    set(m_regions++, longest);
}

void LongestRuns::truncate(uint64_t regions)
{
    while (m_regions > regions)
        set(--m_regions, 0);
}

void LongestRuns::set(uint64_t region, uint16_t longest)
{
    uint64_t i = m_leaves + region;
    m_tree[i] = longest;
    for (i /= 2; i >= 1; i /= 2)
        m_tree[i] = std::max(m_tree[2 * i], m_tree[2 * i + 1]);
}

uint64_t LongestRuns::firstFrom(uint64_t from, uint16_t units) const
{
    if (from >= m_regions)
        return m_regions;
    uint64_t i = m_leaves + from;
    if (m_tree[i] < units) {
        // Up while the subtrees to the right hold nothing long enough ...
        for (;;) {
            // A right child's neighbours to the right lie beyond its parent, so climb while the
            // index is odd; reaching the root means nothing further right fits.
            while (i > 1 && i % 2 == 1)
                i /= 2;
            if (i <= 1)
                return m_regions;
            ++i;
            if (m_tree[i] >= units)
                break;
        }
        // ... then down to the leftmost leaf that does.
        while (i < m_leaves)
            i = m_tree[2 * i] >= units ? 2 * i : 2 * i + 1;
    }
    return std::min(i - m_leaves, m_regions);
}

void LongestRuns::grow()
{
    std::vector<uint16_t> tree(4 * m_leaves, 0);
    // Doubling from 2 leaves to 4: old leaves 2..3 move to 4..5, leaves 6..7 stay 0, and nodes 3
    // down to 1 are recomputed.
    std::copy(m_tree.begin() + long(m_leaves), m_tree.begin() + long(2 * m_leaves), tree.begin() + long(2 * m_leaves));
    m_leaves *= 2;
    m_tree = std::move(tree);
    for (uint64_t i = m_leaves - 1; i >= 1; --i)
        m_tree[i] = std::max(m_tree[2 * i], m_tree[2 * i + 1]);
}

} // namespace pst
