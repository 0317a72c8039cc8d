#pragma once

#include "platform/pst/bytes.h"
#include "platform/pst/ndb/format.h"
#include "platform/pst/ndb/longest_runs.h"

#include <array>
#include <cstdint>
#include <map>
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
    // The first 64-byte unit from ib on that is marked (nextMarked) or not
    // (nextUnmarked); fileEof when there is none before it.
    uint64_t nextMarked(uint64_t ib) const { return nextUnit(ib, true); }
    uint64_t nextUnmarked(uint64_t ib) const { return nextUnit(ib, false); }
    // The bytes up to the end of the file that are not marked.
    uint64_t unmarkedBytes() const;
    // The 496 map bytes of region n as the B-trees see it.
    const uint8_t* regionBits(uint64_t n) const { return m_bits.data() + n * 496; }

private:
    uint64_t nextUnit(uint64_t ib, bool marked) const;

    uint64_t m_fileEof;
    std::vector<uint8_t> m_bits;
};

// The allocation maps (AMap pages, one per 253,952-byte region, a bit per 64
// bytes) and the free space this writer hands out.
//
// The maps themselves say what is free: space is handed out from the map
// pages, held in memory for the regions in use, and a bound on the longest
// free run of every region says which regions are worth a look. The search goes on from where the last allocation ended,
// through the following regions and around to the first, so consecutive
// blocks sit next to each other and space freed in any region is filled
// before the file grows; what it costs does not grow with the file.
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
    uint64_t lastMap() const { return m_fileEof - kAMapCoverage; }
    uint64_t freeBytes() const { return m_freeBytes; }

    // A new file: the first region after the header area.
    void startNew();
    // An existing file whose maps are trusted.
    void openExisting(uint64_t fileEof);

    // Why the maps of the file cannot be trusted ("" when they can): a map
    // page that is damaged, or space a B-tree references that its map calls free.
    static std::string check(FileIo& file, const UsedSpace& used);
    // Writes every map page anew from what the B-trees reference.
    static void rebuild(FileIo& file, const UsedSpace& used);

    // size and alignment are multiples of 64 bytes.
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
    void rollback();

private:
    struct MapPage {
        std::array<uint8_t, 496> bits{};
        bool dirty = false;
    };
    using Extents = std::vector<std::pair<uint64_t, uint64_t>>;

    MapPage& map(uint64_t region);
    void setBits(uint64_t ib, uint64_t size, bool used);
    void addRegion();
    // Where in region n the first run of `units` free units starting on a
    // multiple of `align` units begins; -1 when there is none.
    int64_t findRun(uint64_t n, uint64_t units, uint64_t align);
    // The free run of region n around unit `bit` (free), in units.
    uint64_t runAround(const MapPage& page, uint64_t bit) const;
    void makeFree(const Extents& extents);

    FileIo& m_file;
    uint64_t m_fileEof = 0;
    uint64_t m_committedEof = 0; // the end of the file at the last commit
    uint64_t m_freeBytes = 0;
    uint64_t m_cursor = 0;       // where the search for free space starts
    uint64_t m_firstRegion = 0;  // regions below it are not allocated from
    std::map<uint64_t, MapPage> m_maps;    // map pages in memory, by region
    LongestRuns m_longest;                 // no free run of a region is longer
    Extents m_txnAllocated;     // taken in this transaction
    Extents m_released;         // given up in this transaction, taken since the last flush
    Extents m_releasedFlushed;  // given up in this transaction, referenced by a flushed header
    Extents m_awaitingFlush;    // given up by commits since the last flush, referenced by a flushed header
};

// Writes a map page (AMap, PMap, FMap, FPMap) with its trailer.
void writeMapPage(FileIo& file, uint64_t ib, uint8_t type, const uint8_t* body);
void writeRegionMaps(FileIo& file, uint64_t region, const uint8_t* amapBits);

} // namespace pst
