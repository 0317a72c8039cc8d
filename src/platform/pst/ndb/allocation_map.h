#pragma once

#include "platform/pst/bytes.h"
#include "platform/pst/ndb/format.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pst {

class FileIo;

// Space the B-trees reference, in 64-byte units from the first allocation
// region to the end of the file, for checking and rebuilding the maps.
class UsedSpace {
public:
    explicit UsedSpace(uint64_t fileEof);
    // False when the extent is not inside the mapped part of the file.
    bool mark(uint64_t ib, uint64_t size);
    uint64_t fileEof() const { return m_fileEof; }
    uint64_t regions() const { return m_bits.size() / 496; }
    // The 496 map bytes of region n as the B-trees see it.
    const uint8_t* regionBits(uint64_t n) const { return m_bits.data() + n * 496; }

private:
    uint64_t m_fileEof;
    std::vector<uint8_t> m_bits;
};

// The allocation maps (AMap pages, one per 253,952-byte region, a bit per 64
// bytes) and the free space this writer hands out.
//
// Space given up in a transaction stays in use until the header that stops
// referencing it has been written. Space that a header on the disk may still
// reference (one written at a flush) stays in use until the next flush has
// made a newer header lasting; space taken since the last flush is free again
// as soon as a commit stops referencing it.
class AllocationMap {
public:
    explicit AllocationMap(FileIo& file);

    uint64_t fileEof() const { return m_fileEof; }
    uint64_t lastMap() const { return m_amapLast; }
    uint64_t freeBytes() const { return m_amapFree; }

    // A new file: the first region after the header area.
    void startNew();
    // An existing file whose maps are trusted: the free space of every region
    // becomes available.
    void openExisting(uint64_t fileEof, uint64_t amapLast, uint64_t amapFree);

    // Why the maps of the file cannot be trusted ("" when they can): a map
    // page that is damaged, or space a B-tree references that its map calls free.
    static std::string check(FileIo& file, const UsedSpace& used);
    // Writes every map page anew from what the B-trees reference; returns the
    // free bytes.
    static uint64_t rebuild(FileIo& file, const UsedSpace& used);

    uint64_t allocate(uint64_t size, uint64_t alignment);
    // Gives up space; it is reused once no header that may be adopted
    // references it. sinceFlush: it was taken after the last flush, so no
    // header on the disk references it.
    void release(uint64_t ib, uint64_t size, bool sinceFlush);
    // Adds empty regions up to size and allocates only beyond them from then on.
    void extendTo(uint64_t size);

    // Writes the changed map pages in place.
    void writeChanged();
    // The header of the transaction has been written: what the transaction
    // gave up is free now, except what a flushed header references when
    // waitForFlush (it is free after the next flush).
    void committed(bool waitForFlush);
    // A header written after everything it references reached the disk has
    // reached it too: nothing older can be adopted any more.
    void flushed();
    // Forgets the transaction: space it took is free again and regions it
    // added are gone.
    void rollback(uint64_t committedFree);

private:
    struct MapPage {
        std::array<uint8_t, 496> bits{};
        bool dirty = false;
    };
    using Extents = std::vector<std::pair<uint64_t, uint64_t>>;

    MapPage& map(uint64_t region);
    void setBits(uint64_t ib, uint64_t size, bool used);
    void addRegion();
    void addFree(uint64_t ib, uint64_t size);
    void removeFree(uint64_t ib, uint64_t size);
    void makeFree(const Extents& extents);

    FileIo& m_file;
    uint64_t m_fileEof = 0;
    uint64_t m_amapLast = 0;
    uint64_t m_amapFree = 0;
    uint64_t m_committedEof = 0;                        // the end of the file at the last commit
    std::map<uint64_t, MapPage> m_maps;
    std::map<uint64_t, Bytes> m_txnMapPages;            // map pages created in this transaction
    std::map<uint64_t, uint64_t> m_free;                // reusable space: offset -> size
    std::set<std::pair<uint64_t, uint64_t>> m_freeBySize; // the same extents: (size, offset)
    uint64_t m_cursor = 0;                              // the free run being filled
    uint64_t m_cursorEnd = 0;
    std::map<uint64_t, uint64_t> m_txnAllocated;        // space taken in this transaction
    Extents m_released;         // given up in this transaction, taken since the last flush
    Extents m_releasedFlushed;  // given up in this transaction, referenced by a flushed header
    Extents m_awaitingFlush;    // given up by commits since the last flush, referenced by a flushed header
};

// Writes a map page (AMap, PMap, FMap, FPMap) with its trailer.
void writeMapPage(FileIo& file, uint64_t ib, uint8_t type, const uint8_t* body);
void writeRegionMaps(FileIo& file, uint64_t region, const uint8_t* amapBits);

} // namespace pst
