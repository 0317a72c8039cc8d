#include "platform/pst/ndb/allocation_map.h"

#include "platform/pst/ndb/crc.h"
#include "platform/pst/ndb/file_io.h"
#include "platform/pst/pst_error.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace pst {

namespace {

constexpr uint64_t kUnitsPerRegion = 496 * 8;

uint64_t regionOf(uint64_t ib) { return (ib - kFirstAMapOffset) / kAMapCoverage; }

bool bitSet(const uint8_t* bits, uint64_t bit) { return bits[bit / 8] & (0x80 >> (bit % 8)); }

} // namespace

void writeMapPage(FileIo& file, uint64_t ib, uint8_t type, const uint8_t* body)
{
    uint8_t page[kPageSize] = {};
    std::memcpy(page, body, 496);
    page[496] = type;
    page[497] = type;
    put16(page + 498, 0);
    put32(page + 500, crc32(page, 496));
    put64(page + 504, ib);
    file.write(ib, page, kPageSize);
}

// The map pages at the start of region n: its AMap, then the PMap (all set),
// FMap and FPMap (zero; both deprecated) where the layout puts them.
void writeRegionMaps(FileIo& file, uint64_t n, const uint8_t* amapBits)
{
    const uint64_t start = regionStart(n);
    writeMapPage(file, start, PageAMap, amapBits);
    uint64_t ib = start + kPageSize;
    const Bytes full(496, 0xFF), empty(496, 0);
    if (n % 8 == 0) {
        writeMapPage(file, ib, PagePMap, full.data());
        ib += kPageSize;
    }
    if (n >= 128 && (n - 128) % 496 == 0) {
        writeMapPage(file, ib, PageFMap, empty.data());
        ib += kPageSize;
    }
    if (n >= 8192 && (n - 8192) % 3968 == 0)
        writeMapPage(file, ib, PageFPMap, empty.data());
}

// ---------------------------------------------------------------- UsedSpace

UsedSpace::UsedSpace(uint64_t fileEof)
    : m_fileEof(fileEof)
    , m_bits(size_t((fileEof - kFirstAMapOffset + kAMapCoverage - 1) / kAMapCoverage * 496), 0)
{
    // The map pages at the start of each region, and what lies past the end.
    for (uint64_t n = 0; n < regions(); ++n)
        mark(regionStart(n), mapPagesInRegion(n) * kPageSize);
    for (uint64_t unit = (fileEof - kFirstAMapOffset) / 64; unit < m_bits.size() * 8; ++unit)
        m_bits[unit / 8] |= uint8_t(0x80 >> (unit % 8));
}

bool UsedSpace::mark(uint64_t ib, uint64_t size)
{
    if (ib < kFirstAMapOffset || ib % 64 != 0 || size == 0 || ib + size > m_fileEof || ib + size < ib)
        return false;
    for (uint64_t unit = (ib - kFirstAMapOffset) / 64, end = unit + alignUp(size, 64) / 64; unit < end; ++unit)
        m_bits[unit / 8] |= uint8_t(0x80 >> (unit % 8));
    return true;
}

// ----------------------------------------------------------- checking, rebuilding

std::string AllocationMap::check(FileIo& file, const UsedSpace& used)
{
    for (uint64_t n = 0; n < used.regions(); ++n) {
        const uint64_t start = regionStart(n);
        for (uint64_t p = 0; p < mapPagesInRegion(n); ++p) {
            uint8_t page[kPageSize];
            file.read(start + p * kPageSize, page, kPageSize);
            const bool typeOk = p == 0 ? page[496] == PageAMap : (page[496] >= PageFMap && page[496] <= PageFPMap);
            if (!typeOk || page[497] != page[496] || crc32(page, 496) != get32(page + 500)
                || get64(page + 504) != start + p * kPageSize)
                return "the allocation map page at offset " + std::to_string(start + p * kPageSize) + " is damaged";
            if (p > 0)
                continue;
            const uint8_t* inUse = used.regionBits(n);
            for (size_t i = 0; i < 496; ++i) {
                if (inUse[i] & ~page[i])
                    return "the allocation map calls space at offset " + std::to_string(start + i * 512)
                           + " free that the file uses";
            }
        }
    }
    return {};
}

uint64_t AllocationMap::rebuild(FileIo& file, const UsedSpace& used)
{
    uint64_t free = 0;
    for (uint64_t n = 0; n < used.regions(); ++n) {
        const uint8_t* bits = used.regionBits(n);
        for (size_t i = 0; i < 496; ++i)
            free += uint64_t(8 - std::popcount(bits[i])) * 64;
        writeRegionMaps(file, n, bits);
    }
    return free;
}

// ------------------------------------------------------------------- state

AllocationMap::AllocationMap(FileIo& file)
    : m_file(file)
{
}

void AllocationMap::startNew()
{
    m_file.resize(kFirstAMapOffset);
    m_fileEof = kFirstAMapOffset;
    addRegion();
    m_committedEof = m_fileEof;
}

void AllocationMap::openExisting(uint64_t fileEof, uint64_t amapLast, uint64_t amapFree)
{
    m_fileEof = fileEof;
    m_committedEof = fileEof;
    m_amapLast = amapLast;
    m_amapFree = amapFree;
    // Every region's free runs; the map pages themselves are read again when
    // space in their region changes hands.
    for (uint64_t start = kFirstAMapOffset; start < fileEof; start += kAMapCoverage) {
        uint8_t page[kPageSize];
        m_file.read(start, page, kPageSize);
        uint64_t runStart = 0;
        bool inRun = false;
        for (uint64_t bit = 0; bit <= kUnitsPerRegion; ++bit) {
            const uint64_t off = start + bit * 64;
            const bool used = bit == kUnitsPerRegion || bitSet(page, bit);
            if (!used && !inRun) {
                runStart = off;
                inRun = true;
            } else if (used && inRun) {
                addFree(runStart, off - runStart);
                inRun = false;
            }
        }
    }
}

AllocationMap::MapPage& AllocationMap::map(uint64_t region)
{
    auto it = m_maps.find(region);
    if (it != m_maps.end())
        return it->second;
    MapPage page;
    const uint64_t ib = regionStart(region);
    auto created = m_txnMapPages.find(ib);
    if (created != m_txnMapPages.end()) {
        std::memcpy(page.bits.data(), created->second.data(), 496);
    } else {
        uint8_t raw[kPageSize];
        m_file.read(ib, raw, kPageSize);
        if (raw[496] != PageAMap || crc32(raw, 496) != get32(raw + 500))
            throw Error("\"" + m_file.path() + "\" has a damaged allocation map at offset " + std::to_string(ib));
        std::memcpy(page.bits.data(), raw, 496);
    }
    return m_maps.emplace(region, page).first->second;
}

void AllocationMap::setBits(uint64_t ib, uint64_t size, bool used)
{
    uint64_t off = ib;
    const uint64_t end = ib + size;
    while (off < end) {
        const uint64_t region = regionOf(off);
        const uint64_t regionEnd = std::min(end, regionStart(region) + kAMapCoverage);
        MapPage& page = map(region);
        page.dirty = true;
        uint64_t bit = (off - regionStart(region)) / 64;
        const uint64_t lastBit = (regionEnd - regionStart(region) + 63) / 64;
        for (; bit < lastBit && bit % 8 != 0; ++bit)
            page.bits[bit / 8] = used ? uint8_t(page.bits[bit / 8] | (0x80 >> (bit % 8)))
                                      : uint8_t(page.bits[bit / 8] & ~(0x80 >> (bit % 8)));
        const uint64_t wholeBytes = (lastBit - bit) / 8;
        std::memset(page.bits.data() + bit / 8, used ? 0xFF : 0x00, wholeBytes);
        for (bit += wholeBytes * 8; bit < lastBit; ++bit)
            page.bits[bit / 8] = used ? uint8_t(page.bits[bit / 8] | (0x80 >> (bit % 8)))
                                      : uint8_t(page.bits[bit / 8] & ~(0x80 >> (bit % 8)));
        off = regionEnd;
    }
}

void AllocationMap::addRegion()
{
    const uint64_t n = regionOf(m_fileEof);
    const uint64_t start = regionStart(n);
    const uint64_t maps = mapPagesInRegion(n);
    Bytes amapBits(496, 0);
    for (uint64_t i = 0; i < maps * 8; ++i)
        amapBits[i / 8] |= uint8_t(0x80 >> (i % 8));
    m_file.resize(start + kAMapCoverage);
    writeRegionMaps(m_file, n, amapBits.data());
    m_txnMapPages[start] = amapBits;
    const uint64_t ib = start + maps * kPageSize;
    addFree(ib, start + kAMapCoverage - ib);
    m_amapLast = start;
    m_fileEof = start + kAMapCoverage;
    m_amapFree += start + kAMapCoverage - ib;
}

void AllocationMap::addFree(uint64_t ib, uint64_t size)
{
    // Join with free neighbours so runs stay long.
    auto next = m_free.lower_bound(ib);
    if (next != m_free.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == ib) {
            const uint64_t prevIb = prev->first, prevSize = prev->second;
            removeFree(prevIb, prevSize);
            ib = prevIb;
            size += prevSize;
        }
    }
    next = m_free.find(ib + size);
    if (next != m_free.end()) {
        const uint64_t nextSize = next->second;
        removeFree(ib + size, nextSize);
        size += nextSize;
    }
    if (m_cursor < m_cursorEnd && m_cursorEnd == ib) {
        m_cursorEnd += size; // extends the run being filled
        return;
    }
    m_free[ib] = size;
    m_freeBySize.emplace(size, ib);
}

void AllocationMap::removeFree(uint64_t ib, uint64_t size)
{
    m_free.erase(ib);
    m_freeBySize.erase({size, ib});
}

uint64_t AllocationMap::allocate(uint64_t size, uint64_t alignment)
{
    // Space is handed out sequentially from one run, so consecutive blocks and
    // pages land next to each other and reach the disk in few writes; when the
    // run is used up the smallest free extent of a useful length (or, failing
    // that, the smallest that fits) becomes the next run, so space given up by
    // earlier commits is filled before the file grows.
    for (;;) {
        const uint64_t start = alignUp(m_cursor, alignment);
        if (m_cursor < m_cursorEnd && start + size <= m_cursorEnd) {
            if (start > m_cursor) {
                const uint64_t gapIb = m_cursor, gapSize = start - m_cursor;
                m_cursor = start;
                addFree(gapIb, gapSize);
            }
            m_cursor = start + size;
            setBits(start, size, true);
            m_txnAllocated[start] = size;
            m_amapFree -= std::min(m_amapFree, size);
            return start;
        }
        if (m_cursor < m_cursorEnd) {
            const uint64_t restIb = m_cursor, restSize = m_cursorEnd - m_cursor;
            m_cursor = m_cursorEnd = 0;
            addFree(restIb, restSize);
        }
        // Extents start on 64-byte boundaries, so one of this size always has
        // room for the request after aligning its start.
        constexpr uint64_t kUsefulRun = 32 * 1024;
        const uint64_t needed = size + alignment - 64;
        auto fit = m_freeBySize.lower_bound({std::max(needed, kUsefulRun), 0});
        if (fit == m_freeBySize.end())
            fit = m_freeBySize.lower_bound({needed, 0});
        if (fit == m_freeBySize.end()) {
            addRegion();
            continue;
        }
        const uint64_t ib = fit->second, extent = fit->first;
        removeFree(ib, extent);
        m_cursor = ib;
        m_cursorEnd = ib + extent;
    }
}

void AllocationMap::release(uint64_t ib, uint64_t size, bool sinceFlush)
{
    auto it = m_txnAllocated.find(ib);
    if (it != m_txnAllocated.end()) {
        // Never referenced by a committed header: reusable at once.
        m_txnAllocated.erase(it);
        makeFree({{ib, size}});
        return;
    }
    (sinceFlush ? m_released : m_releasedFlushed).emplace_back(ib, size);
}

void AllocationMap::makeFree(const Extents& extents)
{
    for (auto& [ib, size] : extents) {
        setBits(ib, size, false);
        addFree(ib, size);
        m_amapFree += size;
    }
}

void AllocationMap::extendTo(uint64_t size)
{
    while (m_fileEof < size)
        addRegion();
    if (m_cursor < m_amapLast)
        m_cursor = m_cursorEnd = 0;
    while (!m_free.empty() && m_free.begin()->first < m_amapLast) {
        const uint64_t ib = m_free.begin()->first, extent = m_free.begin()->second;
        removeFree(ib, extent);
        m_amapFree -= std::min(m_amapFree, extent);
    }
}

void AllocationMap::writeChanged()
{
    for (auto& [region, page] : m_maps) {
        if (!page.dirty)
            continue;
        writeMapPage(m_file, regionStart(region), PageAMap, page.bits.data());
        page.dirty = false;
    }
}

void AllocationMap::committed(bool waitForFlush)
{
    makeFree(m_released);
    if (waitForFlush)
        m_awaitingFlush.insert(m_awaitingFlush.end(), m_releasedFlushed.begin(), m_releasedFlushed.end());
    else
        makeFree(m_releasedFlushed);
    m_released.clear();
    m_releasedFlushed.clear();
    m_txnAllocated.clear();
    m_txnMapPages.clear();
    m_committedEof = m_fileEof;
    if (m_maps.size() > 64) {
        for (auto it = m_maps.begin(); it != m_maps.end();)
            it = it->second.dirty ? std::next(it) : m_maps.erase(it);
    }
}

void AllocationMap::flushed()
{
    makeFree(m_awaitingFlush);
    m_awaitingFlush.clear();
}

void AllocationMap::rollback(uint64_t committedFree)
{
    for (auto& [ib, size] : m_txnAllocated) {
        if (ib >= m_committedEof)
            continue;
        setBits(ib, size, false);
        addFree(ib, size);
    }
    m_txnAllocated.clear();
    m_released.clear();
    m_releasedFlushed.clear();
    m_txnMapPages.clear();
    // Regions the transaction added are forgotten: their map pages may never
    // have reached the file (a full disk), and no committed header reaches them.
    if (m_fileEof > m_committedEof) {
        while (!m_free.empty() && std::prev(m_free.end())->first >= m_committedEof) {
            const auto last = std::prev(m_free.end());
            removeFree(last->first, last->second);
        }
        if (m_cursorEnd > m_committedEof)
            m_cursor = m_cursorEnd = 0;
        m_maps.erase(m_maps.lower_bound(regionOf(m_committedEof)), m_maps.end());
        m_fileEof = m_committedEof;
        m_amapLast = m_fileEof - kAMapCoverage;
    }
    m_amapFree = committedFree;
}

} // namespace pst
