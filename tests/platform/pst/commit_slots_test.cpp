// The file as a killed writer under the group policy leaves it (a copy taken
// while the store is open): opening adopts the header of the last commit from
// its slot, also when the file header is torn, and not once another program
// has written a file header since.
#include "crash_test_support.h"
#include "crash_writer_mail.h"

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
    for (int n = 0; n < 5; ++n) {
        crashtest::mail(folder, n).save();
        saved.insert(n);
    }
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

    struct Case {
        const char* name;
        std::function<void(const std::string&)> change;
        std::set<int> expected;
    };
    const std::vector<Case> cases = {
        {"killed", [](const std::string&) {}, saved},
        {"file header torn",
         [](const std::string& p) {
             FileIo f(p, FileIo::Mode::ReadWrite);
             const uint8_t junk[4] = {1, 2, 3, 4};
             f.write(300, junk, sizeof junk);
         },
         saved},
        {"file header written since by another program",
         [](const std::string& p) { psttest::patchHeader(p, [](Header& h) { ++h.unique; }); }, flushed},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = copy(QString("slots-%1.pst").arg(n++), c.change);
        EXPECT_EQ(crashtest::messagesIn(p), c.expected);
        // A writer takes it over and closes it with maps that match.
        Store taken = Store::open(p);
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
