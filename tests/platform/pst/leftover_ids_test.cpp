// The blocks and B-tree pages a writer that did not close a file may have left
// in the space the adopted B-trees do not reference: found across holes (a
// page of zeros that never reached the disk, or that a copy left out, reads as
// zeros), and taken only when their ids lie where the writers since the
// adopted header could have put them; read in parts on threads of their own,
// or on the opening thread where no thread can be started.
#include "platform/pst/bytes.h"
#include "platform/pst/ndb/allocation_map.h"
#include "platform/pst/ndb/crc.h"
#include "platform/pst/ndb/file_io.h"
#include "platform/pst/ndb/format.h"
#include "platform/pst/ndb/header.h"
#include "platform/pst/ndb/leftover_ids.h"
#include "platform/pst/store.h"

#include "crash_test_support.h"
#include "pst_file_surgery.h"
#include "pst_test_support.h"
#include "test_env.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <set>
#include <utility>

using namespace pst;

namespace {

constexpr uint64_t kTopBid = std::numeric_limits<uint64_t>::max() - 3;
constexpr uint64_t kTopPageBid = std::numeric_limits<uint64_t>::max() - 1;

// A block as a writer writes it at ib: data, padding, trailer.
Bytes blockAt(uint64_t ib, uint64_t bid, const Bytes& data)
{
    Bytes b(blockDiskSize(data.size()), 0);
    std::copy(data.begin(), data.end(), b.begin());
    uint8_t* t = b.data() + b.size() - kBlockTrailerSize;
    put16(t, uint16_t(data.size()));
    put16(t + 2, blockSignature(ib, bid));
    put32(t + 4, crc32(data.data(), data.size()));
    put64(t + 8, bid);
    return b;
}

// A B-tree page as a writer writes it at ib.
Bytes pageAt(uint64_t ib, uint64_t pageBid)
{
    Bytes p(kPageSize, 0);
    for (size_t i = 0; i < 400; ++i)
        p[i] = uint8_t(i * 13 + 1);
    p[496] = PageBbt;
    p[497] = PageBbt;
    put16(p.data() + 498, blockSignature(ib, pageBid));
    put32(p.data() + 500, crc32(p.data(), 496));
    put64(p.data() + 504, pageBid);
    return p;
}

// Data that is zeros but for `head` bytes at its start and `tail` at its end.
Bytes zerosBetween(size_t size, size_t head, size_t tail)
{
    Bytes d(size, 0);
    for (size_t i = 0; i < size; ++i)
        if (i < head || i >= size - tail)
            d[i] = uint8_t(i * 7 + 3);
    return d;
}

// Writes the bytes at ib, leaving every whole 4 KiB page of zeros in them a
// hole of the file.
void writeSparse(FileIo& file, uint64_t ib, const Bytes& bytes)
{
    for (uint64_t at = 0; at < bytes.size();) {
        const uint64_t to = std::min<uint64_t>(bytes.size(), ((ib + at) / 4096 + 1) * 4096 - ib);
        const bool wholePage = (ib + at) % 4096 == 0 && to - at == 4096;
        if (!wholePage || std::any_of(bytes.begin() + long(at), bytes.begin() + long(to), [](uint8_t c) { return c != 0; }))
            file.write(ib + at, bytes.data() + at, to - at);
        at = to;
    }
}

} // namespace

TEST(PstLeftoverIds, BlocksAcrossHolesAndOnlyIdsWithinReachAreTaken)
{
    // Two allocation regions, [0x4400, 0x80400), with their maps and a
    // referenced stretch marked; the counters of the adopted header are these.
    const uint64_t eof = regionStart(2);
    const uint64_t nextBid = 0x4000, nextPageBid = 0x900;
    const uint64_t base = 0x10000;
    const uint64_t referenced = 0x50000, referencedEnd = 0x52000;
    const uint64_t past = 0x82000; // past the end of file the header gives

    struct Leftover {
        uint64_t ib;
        Bytes bytes;
        uint64_t hole = 0; // a page of it that the file keeps as a hole
    };
    struct Case {
        const char* name;
        std::vector<Leftover> leftovers;
        LeftoverIds expected;
        uint64_t fileSize = regionStart(2);
    };
    const auto block = [](uint64_t ib, uint64_t bid, const Bytes& data, uint64_t hole = 0) {
        return Leftover{ib, blockAt(ib, bid, data), hole};
    };
    const auto page = [](uint64_t ib, uint64_t pageBid) { return Leftover{ib, pageAt(ib, pageBid)}; };
    const Bytes small = zerosBetween(100, 100, 0);
    const std::vector<Case> cases = {
        {"a whole block", {block(base + 640, 0x4010, zerosBetween(3000, 3000, 0))}, {0x4014, 0, 0, 0}},
        {"a block whose middle page is a hole",
         {block(base + 640, 0x4010, zerosBetween(8176, 100, 100), base + 0x1000)}, {0x4014, 0, 0, 0}},
        {"a block that starts in a hole", {block(base, 0x4020, zerosBetween(6000, 0, 1500), base)}, {0x4024, 0, 0, 0}},
        {"a block across a hole and a page past the end of file the header gives",
         {block(past + 640, 0x4100, zerosBetween(8000, 10, 10), past + 0x1000), page(past + 0x4000, 0x905)},
         {0x4104, 0x906, 0, 0},
         past + 0x6000},
        {"the largest id of several",
         {block(base, 0x4030, small), block(base + 0x2000, 0x4090, small), block(base + 0x4000, 0x4050, small)},
         {0x4094, 0, 0, 0}},
        {"ids below the counters", {block(base, 0x3000, small), page(base + 0x1000, 0x800)}, {0, 0, 0, 0}},
        {"blocks that reach into referenced space",
         {block(referenced - 1024, 0x4010, zerosBetween(3000, 3000, 0)),
          block(referencedEnd - 1024, 0x4020, zerosBetween(3000, 3000, 0))},
         {0, 0, 0, 0}},
        // Trailers an attachment can carry: the top ids, and ids far past
        // anything the writers since the adopted header could hand out.
        {"the top block and page ids",
         {block(base, kTopBid, {}), page(base + 0x1000, kTopPageBid), block(base + 0x2000, 0x4010, {})},
         {0x4014, 0, 1, 1}},
        {"ids far past the counters",
         {block(base, nextBid + (uint64_t(1) << 40), {}), page(base + 0x1000, nextPageBid + (uint64_t(1) << 36)),
          block(base + 0x2000, nextBid + (uint64_t(1) << 20), {}), page(base + 0x3000, nextPageBid + (uint64_t(1) << 18))},
         {nextBid + (uint64_t(1) << 20) + 4, nextPageBid + (uint64_t(1) << 18) + 1, 1, 1}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = psttest::tempPath(QString("leftovers-%1.pst").arg(n++));
        {
            FileIo file(path, FileIo::Mode::CreateNew);
            file.resize(c.fileSize);
            for (const Leftover& l : c.leftovers)
                writeSparse(file, l.ib, l.bytes);
            for (const Leftover& l : c.leftovers) {
                // A file system that cannot tell holes calls everything data.
                if (l.hole && file.nextData(l.hole) == l.hole)
                    GTEST_SKIP() << "the file system of " << path << " keeps no holes";
            }
        }
        UsedSpace used(eof);
        ASSERT_TRUE(used.mark(referenced, referencedEnd - referenced));
        FileIo file(path, FileIo::Mode::Read);
        const LeftoverIds found = findLeftoverIds(file, used, nextBid, nextPageBid);
        EXPECT_EQ(found.nextBid, c.expected.nextBid);
        EXPECT_EQ(found.nextPageBid, c.expected.nextPageBid);
        EXPECT_EQ(found.farBlocks, c.expected.farBlocks);
        EXPECT_EQ(found.farPages, c.expected.farPages);
    }
}

TEST(PstLeftoverIds, TheScanOfALargeFileInPartsMissesNothing)
{
    // 400 allocation regions (about 97 MiB) of holes but for their maps, read
    // in parts at once: blocks and pages anywhere, the largest ids in the
    // middle, one far id, and a block past the end of file the header gives.
    const uint64_t eof = regionStart(400);
    const uint64_t nextBid = 0x10000, nextPageBid = 0x2000;
    const std::vector<std::pair<uint64_t, Bytes>> leftovers = {
        {regionStart(3) + 0x1000, blockAt(regionStart(3) + 0x1000, 0x10100, zerosBetween(8000, 10, 10))},
        {regionStart(120) + 0x2000, pageAt(regionStart(120) + 0x2000, 0x2400)},
        {regionStart(199) + 0x3000, blockAt(regionStart(199) + 0x3000, 0x18000, zerosBetween(500, 500, 0))},
        {regionStart(201) + 0x3000, pageAt(regionStart(201) + 0x3000, 0x2200)},
        {regionStart(300) + 0x4000, blockAt(regionStart(300) + 0x4000, kTopBid, {})},
        {regionStart(399) + 0x5000, blockAt(regionStart(399) + 0x5000, 0x10200, zerosBetween(100, 100, 0))},
        {eof + 0x1000, blockAt(eof + 0x1000, 0x10300, zerosBetween(100, 100, 0))},
    };
    const std::string path = psttest::tempPath("leftovers-large.pst");
    {
        FileIo file(path, FileIo::Mode::CreateNew);
        file.resize(eof + 0x4000);
        for (const auto& [ib, bytes] : leftovers)
            writeSparse(file, ib, bytes);
    }
    UsedSpace used(eof);
    FileIo file(path, FileIo::Mode::Read);
    const LeftoverIds found = findLeftoverIds(file, used, nextBid, nextPageBid);
    EXPECT_EQ(found.nextBid, 0x18004u);
    EXPECT_EQ(found.nextPageBid, 0x2401u);
    EXPECT_EQ(found.farBlocks, 1u);
    EXPECT_EQ(found.farPages, 0u);
}

TEST(PstLeftoverIds, AWritableOpenWhereNoThreadCanStartScansOnTheOpeningThread)
{
    // A file whose last writer did not close it, 64 MiB of allocation
    // regions that hold nothing but their maps (holes): a scan of several
    // parts. A writer takes it over where the user may run no more processes
    // or threads.
    cpu_set_t cpus;
    ASSERT_EQ(::sched_getaffinity(0, sizeof cpus, &cpus), 0);
    if (CPU_COUNT(&cpus) < 2)
        GTEST_SKIP() << "one processor: the scan reads its space in one part, on the opening thread";
    if (!psttest::haveTool("prlimit"))
        GTEST_SKIP() << "prlimit (util-linux) is not installed";
    const std::string path = psttest::tempPath("no-threads.pst");
    {
        Store store = Store::create(path);
        Folder folder = store.ipmSubtree().findOrCreatePath({crashtest::folderOf(1)});
        crashtest::mail(folder, 1).save();
        store.close();
    }
    {
        std::unique_ptr<NodeDatabase> db = NodeDatabase::open(path, true, Durability::Off);
        db->extendTo(uint64_t(64) << 20);
        db->commit();
        db->close();
    }
    psttest::patchHeader(path, [](Header& h) { h.amapValid = 0; });

    // The limit on processes binds every user but root: root's writer runs
    // as another user, who may write the file.
    QStringList limited = {"prlimit", "--nproc=1", "--"};
    if (::geteuid() == 0) {
        if (!psttest::haveTool("setpriv"))
            GTEST_SKIP() << "a limit on processes does not bind root, and setpriv (util-linux) is not installed";
        limited = QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"} + limited;
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        const QString sandbox = ferrytest::sandboxFolder();
        ASSERT_FALSE(sandbox.isEmpty());
        for (QString dir = QFileInfo(QString::fromStdString(path)).absolutePath(); dir.startsWith(sandbox);
             dir = QFileInfo(dir).absolutePath())
            ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0711), 0) << dir.toStdString();
    }
    const auto runLimited = [&](const QStringList& args) {
        QProcess p;
        p.start(limited.front(), limited.mid(1) + QStringList{PST_CRASH_WRITER} + args);
        EXPECT_TRUE(p.waitForFinished(120000)) << "the writer did not finish";
        return std::pair{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError()};
    };
    const auto [probe, probeErrors] = runLimited({"thread"});
    if (probe == 0)
        GTEST_SKIP() << "the limit on processes does not bind the writer's user here (it may lift it)";
    ASSERT_EQ(probe, 3) << probeErrors.toStdString();

    const auto [exitCode, errors] = runLimited({"append", QString::fromStdString(path), "28", "1", "0"});
    EXPECT_EQ(exitCode, 0) << errors.toStdString();
    EXPECT_EQ(crashtest::messagesIn(path), (std::set<int>{1, 28}));
}
