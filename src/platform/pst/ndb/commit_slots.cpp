#include "platform/pst/ndb/commit_slots.h"

#include "platform/pst/ndb/btree.h"
#include "platform/pst/ndb/crc.h"
#include "platform/pst/ndb/file_io.h"
#include "platform/pst/pst_error.h"

#include <algorithm>
#include <cstring>

namespace pst::commit_slots {

namespace {

// A record: its mark, the durable block id, the file header's counter, the
// header, the checksum of all before it.
constexpr char kMark[8] = {'!', 'B', 'D', 'N', 'c', 'o', 'p', 'y'};
constexpr size_t kHeaderAt = 24;
constexpr size_t kCrcAt = kHeaderAt + kHeaderSize;
constexpr size_t kRecordSize = kCrcAt + 4;

} // namespace

Contents read(FileIo& file)
{
    Contents contents;
    std::vector<CommitRecord>& records = contents.records;
    const uint64_t size = file.size();
    for (int slot = 0; slot < kSlots; ++slot) {
        if (size < kSlotOffsets[slot] + kRecordSize)
            continue;
        const Bytes raw = file.read(kSlotOffsets[slot], kRecordSize);
        if (std::memcmp(raw.data(), kMark, sizeof kMark) != 0 || crc32(raw.data(), kCrcAt) != get32(&raw[kCrcAt])) {
            // Never written (zeros), or written in part.
            contents.torn = contents.torn || std::any_of(raw.begin(), raw.end(), [](uint8_t b) { return b != 0; });
            continue;
        }
        CommitRecord r;
        try {
            r.header = Header::parse(Bytes(raw.begin() + kHeaderAt, raw.begin() + kCrcAt), file.path());
        } catch (const Error&) {
            continue; // whole, but not a header this library reads: not a record of ours
        }
        r.durableBid = get64(&raw[8]);
        r.fileHeaderUnique = get32(&raw[16]);
        r.slot = slot;
        records.push_back(std::move(r));
    }
    std::sort(records.begin(), records.end(), [](const CommitRecord& a, const CommitRecord& b) {
        return int32_t(a.header.unique - b.header.unique) > 0;
    });
    return contents;
}

void write(FileIo& file, int slot, Header& header, uint64_t durableBid, uint32_t fileHeaderUnique)
{
    uint8_t raw[kRecordSize] = {};
    std::memcpy(raw, kMark, sizeof kMark);
    put64(raw + 8, durableBid);
    put32(raw + 16, fileHeaderUnique);
    std::memcpy(raw + kHeaderAt, header.encode().data(), kHeaderSize);
    put32(raw + kCrcAt, crc32(raw, kCrcAt));
    file.write(kSlotOffsets[slot], raw, kRecordSize);
}

bool follows(const CommitRecord& record, const Header& fileHeader)
{
    return record.fileHeaderUnique == fileHeader.unique && int32_t(record.header.unique - fileHeader.unique) > 0;
}

bool intact(FileIo& file, const CommitRecord& record)
{
    const Header& h = record.header;
    if (h.fileEof < regionStart(1) || (h.fileEof - kFirstAMapOffset) % kAMapCoverage != 0
        || h.amapLast != h.fileEof - kAMapCoverage || file.size() < h.fileEof)
        return false;
    // Pages and blocks are never written over while a header that may be
    // adopted references them, and each carries its own id: a page or block
    // that did not reach the disk shows as a wrong id or checksum.
    try {
        BTree::walk(file, PageNbt, h.nbt, [](uint64_t) {}, [](const uint8_t*) {});
        bool whole = true;
        Bytes block;
        BTree::walk(file, PageBbt, h.bbt, [](uint64_t) {}, [&](const uint8_t* e) {
            const uint64_t bid = get64(e) & ~uint64_t(1);
            if (!whole || bid < record.durableBid)
                return;
            const uint64_t ib = get64(e + 8);
            const uint16_t cb = get16(e + 16);
            const uint64_t size = blockDiskSize(cb);
            if (cb > kMaxBlockData || ib < kFirstAMapOffset || ib % 64 != 0 || ib + size > h.fileEof) {
                whole = false;
                return;
            }
            block.resize(size);
            file.read(ib, block.data(), size);
            const uint8_t* t = block.data() + size - kBlockTrailerSize;
            whole = get16(t) == cb && (get64(t + 8) & ~uint64_t(1)) == bid && crc32(block.data(), cb) == get32(t + 4);
        });
        return whole;
    } catch (const Error&) {
        return false; // a page that did not reach the disk whole
    }
}

} // namespace pst::commit_slots
