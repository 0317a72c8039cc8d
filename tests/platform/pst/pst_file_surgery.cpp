/*
 * Provides test helpers that read and alter a PST file below the store level: they dump node
 * contents, rewrite the header, a block or a page in place, locate blocks, and compare allocation
 * maps with what the B-trees reference. Block and page edits recompute the checksum after the
 * change, so a test sees only the structural damage it meant to make. Each helper opens the file
 * itself, so the file must not be open elsewhere for writing while one runs.
 */
#include "pst_file_surgery.h"

#include "platform/pst/ndb/crc.h"
#include "platform/pst/ndb/file_io.h"

#include <gtest/gtest.h>

#include <bit>

using namespace pst;

namespace psttest {

std::map<uint64_t, Bytes> nodeContents(const std::string& path)
{
    auto db = NodeDatabase::open(path, false, Durability::Off);
    std::map<uint64_t, Bytes> out;
    // Appends one record per node: the nid as 64 bits, the parent nid as 32 bits, the data length,
    // then the data. After it come the records of its subnodes, depth first. Recursion stops below
    // depth 8, so subnodes nested deeper are left out.
    std::function<void(Bytes&, const NodeEntry&, int)> add = [&](Bytes& into, const NodeEntry& e, int depth) {
        ByteWriter w;
        w.u64(e.nid);
        w.u32(e.nidParent);
        // A zero data block id stands for a node without data and gives a zero-length record.
        const Bytes data = e.bidData ? db->readData(e.bidData) : Bytes();
        w.u32(uint32_t(data.size()));
        w.raw(data);
        into.insert(into.end(), w.bytes().begin(), w.bytes().end());
        if (depth < 8) {
            for (const auto& [nid, sub] : db->readSubnodes(e.bidSub))
                add(into, sub, depth + 1);
        }
    };
    // Each top-level node gets one map entry, and its own subtree is concatenated into that entry.
    db->forEachNode([&](const NodeEntry& e) { add(out[e.nid], e, 0); });
    return out;
}

void patchHeader(const std::string& path, const std::function<void(Header&)>& change)
{
    FileIo file(path, FileIo::Mode::ReadWrite);
    Header h = Header::read(file);
    change(h);
    h.write(file);
}

void patchBlock(const std::string& path, uint64_t bid, const std::function<void(Bytes&)>& change)
{
    BlockEntry e;
    {
        auto db = NodeDatabase::open(path, false, Durability::Off);
        std::optional<BlockEntry> found = db->block(bid);
        // On failure the gtest assertion returns from this function, so nothing is written.
        ASSERT_TRUE(found) << "no block " << bid;
        e = *found;
    }
    FileIo file(path, FileIo::Mode::ReadWrite);
    Bytes b = file.read(e.ib, e.cb);
    change(b);
    // The callback must keep the size, because the block's extent and trailer are fixed on disk.
    ASSERT_EQ(b.size(), e.cb);
    file.write(e.ib, b.data(), b.size());
    uint8_t crc[4];
    put32(crc, crc32(b.data(), b.size()));
    // The checksum occupies the 4 bytes at offset 4 of the trailer. The trailer ends the block's
    // padded on-disk extent.
    file.write(e.ib + blockDiskSize(e.cb) - kBlockTrailerSize + 4, crc, 4);
}

void patchPage(const std::string& path, uint64_t ib, const std::function<void(uint8_t*)>& change)
{
    FileIo file(path, FileIo::Mode::ReadWrite);
    uint8_t page[kPageSize];
    file.read(ib, page, kPageSize);
    change(page);
    // The checksum covers bytes 0..495 and is stored at byte 500.
    put32(page + 500, crc32(page, 496));
    file.write(ib, page, kPageSize);
}

UsedSpace referencedSpace(FileIo& file, const Header& h)
{
    UsedSpace used(h.fileEof);
    // Node B-tree leaf entries are not marked here, because the blocks they name are reached
    // through the block B-tree.
    BTree::walk(file, PageNbt, h.nbt, [&](uint64_t ib) { used.mark(ib, kPageSize); }, [](const uint8_t*) {});
    BTree::walk(file, PageBbt, h.bbt, [&](uint64_t ib) { used.mark(ib, kPageSize); },
                [&](const uint8_t* e) { used.mark(get64(e + 8), blockDiskSize(get16(e + 16))); });
    return used;
}

MapAccount mapAccount(const std::string& path)
{
    FileIo file(path, FileIo::Mode::Read);
    const UsedSpace used = referencedSpace(file, Header::read(file));
    MapAccount account;
    for (uint64_t n = 0; n < used.regions(); ++n) {
        uint8_t page[kPageSize];
        file.read(regionStart(n), page, kPageSize);
        const uint8_t* referenced = used.regionBits(n);
        for (size_t i = 0; i < 496; ++i) {
            // Each map bit stands for 64 bytes. For example, a map byte 0x0F against a referenced
            // byte 0x03 leaves 2 bits set, which adds 128 unreferenced-used bytes.
            account.unreferencedUsed += uint64_t(std::popcount(uint8_t(page[i] & ~referenced[i]))) * 64;
            account.referencedFree += uint64_t(std::popcount(uint8_t(referenced[i] & ~page[i]))) * 64;
        }
    }
    return account;
}

uint64_t findBlock(const std::string& path, const std::function<bool(uint64_t, const Bytes&)>& test)
{
    auto db = NodeDatabase::open(path, false, Durability::Off);
    FileIo file(path, FileIo::Mode::Read);
    Header h = Header::read(file);
    uint64_t found = 0;
    // Once a match is found, the short-circuit skips both the read and the test for every later
    // entry. The result stays 0 if no block passes.
    BTree::walk(file, PageBbt, h.bbt, [](uint64_t) {}, [&](const uint8_t* e) {
        if (found == 0 && test(get64(e), file.read(get64(e + 8), get16(e + 16))))
            found = get64(e);
    });
    return found;
}

size_t heapItemOffset(const Bytes& block, size_t index)
{
    // The block starts with the 16-bit offset of its page map. Item offsets follow 4 bytes after
    // that map, at 2 bytes each.
    const size_t ibHnpm = get16(block.data());
    // index must be at least 1. For example, with the page map at 100, item 3 is read from bytes
    // 108..109.
    return get16(&block[ibHnpm + 4 + (index - 1) * 2]);
}

} // namespace psttest
