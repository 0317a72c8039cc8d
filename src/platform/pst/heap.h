#pragma once

#include "platform/pst/bytes.h"

#include <cstdint>
#include <utility>
#include <vector>

// The heap-on-node of the file (a node's data blocks divided into numbered
// items) and the B-tree-on-heap stored in such items.
namespace pst {

constexpr size_t kMaxHeapItem = 3580;

enum HeapClient : uint8_t {
    HeapTableContext = 0x7C,
    HeapBTree = 0xB5,
    HeapPropertyContext = 0xBC,
};

constexpr uint32_t makeHid(uint32_t block, uint32_t index) { return (block << 16) | (index << 5); }
constexpr bool isHid(uint32_t hnid) { return (hnid & 0x1F) == 0; }

class HeapReader {
public:
    explicit HeapReader(std::vector<Bytes> blocks);
    uint8_t clientSig() const { return m_clientSig; }
    uint32_t userRoot() const { return m_userRoot; }
    // The item's bytes; an empty span for hid 0.
    std::pair<const uint8_t*, size_t> item(uint32_t hid) const;
    Bytes itemBytes(uint32_t hid) const;

private:
    std::vector<Bytes> m_blocks;
    uint8_t m_clientSig = 0;
    uint32_t m_userRoot = 0;
};

// One heap block being filled with items.
class HeapBlockBuilder {
public:
    explicit HeapBlockBuilder(uint32_t index) : m_index(index) {}
    uint32_t index() const { return m_index; }
    bool fits(size_t size) const;
    uint32_t add(const Bytes& item);
    uint32_t add(const uint8_t* data, size_t size);
    bool empty() const { return m_offsets.empty(); }
    // For block 0, clientSig and userRoot fill the heap header.
    Bytes serialize(uint8_t clientSig = 0, uint32_t userRoot = 0) const;

private:
    size_t headerSize() const;
    uint32_t m_index;
    Bytes m_data;
    std::vector<uint16_t> m_offsets;
};

// Builds a whole heap in one go.
class HeapBuilder {
public:
    HeapBuilder();
    uint32_t add(const Bytes& item);
    std::vector<Bytes> finish(uint8_t clientSig, uint32_t userRoot) const;

private:
    std::vector<HeapBlockBuilder> m_blocks;
};

// B-tree-on-heap.
struct BthRecord {
    Bytes key;
    Bytes data;
};

std::vector<BthRecord> readBth(const HeapReader& heap, uint32_t hidHeader);
// Records must be sorted by key; returns the hid of the BTH header.
uint32_t buildBth(HeapBuilder& heap, uint8_t cbKey, uint8_t cbEnt, const std::vector<BthRecord>& records);

} // namespace pst
