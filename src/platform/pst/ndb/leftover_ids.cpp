#include "platform/pst/ndb/leftover_ids.h"

#include "platform/pst/bytes.h"
#include "platform/pst/ndb/allocation_map.h"
#include "platform/pst/ndb/crc.h"
#include "platform/pst/ndb/file_io.h"
#include "platform/pst/ndb/format.h"

#include <algorithm>
#include <limits>

namespace pst {

namespace {

constexpr uint64_t kChunk = uint64_t(1) << 20;

// The id after bid, or the last id when none is left (a writer then refuses
// to hand one out).
uint64_t after(uint64_t bid, uint64_t step)
{
    return bid > std::numeric_limits<uint64_t>::max() - step ? std::numeric_limits<uint64_t>::max() : bid + step;
}

// The blocks and B-tree pages that lie wholly in [from, to) (64-byte aligned).
void scan(FileIo& file, uint64_t from, uint64_t to, LeftoverIds& found)
{
    Bytes buffer;
    for (uint64_t done = from; done < to;) {
        const uint64_t end = std::min(to, done + kChunk);
        // A block that ends past `done` starts at most a block's size before it.
        const uint64_t base = std::max(from, done - std::min(done, kMaxBlockSize));
        buffer.resize(end - base);
        file.read(base, buffer.data(), buffer.size());
        const auto at = [&](uint64_t ib) { return buffer.data() + (ib - base); };
        for (uint64_t e = done + 64; e <= end; e += 64) {
            const uint8_t* t = at(e - kBlockTrailerSize);
            const uint16_t cb = get16(t);
            const uint64_t bid = get64(t + 8);
            if (cb <= kMaxBlockData && e - blockDiskSize(cb) >= from) {
                const uint64_t ib = e - blockDiskSize(cb);
                if (get16(t + 2) == blockSignature(ib, bid) && crc32(at(ib), cb) == get32(t + 4))
                    found.nextBid = std::max(found.nextBid, after(bid & ~uint64_t(3), 4));
            }
            if (e % kPageSize != 0 || e - kPageSize < from)
                continue;
            const uint8_t* page = at(e - kPageSize);
            const uint64_t pageBid = get64(page + 504);
            if ((page[496] == PageBbt || page[496] == PageNbt) && page[497] == page[496]
                && get16(page + 498) == blockSignature(e - kPageSize, pageBid) && crc32(page, 496) == get32(page + 500))
                found.nextPageBid = std::max(found.nextPageBid, after(pageBid, 1));
        }
        done = end;
    }
}

} // namespace

LeftoverIds findLeftoverIds(FileIo& file, const UsedSpace& used)
{
    LeftoverIds found;
    const uint64_t end = file.size() / 64 * 64;
    for (uint64_t at = kFirstAMapOffset; at < end;) {
        // The next run of space nothing references; past the end of the file
        // the header gives, all of it.
        const uint64_t from = at < used.fileEof() ? used.nextUnmarked(at) : at;
        if (from >= end)
            break;
        uint64_t to = from < used.fileEof() ? used.nextMarked(from) : end;
        if (to >= used.fileEof())
            to = end;
        to = std::min(to, end);
        // Only the parts of the run that hold data.
        for (uint64_t data = file.nextData(from); data < to;) {
            const uint64_t hole = alignUp(file.nextHole(data), 64);
            scan(file, std::max(from, data / 64 * 64), std::min(to, hole), found);
            if (hole >= to)
                break;
            data = file.nextData(hole);
        }
        at = to;
    }
    return found;
}

} // namespace pst
