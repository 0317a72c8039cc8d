#pragma once

#include "platform/pst/bytes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The B-tree-on-heap: records sorted by key in heap items, with index items
// above them when one item is not enough.
namespace pst {

class Heap;

struct BthRecord {
    Bytes key;
    Bytes data;
};

class Bth {
public:
    // The BTH whose header item is hidHeader; its header is checked.
    Bth(Heap& heap, uint32_t hidHeader);
    // Writes an empty BTH; returns the hid of its header.
    static uint32_t create(Heap& heap, uint8_t keySize, uint8_t dataSize);
    // Writes a BTH over records sorted by key; returns the hid of its header.
    static uint32_t build(Heap& heap, uint8_t keySize, uint8_t dataSize, const std::vector<BthRecord>& records);

    uint8_t keySize() const { return m_keySize; }
    uint8_t dataSize() const { return m_dataSize; }

    // Every record in key order. Each item is visited once at most and the
    // depth is bounded, so crafted index items cannot make it loop.
    void forEach(const std::function<void(const uint8_t* key, const uint8_t* data)>& visit);
    std::optional<Bytes> find(uint64_t key);
    // Adds a record, or gives a present key new data. Keys of up to 8 bytes.
    void put(uint64_t key, const uint8_t* data);

private:
    struct Split;
    Split putRec(uint32_t hid, int level, uint64_t key, const uint8_t* data);
    uint64_t keyAt(const uint8_t* p) const;
    void writeHeader();

    Heap& m_heap;
    uint32_t m_hidHeader;
    uint8_t m_keySize = 0;
    uint8_t m_dataSize = 0;
    uint8_t m_levels = 0;
    uint32_t m_root = 0;
};

} // namespace pst
