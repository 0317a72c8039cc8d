// The file as a killed writer under the group policy leaves it (a copy taken
// while the store is open): opening adopts the header of the last commit from
// its slot, also when the file header is torn, and not once another program
// has written a file header since. When the last commits did not all reach
// the disk (a torn slot, a page that is not there), it opens as an earlier
// commit left it and says that it passed commits over.
#include "crash_test_support.h"
#include "crash_writer_mail.h"

#include "platform/pst/ndb/commit_slots.h"
#include "platform/pst/ndb/file_io.h"
#include "platform/pst/store.h"

#include "pst_file_surgery.h"
#include "pst_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace pst;

TEST(PstCommitSlots, KilledWriterIsTakenOverFromTheLastCommit)
{
    const std::string path = psttest::tempPath("slots.pst");
    Store store = Store::create(path); // the first commit is flushed
    Folder folder = store.ipmSubtree().createChild(u"Slots");
    std::set<int> saved;
    // Saves until the newest commit is in a slot only (not yet flushed).
    const auto newestFollows = [&] {
        FileIo f(path, FileIo::Mode::Read);
        const commit_slots::Contents slots = commit_slots::read(f);
        return !slots.records.empty() && commit_slots::follows(slots.records.front(), Header::read(f));
    };
    for (int n = 0; n < 5 || !newestFollows(); ++n) {
        crashtest::mail(folder, n).save();
        saved.insert(n);
    }
    const CommitRecord newest = [&] {
        FileIo f(path, FileIo::Mode::Read);
        return commit_slots::read(f).records.front();
    }();
    auto copy = [&](const QString& name, const std::function<void(const std::string&)>& change) {
        const std::string to = psttest::tempPath(name);
        std::filesystem::copy_file(path, to);
        change(to);
        return to;
    };
    // What the file header alone holds: the state of the last flush.
    const std::string headerOnly = copy("slots-none.pst", [](const std::string& p) {
        FileIo f(p, FileIo::Mode::ReadWrite);
        const Bytes zero(0x2000, 0);
        f.write(0x1000, zero.data(), zero.size());
    });
    const std::set<int> flushed = crashtest::messagesIn(headerOnly);

    // What the slot before the newest holds (or, when it is older than the
    // file header, the file header).
    const std::string beforeNewest = copy("slots-before-newest.pst", [&](const std::string& p) {
        FileIo f(p, FileIo::Mode::ReadWrite);
        const Bytes zero(0x1000, 0);
        f.write(commit_slots::kSlotOffsets[newest.slot], zero.data(), zero.size());
    });
    const std::set<int> earlier = crashtest::messagesIn(beforeNewest);
    EXPECT_LT(earlier.size(), saved.size());

    struct Case {
        const char* name;
        std::function<void(const std::string&)> change;
        std::set<int> expected;
        bool passedOver;
    };
    const std::vector<Case> cases = {
        {"killed", [](const std::string&) {}, saved, false},
        {"file header torn",
         [](const std::string& p) {
             FileIo f(p, FileIo::Mode::ReadWrite);
             const uint8_t junk[4] = {1, 2, 3, 4};
             f.write(300, junk, sizeof junk);
         },
         saved, false},
        {"file header written since by another program",
         [](const std::string& p) { psttest::patchHeader(p, [](Header& h) { ++h.unique; }); }, flushed, false},
        {"newest slot torn",
         [&](const std::string& p) {
             FileIo f(p, FileIo::Mode::ReadWrite);
             const Bytes junk(80, 0xA5); // its second sector
             f.write(commit_slots::kSlotOffsets[newest.slot] + 512, junk.data(), junk.size());
         },
         earlier, true},
        {"newest commit's node B-tree root not on the disk",
         [&](const std::string& p) {
             FileIo f(p, FileIo::Mode::ReadWrite);
             const Bytes zero(kPageSize, 0);
             f.write(newest.header.nbt.ib, zero.data(), zero.size());
         },
         earlier, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = copy(QString("slots-%1.pst").arg(n++), c.change);
        EXPECT_EQ(crashtest::messagesIn(p), c.expected);
        EXPECT_EQ(Store::open(p, false).passedOverCommits(), c.passedOver);
        // A writer takes it over and closes it with maps that match.
        Store taken = Store::open(p);
        EXPECT_EQ(taken.passedOverCommits(), c.passedOver);
        Folder f = taken.ipmSubtree().findOrCreatePath({u"Slots"});
        crashtest::mail(f, 100).save();
        taken.close();
        std::set<int> more = c.expected;
        more.insert(100);
        EXPECT_EQ(crashtest::messagesIn(p), more);
        EXPECT_EQ(psttest::mapAccount(p).unreferencedUsed, 0u);
    }
    store.close();
    EXPECT_EQ(crashtest::messagesIn(path), saved);
}
