// Offsets past 4 GB: blocks, B-tree pages and allocation maps placed there
// must be written and found again (the file is sparse, so this stays fast).
#include "platform/pst/ndb/node_database.h"
#include "platform/pst/ndb/format.h"

#include "pst_test_support.h"

#include <gtest/gtest.h>

using namespace pst;

TEST(PstLargeFile, NodesAndBlocksBeyondFourGigabytes)
{
    const std::string path = psttest::tempPath("large.pst");
    // 4 GiB plus 123 MiB (0x107B00000), so every offset the test checks needs more than 32 bits.
    const uint64_t beyond = 4ull * 1024 * 1024 * 1024 + 123 * 1024 * 1024;
    std::vector<std::pair<uint64_t, Bytes>> written;
    {
        auto db = NodeDatabase::create(path, CryptMethod::Permute, Durability::Off);
        db->commit();
        db->extendTo(beyond);
        for (uint32_t i = 0; i < 200; ++i) {
            // Sizes run from 100 to 19403 bytes (100 + 199 * 97), each filled with a pattern
            // seeded by i, so no two blocks read back alike.
            Bytes data = psttest::pattern(100 + i * 97, i);
            const uint64_t bid = db->writeData(data);
            db->addNode(NodeEntry{makeNid(NidTypeNormalMessage, 0x10000 + i), bid, 0, NidRootFolder});
            written.emplace_back(bid, data);
        }
        db->commit();
        EXPECT_GT(db->fileSize(), beyond);
    }
    // Reopened read-only once the inner scope has destroyed the writer, so each lookup goes
    // through the B-trees and data read back from the file.
    auto db = NodeDatabase::open(path, false, Durability::Off);
    for (uint32_t i = 0; i < 200; ++i) {
        std::optional<NodeEntry> n = db->node(makeNid(NidTypeNormalMessage, 0x10000 + i));
        ASSERT_TRUE(n);
        EXPECT_EQ(n->bidData, written[i].first);
        EXPECT_EQ(db->readData(n->bidData), written[i].second);
        // The block's offset may start at most 256 KiB before `beyond`, which is still past 4 GiB.
        EXPECT_GT(db->block(n->bidData)->ib, beyond - 256 * 1024);
    }
}
