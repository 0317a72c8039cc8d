#include "platform/pst/ndb/allocation_map.h"

#include "platform/pst/ndb/crc.h"
#include "platform/pst/ndb/file_io.h"
#include "platform/pst/pst_error.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>

namespace pst {

namespace {

constexpr uint64_t kUnitsPerRegion = 496 * 8;

uint64_t regionOf(uint64_t ib) { return (ib - kFirstAMapOffset) / kAMapCoverage; }

// Eight bytes of a map as one word, its first unit the highest bit.
uint64_t mapWord(const uint8_t* bytes)
{
    uint64_t w = 0;
    for (int i = 0; i < 8; ++i)
        w = w << 8 | bytes[i];
    return w;
}

// The units a map of whole words leaves unmarked.
uint64_t unmarkedUnits(const uint8_t* bits, size_t bytes)
{
    uint64_t marked = 0;
    for (size_t i = 0; i < bytes; i += 8)
        marked += uint64_t(std::popcount(mapWord(bits + i)));
    return bytes * 8 - marked;
}

// The free units of a region's map (62 words).
uint64_t freeUnits(const uint8_t* bits) { return unmarkedUnits(bits, 496); }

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
    uint64_t unit = (ib - kFirstAMapOffset) / 64;
    const uint64_t end = unit + alignUp(size, 64) / 64;
    for (; unit < end && unit % 8 != 0; ++unit)
        m_bits[unit / 8] |= uint8_t(0x80 >> (unit % 8));
    const uint64_t wholeBytes = (end - unit) / 8;
    std::memset(m_bits.data() + unit / 8, 0xFF, wholeBytes);
    for (unit += wholeBytes * 8; unit < end; ++unit)
        m_bits[unit / 8] |= uint8_t(0x80 >> (unit % 8));
    return true;
}

uint64_t UsedSpace::nextUnit(uint64_t ib, bool marked) const
{
    // A word at a time; the units past the end of the file are marked.
    const uint64_t units = (m_fileEof - kFirstAMapOffset) / 64;
    for (uint64_t unit = (std::max(ib, kFirstAMapOffset) - kFirstAMapOffset) / 64; unit < units;
         unit = (unit / 64 + 1) * 64) {
        uint64_t word = mapWord(m_bits.data() + unit / 64 * 8);
        if (!marked)
            word = ~word;
        word &= ~uint64_t(0) >> (unit % 64); // the units from `unit` on
        if (word != 0) {
            const uint64_t found = unit / 64 * 64 + uint64_t(std::countl_zero(word));
            return found < units ? kFirstAMapOffset + found * 64 : m_fileEof;
        }
    }
    return m_fileEof;
}

uint64_t UsedSpace::unmarkedBytes() const
{
    // Every unit past the end of the file is marked.
    return unmarkedUnits(m_bits.data(), m_bits.size()) * 64;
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

void AllocationMap::rebuild(FileIo& file, const UsedSpace& used)
{
    for (uint64_t n = 0; n < used.regions(); ++n)
        writeRegionMaps(file, n, used.regionBits(n));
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
    m_cursor = kFirstAMapOffset;
}

void AllocationMap::openExisting(uint64_t fileEof)
{
    m_fileEof = fileEof;
    m_committedEof = fileEof;
    const uint64_t regions = (fileEof - kFirstAMapOffset) / kAMapCoverage;
    for (uint64_t n = 0; n < regions; ++n) {
        uint8_t page[kPageSize];
        m_file.read(regionStart(n), page, kPageSize);
        const uint64_t free = freeUnits(page);
        m_longest.append(uint16_t(free)); // a bound, made exact by the first search of the region
        m_freeBytes += free * 64;
    }
    m_cursor = kFirstAMapOffset; // space freed anywhere is filled before the file grows
}

AllocationMap::MapPage& AllocationMap::map(uint64_t region)
{
    auto it = m_maps.find(region);
    if (it != m_maps.end())
        return it->second;
    MapPage page;
    const uint64_t ib = regionStart(region);
    uint8_t raw[kPageSize];
    m_file.read(ib, raw, kPageSize);
    if (raw[496] != PageAMap || crc32(raw, 496) != get32(raw + 500))
        throw Error("\"" + m_file.path() + "\" has a damaged allocation map at offset " + std::to_string(ib));
    std::memcpy(page.bits.data(), raw, 496);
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
        const uint64_t firstBit = (off - regionStart(region)) / 64;
        const uint64_t lastBit = (regionEnd - regionStart(region) + 63) / 64;
        uint64_t bit = firstBit;
        for (; bit < lastBit && bit % 8 != 0; ++bit)
            page.bits[bit / 8] = used ? uint8_t(page.bits[bit / 8] | (0x80 >> (bit % 8)))
                                      : uint8_t(page.bits[bit / 8] & ~(0x80 >> (bit % 8)));
        const uint64_t wholeBytes = (lastBit - bit) / 8;
        std::memset(page.bits.data() + bit / 8, used ? 0xFF : 0x00, wholeBytes);
        for (bit += wholeBytes * 8; bit < lastBit; ++bit)
            page.bits[bit / 8] = used ? uint8_t(page.bits[bit / 8] | (0x80 >> (bit % 8)))
                                      : uint8_t(page.bits[bit / 8] & ~(0x80 >> (bit % 8)));
        const uint64_t bytes = (lastBit - firstBit) * 64;
        if (used) {
            m_freeBytes -= bytes;
        } else {
            m_freeBytes += bytes;
            // The freed run joins its free neighbours: the region's longest
            // run is at least as long now.
            const uint64_t run = runAround(page, firstBit);
            if (run > m_longest.get(region))
                m_longest.set(region, uint16_t(run));
        }
        off = regionEnd;
    }
}

uint64_t AllocationMap::runAround(const MapPage& page, uint64_t bit) const
{
    auto isFree = [&](uint64_t b) { return !(page.bits[b / 8] & (0x80 >> (b % 8))); };
    uint64_t from = bit, to = bit;
    while (from > 0) {
        if (from % 8 == 0 && from >= 8 && page.bits[from / 8 - 1] == 0)
            from -= 8;
        else if (isFree(from - 1))
            --from;
        else
            break;
    }
    while (to < kUnitsPerRegion) {
        if (to % 8 == 0 && to + 8 <= kUnitsPerRegion && page.bits[to / 8] == 0)
            to += 8;
        else if (isFree(to))
            ++to;
        else
            break;
    }
    return to - from;
}

void AllocationMap::addRegion()
{
    const uint64_t n = regionOf(m_fileEof);
    const uint64_t start = regionStart(n);
    const uint64_t maps = mapPagesInRegion(n);
    MapPage page;
    for (uint64_t i = 0; i < maps * 8; ++i)
        page.bits[i / 8] |= uint8_t(0x80 >> (i % 8));
    m_file.resize(start + kAMapCoverage);
    writeRegionMaps(m_file, n, page.bits.data());
    m_maps[n] = page;
    const uint64_t free = kAMapCoverage - maps * kPageSize;
    m_longest.append(uint16_t(free / 64));
    m_freeBytes += free;
    m_fileEof = start + kAMapCoverage;
}

namespace {

// The first unit from `from` on that is used (set) or free (!set); the end of
// the region when there is none. The map's first unit is its first byte's
// high bit, so 8 bytes read big-endian hold 64 units in order.
uint64_t nextUnit(const uint8_t* bits, uint64_t from, bool set)
{
    while (from < kUnitsPerRegion) {
        uint64_t w = 0;
        for (int i = 0; i < 8; ++i)
            w = (w << 8) | bits[from / 64 * 8 + uint64_t(i)];
        if (!set)
            w = ~w;
        w <<= from % 64;
        if (w != 0)
            return std::min<uint64_t>(from + uint64_t(std::countl_zero(w)), kUnitsPerRegion);
        from = (from / 64 + 1) * 64;
    }
    return kUnitsPerRegion;
}

} // namespace

int64_t AllocationMap::findRun(uint64_t n, uint64_t units, uint64_t align)
{
    // The first run that fits; the longest run the region keeps (with the
    // request taken from that run) becomes its bound.
    const uint8_t* bits = map(n).bits.data();
    int64_t found = -1;
    uint64_t longest = 0;
    for (uint64_t from = nextUnit(bits, 0, false); from < kUnitsPerRegion;) {
        const uint64_t to = nextUnit(bits, from, true);
        const uint64_t start = alignUp(from, align);
        if (found < 0 && start + units <= to) {
            found = int64_t(start);
            longest = std::max({longest, start - from, to - start - units});
        } else {
            longest = std::max(longest, to - from);
        }
        from = to < kUnitsPerRegion ? nextUnit(bits, to, false) : kUnitsPerRegion;
    }
    m_longest.set(n, uint16_t(longest));
    return found;
}

uint64_t AllocationMap::allocate(uint64_t size, uint64_t alignment)
{
    // The first region from the cursor's on that may have a run long enough,
    // then around from the first region; the file grows only when none has.
    // Within a region the first run that fits is taken.
    const uint64_t units = size / 64, align = alignment / 64;
    const uint64_t regions = m_longest.regions();
    const uint64_t cursorRegion = regionOf(m_cursor); // the end of the file: around to the first
    const uint64_t start = cursorRegion < regions ? std::max(cursorRegion, m_firstRegion) : m_firstRegion;
    uint64_t n = regions;
    int64_t found = -1;
    for (uint64_t from : {start, m_firstRegion}) {
        for (n = m_longest.firstFrom(from, uint16_t(units)); n < regions; n = m_longest.firstFrom(n + 1, uint16_t(units))) {
            if ((found = findRun(n, units, align)) >= 0)
                break;
        }
        if (found >= 0 || from == m_firstRegion)
            break;
    }
    if (found < 0) {
        addRegion();
        n = regions;
        found = findRun(n, units, align);
        if (found < 0)
            throw Error("internal error: " + std::to_string(size) + " bytes asked of an empty region");
    }
    const uint64_t ib = regionStart(n) + uint64_t(found) * 64;
    setBits(ib, size, true);
    m_txnAllocated.emplace_back(ib, size);
    m_cursor = ib + size;
    return ib;
}

void AllocationMap::release(uint64_t ib, uint64_t size, bool sinceFlush)
{
    // Taken in this transaction (the latest first): never referenced by a
    // committed header, so reusable at once.
    for (auto it = m_txnAllocated.rbegin(); it != m_txnAllocated.rend(); ++it) {
        if (it->first == ib) {
            *it = m_txnAllocated.back();
            m_txnAllocated.pop_back();
            setBits(ib, size, false);
            return;
        }
    }
    (sinceFlush ? m_released : m_releasedFlushed).emplace_back(ib, size);
}

void AllocationMap::makeFree(const Extents& extents)
{
    for (auto& [ib, size] : extents)
        setBits(ib, size, false);
}

void AllocationMap::extendTo(uint64_t size)
{
    while (m_fileEof < size)
        addRegion();
    m_firstRegion = m_longest.regions() - 1;
    m_cursor = regionStart(m_firstRegion);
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

void AllocationMap::rollback()
{
    // Regions the transaction added are forgotten: their map pages may never
    // have reached the file (a full disk), and no committed header reaches them.
    const uint64_t regions = (m_committedEof - kFirstAMapOffset) / kAMapCoverage;
    for (auto& [ib, size] : m_txnAllocated) {
        if (ib < m_committedEof)
            setBits(ib, size, false);
    }
    for (uint64_t n = regions; n < m_longest.regions(); ++n)
        m_freeBytes -= freeUnits(map(n).bits.data()) * 64;
    m_longest.truncate(regions);
    m_maps.erase(m_maps.lower_bound(regions), m_maps.end());
    m_fileEof = m_committedEof;
    m_firstRegion = std::min(m_firstRegion, regions - 1);
    if (m_cursor >= m_fileEof)
        m_cursor = regionStart(regions - 1);
    m_txnAllocated.clear();
    m_released.clear();
    m_releasedFlushed.clear();
}

} // namespace pst
