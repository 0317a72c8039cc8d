// Space a writer gives up is handed out again, in whatever allocation region
// it lies, under the group policy as under off; a closed file's maps mark
// used exactly what its B-trees reference.
#include "platform/pst/ndb/file_io.h"
#include "platform/pst/ndb/header.h"
#include "platform/pst/ndb/node_database.h"
#include "platform/pst/store.h"

#include "pst_file_surgery.h"
#include "pst_test_support.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace pst;

namespace {

uint64_t sizeOf(const std::string& path) { return uint64_t(std::ifstream(path, std::ios::binary | std::ios::ate).tellg()); }

// Bytes the file's header does not count free.
uint64_t bytesInUse(const std::string& path)
{
    FileIo file(path, FileIo::Mode::Read);
    const Header h = Header::read(file);
    return h.fileEof - h.amapFree;
}

// The same mail into ten folders: every save rewrites its folder's tables.
uint64_t writeMail(const std::string& path, Durability durability)
{
    Store store = Store::create(path, CreateOptions{u"Personal Folders", CryptMethod::None, durability});
    std::vector<Folder> folders;
    for (int f = 0; f < 10; ++f)
        folders.push_back(store.ipmSubtree().createChild(u"Folder " + fromUtf8(std::to_string(f))));
    for (int i = 0; i < 400; ++i)
        psttest::addMail(folders[size_t(i % 10)], u"Mail " + fromUtf8(std::to_string(i)), i % 20 == 0 ? 30000 : 0);
    store.close();
    return sizeOf(path);
}

} // namespace

TEST(PstFreeSpace, GroupPolicyNeitherStrandsNorLeaksSpace)
{
    const std::string off = psttest::tempPath("space-off.pst");
    const std::string group = psttest::tempPath("space-group.pst");
    const uint64_t offSize = writeMail(off, Durability::Off);
    const uint64_t groupSize = writeMail(group, Durability::Group);
    // The file grows a whole allocation region at a time.
    EXPECT_LE(groupSize, offSize + std::max(offSize / 10, kAMapCoverage)) << "off " << offSize << " bytes, group " << groupSize;
    EXPECT_LE(bytesInUse(group), bytesInUse(off) + bytesInUse(off) / 100);
    for (const std::string& path : {off, group}) {
        const psttest::MapAccount account = psttest::mapAccount(path);
        EXPECT_EQ(account.unreferencedUsed, 0u) << path;
        EXPECT_EQ(account.referencedFree, 0u) << path;
    }
}

TEST(PstFreeSpace, SpaceFreedInAnEarlyRegionIsReusedAfterReopening)
{
    const std::string path = psttest::tempPath("space-regions.pst");
    std::vector<uint64_t> bids;
    {
        // Four regions of data, then most of the first region's blocks given up.
        auto db = NodeDatabase::create(path, CryptMethod::None, Durability::Group);
        for (int i = 0; i < 120; ++i)
            bids.push_back(db->writeBlock(psttest::pattern(8000, uint32_t(i)), false));
        db->commit();
        for (int i = 0; i < 20; ++i)
            db->release(bids[size_t(i)]);
        db->commit();
        db->close();
    }
    EXPECT_EQ(psttest::mapAccount(path).unreferencedUsed, 0u);
    const uint64_t before = sizeOf(path);
    {
        auto db = NodeDatabase::open(path, true, Durability::Group);
        for (int i = 0; i < 15; ++i) {
            const uint64_t bid = db->writeBlock(psttest::pattern(8000, uint32_t(1000 + i)), false);
            EXPECT_LT(db->block(bid)->ib, regionStart(1)) << "block " << i << " did not go to the first region";
        }
        db->commit();
        db->close();
    }
    EXPECT_EQ(sizeOf(path), before);
    const psttest::MapAccount account = psttest::mapAccount(path);
    EXPECT_EQ(account.unreferencedUsed, 0u);
    EXPECT_EQ(account.referencedFree, 0u);
}
