#pragma once

#include "platform/pst/bytes.h"
#include "platform/pst/ndb/data_tree.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The heap-on-node of the file: a node's data blocks divided into numbered
// items (hid = block index << 16 | item index << 5).
namespace pst {

class NodeDatabase;

constexpr size_t kMaxHeapItem = 3580;

enum HeapClient : uint8_t {
    HeapTableContext = 0x7C,
    HeapBTree = 0xB5,
    HeapPropertyContext = 0xBC,
};

constexpr uint32_t makeHid(uint32_t block, uint32_t index) { return (block << 16) | (index << 5); }
constexpr bool isHid(uint32_t hnid) { return (hnid & 0x1F) == 0; }

// One block of a heap: its header fields and its items in order (a freed
// item is empty; its number stays taken).
struct HeapBlock {
    uint32_t index = 0;
    uint8_t clientSig = 0;  // block 0 only
    uint32_t userRoot = 0;  // block 0 only
    Bytes fillLevels;       // block 0 (4 bytes) and bitmap blocks (64 bytes)
    std::vector<Bytes> items;
    size_t itemBytes = 0;
    uint16_t freed = 0;

    static HeapBlock fresh(uint32_t index);
    static HeapBlock parse(uint32_t index, const Bytes& data, const std::string& path);
    bool fits(size_t growth, size_t newItems) const;
    Bytes serialize() const;
    // Marks block i (covered by this block's fill levels) as full.
    bool markFull(uint32_t i);
};

// A heap read and changed in place: blocks are read when an item in them is
// first needed, changed blocks are written to new places by flush(), and
// blocks nobody changed stay where they are.
class Heap {
public:
    // The heap of existing node data.
    Heap(NodeDatabase& db, uint64_t bidData);
    // A new, empty heap.
    Heap(NodeDatabase& db, uint8_t clientSig);

    // The file the heap lies in, for error messages.
    const std::string& path() const;
    uint8_t clientSig();
    uint32_t userRoot();
    void setUserRoot(uint32_t hid);

    // The item's bytes (empty for hid 0); valid until the heap changes.
    std::pair<const uint8_t*, size_t> item(uint32_t hid);
    Bytes itemBytes(uint32_t hid);
    uint32_t allocate(const Bytes& item);
    // Gives an item new contents; its hid changes when its block has no room.
    uint32_t replace(uint32_t hid, const Bytes& item);
    void free(uint32_t hid);

    // Writes the changed blocks; returns the node's new data tree. A heap of
    // thousands of changed blocks asks stopRequested, when given, before each
    // block and throws Stopped when it says yes (the transaction that the
    // writes belong to is then undone).
    uint64_t flush(const std::function<bool()>& stopRequested = {});

private:
    HeapBlock& block(uint32_t index);
    void changed(HeapBlock& b);

    NodeDatabase& m_db;
    DataTree m_tree;
    std::map<uint32_t, HeapBlock> m_blocks;
    std::map<uint32_t, bool> m_dirty; // block index -> new (not yet in the tree)
};

} // namespace pst
