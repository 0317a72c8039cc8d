#include "platform/pst/ndb/leftover_ids.h"

#include "platform/pst/bytes.h"
#include "platform/pst/ndb/allocation_map.h"
#include "platform/pst/ndb/crc.h"
#include "platform/pst/ndb/file_io.h"
#include "platform/pst/ndb/format.h"

#include <algorithm>
#include <functional>
#include <future>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

namespace pst {

namespace {

constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();
// The most one read takes, and the most referenced bytes it reads over to take
// the next stretch of unreferenced space along rather than reading it apart
// (about what a read of its own costs): a file holds as many gaps between its
// blocks as it has pages that were copied on write or table blocks that were
// rewritten, each a few hundred bytes long and a few kilobytes apart.
constexpr uint64_t kChunk = uint64_t(1) << 20;
constexpr uint64_t kGap = 4096;
// Ids the writers since the adopted header can have used and given back in
// the same space: a table block rewritten at every save, B-tree pages copied
// on write. The commits between two flushes use a few ten thousand at most.
constexpr uint64_t kReuseMargin = uint64_t(1) << 20;
// Unreferenced space is scanned in a part for every 16 MiB of it, up to four
// parts at once.
constexpr uint64_t kBytesPerPart = uint64_t(16) << 20;
constexpr uint64_t kMaxParts = 4;

uint64_t plus(uint64_t a, uint64_t b) { return a > kNone - b ? kNone : a + b; }

// The processors this process may run on (an affinity mask, a control
// group's processor set), which may be fewer than the machine has.
uint64_t usableProcessors()
{
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return uint64_t(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency()); // more processors than the set holds
}

// Trailers ending in (from, to], at 64-byte steps, of blocks and pages that
// start at `floor` or later (the start of the unreferenced space they lie in).
struct Span {
    uint64_t floor = 0;
    uint64_t from = 0;
    uint64_t to = 0;
};

// Checks the trailers of spans that come in file order, reading the bytes of
// neighbouring spans (and what lies between them) at once.
class TrailerScan {
public:
    TrailerScan(FileIo& file, uint64_t nextBid, uint64_t nextPageBid, uint64_t bidLimit, uint64_t pageLimit)
        : m_file(file)
        , m_firstBid(nextBid)
        , m_firstPageBid(nextPageBid)
        , m_bidLimit(bidLimit)
        , m_pageLimit(pageLimit)
    {
    }

    void add(Span span)
    {
        for (uint64_t from = span.from; from < span.to;) {
            const uint64_t to = std::min(span.to, from + kChunk);
            // A block that ends past `from` starts at most a block's size before it.
            const uint64_t need = std::max(span.floor, from - std::min(from, kMaxBlockSize));
            if (!m_spans.empty() && (need > m_to + kGap || to - m_from > kChunk))
                run();
            if (m_spans.empty())
                m_from = need;
            m_to = std::max(m_to, to);
            m_spans.push_back(Span{span.floor, from, to});
            from = to;
        }
    }

    LeftoverIds finish()
    {
        run();
        return m_found;
    }

private:
    void run()
    {
        if (m_spans.empty())
            return;
        // Holes read as zeros.
        m_buffer.resize(m_to - m_from);
        m_file.read(m_from, m_buffer.data(), m_buffer.size());
        for (const Span& s : m_spans)
            check(s);
        m_spans.clear();
        m_to = 0;
    }

    const uint8_t* at(uint64_t ib) const { return m_buffer.data() + (ib - m_from); }

    // An id below the counter was handed out before the adopted header and
    // will not be again (most of what unreferenced space holds: blocks and
    // pages that commits replaced), so its bytes need no checksum.
    void check(const Span& s)
    {
        for (uint64_t e = s.from + 64; e <= s.to; e += 64) {
            const uint8_t* t = at(e - kBlockTrailerSize);
            const uint16_t cb = get16(t);
            const uint64_t bid = get64(t + 8) & ~uint64_t(3);
            if (cb <= kMaxBlockData && bid >= m_firstBid && e - blockDiskSize(cb) >= s.floor) {
                const uint64_t ib = e - blockDiskSize(cb);
                if (get16(t + 2) == blockSignature(ib, get64(t + 8)) && crc32(at(ib), cb) == get32(t + 4))
                    take(bid, 4, m_bidLimit, m_found.nextBid, m_found.farBlocks);
            }
            if (e % kPageSize != 0 || e - kPageSize < s.floor)
                continue;
            const uint8_t* page = at(e - kPageSize);
            const uint64_t pageBid = get64(page + 504);
            if ((page[496] == PageBbt || page[496] == PageNbt) && page[497] == page[496] && pageBid >= m_firstPageBid
                && get16(page + 498) == blockSignature(e - kPageSize, pageBid) && crc32(page, 496) == get32(page + 500))
                take(pageBid, 1, m_pageLimit, m_found.nextPageBid, m_found.farPages);
        }
    }

    // An id beyond the limit is no writer's.
    static void take(uint64_t id, uint64_t step, uint64_t limit, uint64_t& next, uint64_t& far)
    {
        if (id >= limit)
            ++far;
        else
            next = std::max(next, id + step);
    }

    FileIo& m_file;
    const uint64_t m_firstBid, m_firstPageBid, m_bidLimit, m_pageLimit;
    LeftoverIds m_found;
    std::vector<Span> m_spans; // read together: their bytes lie in [m_from, m_to)
    uint64_t m_from = 0;
    uint64_t m_to = 0;
    Bytes m_buffer;
};

// The runs of unreferenced space that start in [partFrom, partTo), their
// trailers in the data parts of the file.
LeftoverIds scanPart(FileIo& file, const UsedSpace& used, uint64_t end, uint64_t partFrom, uint64_t partTo,
                     TrailerScan scan)
{
    const uint64_t eof = used.fileEof();
    // The data part of the file last found, [dataFrom, dataTo), 64-byte aligned.
    uint64_t dataFrom = 0, dataTo = 0;
    for (uint64_t at = partFrom; at < partTo;) {
        // The next run of space nothing references; past the end of the file
        // the header gives, all of it.
        const uint64_t from = at < eof ? used.nextUnmarked(at) : at;
        if (from >= std::min(end, partTo))
            break;
        uint64_t to = from < eof ? used.nextMarked(from) : end;
        if (to >= eof)
            to = end;
        to = std::min(to, end);
        // The trailers in the data parts of the run: one in a hole is zeros,
        // but the block it ends may start in a hole before it.
        for (uint64_t p = from; p < to;) {
            if (dataTo <= p) {
                const uint64_t data = file.nextData(p);
                if (data >= end) {
                    dataFrom = dataTo = kNone; // only holes follow
                } else {
                    dataFrom = data / 64 * 64;
                    dataTo = std::min(end, alignUp(file.nextHole(data), 64));
                }
            }
            if (dataFrom >= to)
                break;
            const uint64_t spanTo = std::min(to, dataTo);
            scan.add(Span{from, std::max(p, dataFrom), spanTo});
            p = spanTo;
        }
        at = to;
    }
    return scan.finish();
}

// The bytes a scan reads: what `used` leaves unmarked, and what lies past the
// end of file the header gives.
uint64_t scannedBytes(const FileIo& file, const UsedSpace& used)
{
    const uint64_t end = file.size() / 64 * 64;
    const uint64_t eof = used.fileEof();
    return used.unmarkedBytes() + (end > eof ? end - eof : 0);
}

} // namespace

LeftoverReach leftoverReach(const FileIo& file, const UsedSpace& used, uint64_t nextBid, uint64_t nextPageBid)
{
    const uint64_t scanned = scannedBytes(file, used);
    return {plus(nextBid, plus(scanned / 64, kReuseMargin) * 4), plus(nextPageBid, scanned / kPageSize + kReuseMargin)};
}

LeftoverIds findLeftoverIds(FileIo& file, const UsedSpace& used, uint64_t nextBid, uint64_t nextPageBid)
{
    const uint64_t end = file.size() / 64 * 64;
    const uint64_t eof = used.fileEof();
    const uint64_t scanned = scannedBytes(file, used);
    const LeftoverReach reach = leftoverReach(file, used, nextBid, nextPageBid);
    const TrailerScan scan(file, nextBid, nextPageBid, reach.bid, reach.pageBid);

    // Reading the unreferenced space of a large file costs about as much as
    // the rest of the open: parts of it, split where a run of it ends (a
    // referenced unit), are read at once, each by a thread of its own, as
    // many as the processors this process may run on.
    const uint64_t parts = std::clamp<uint64_t>(scanned / kBytesPerPart, 1, std::min(kMaxParts, usableProcessors()));
    std::vector<uint64_t> bounds{kFirstAMapOffset};
    for (uint64_t k = 1; k < parts; ++k) {
        const uint64_t at = used.nextMarked(kFirstAMapOffset + (eof - kFirstAMapOffset) / parts * k / 64 * 64);
        if (at > bounds.back() && at < eof)
            bounds.push_back(at);
    }
    bounds.push_back(kNone);
    const auto part = [&](size_t k) { return scanPart(file, used, end, bounds[k], bounds[k + 1], scan); };
    file.flush(); // the threads only read
    std::vector<std::future<LeftoverIds>> others;
    std::vector<size_t> here{0}; // the parts this thread reads
    for (size_t k = 1; k + 1 < bounds.size(); ++k) {
        try {
            others.push_back(std::async(std::launch::async, part, k));
        } catch (const std::system_error&) {
            // No thread can be started (a limit on the processes of the user
            // or of a control group): this thread reads the part too.
            here.push_back(k);
        }
    }
    LeftoverIds found;
    const auto add = [&found](const LeftoverIds& p) {
        found.nextBid = std::max(found.nextBid, p.nextBid);
        found.nextPageBid = std::max(found.nextPageBid, p.nextPageBid);
        found.farBlocks += p.farBlocks;
        found.farPages += p.farPages;
    };
    for (size_t k : here)
        add(part(k));
    for (std::future<LeftoverIds>& other : others)
        add(other.get());
    return found;
}

} // namespace pst
