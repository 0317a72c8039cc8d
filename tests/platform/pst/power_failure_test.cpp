// A writer under the default (group) policy runs with every write, size
// change and flush of its file recorded. From the journal, crash images are
// built as a power failure or system crash could leave the disk at any moment:
// what the last completed flush made lasting, plus any part of the writes
// since, landed in the order they were made, in ascending offset order (as
// the kernel writes a file back), header area first, or as a random subset
// of their sectors (a disk that reorders and tears). Every image from the
// first flush on (before it, the store is still being created) must open,
// read back whole and hold every message saved before that flush; the image
// of a process killed right after a save returned (every write up to then, in
// order) holds every message whose save had returned. A writable open of the
// image appends and closes with maps that match what the file references.
//
// The same goes for the images of a writer that takes over a file whose last
// writer was killed in the middle of a save, or lost a save to a power failure,
// and of the writer after it: the blocks and pages a lost save left on the disk
// never show in place of what a later writer saved, also when the file held a
// leftover with the last id within the reach of the scan, and a commit slot
// that reached the disk without its data is passed over and said to be.
//
// A writer killed with commits since its last flush still in the system's
// cache, and a power failure during the next writer's open: whatever part of
// both reached the disk, the image opens with every flushed message whole, and
// a writer that takes it over commits nothing damaged.
//
// Every image is written as a copy that leaves out pages of zeros would be
// (holes, as pages a power failure kept from the disk are): a block may span
// data and holes.
#include "crash_test_support.h"
#include "crash_writer_mail.h"

#include "platform/pst/bytes.h"
#include "platform/pst/ndb/btree.h"
#include "platform/pst/ndb/commit_slots.h"
#include "platform/pst/ndb/crc.h"
#include "platform/pst/ndb/file_io.h"
#include "platform/pst/ndb/format.h"
#include "platform/pst/ndb/header.h"
#include "platform/pst/ndb/leftover_ids.h"
#include "platform/pst/store.h"

#include "pst_file_surgery.h"
#include "pst_test_support.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string_view>

using namespace pst;

namespace {

struct Event {
    char kind = 0; // 'W' write, 'T' size change, 'S' flush, 'M' save returned, 'C' close returned
    uint64_t a = 0; // offset, size or message number
    uint64_t size = 0;
    const uint8_t* data = nullptr;
};

std::vector<Event> parseJournal(const QByteArray& journal)
{
    std::vector<Event> events;
    const auto* p = reinterpret_cast<const uint8_t*>(journal.constData());
    const auto* end = p + journal.size();
    while (end - p >= 17) {
        Event e;
        e.kind = char(p[0]);
        std::memcpy(&e.a, p + 1, 8);
        std::memcpy(&e.size, p + 9, 8);
        p += 17;
        if (e.kind == 'W') {
            if (uint64_t(end - p) < e.size)
                break;
            e.data = p;
            p += e.size;
        }
        events.push_back(e);
    }
    EXPECT_EQ(p, end) << "the journal ends in a cut record";
    return events;
}

void applyWrite(Bytes& image, const Event& e)
{
    if (e.kind == 'T') {
        image.resize(e.a);
    } else if (e.kind == 'W') {
        if (image.size() < e.a + e.size)
            image.resize(e.a + e.size);
        std::memcpy(image.data() + e.a, e.data, e.size);
    }
}

// Some of the write's 512-byte sectors, as a disk may leave a torn write.
void applySomeSectors(Bytes& image, const Event& e, std::mt19937& random)
{
    if (e.kind == 'T') {
        if (random() % 2)
            applyWrite(image, e);
        return;
    }
    for (uint64_t from = e.a; from < e.a + e.size;) {
        const uint64_t to = std::min(e.a + e.size, (from / 512 + 1) * 512);
        if (random() % 2) {
            if (image.size() < to)
                image.resize(to);
            std::memcpy(image.data() + from, e.data + (from - e.a), to - from);
        }
        from = to;
    }
}

// The writes in ascending offset order, as the kernel writes a file back;
// size changes first.
std::vector<Event> ascendingOffsets(std::vector<Event> writes)
{
    std::stable_sort(writes.begin(), writes.end(), [](const Event& x, const Event& y) {
        return (x.kind == 'T' ? 0 : x.a + 1) < (y.kind == 'T' ? 0 : y.a + 1);
    });
    return writes;
}

// Prefix lengths to try: all of a short list, else both ends and a few between.
std::vector<size_t> prefixes(size_t n)
{
    std::vector<size_t> out;
    const size_t steps = std::max<size_t>(1, std::min<size_t>(n, 6));
    for (size_t i = 0; i <= steps; ++i)
        out.push_back(n * i / steps);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Writes the image as a file whose 4 KiB pages of zeros are holes.
void writeImage(const std::string& path, const Bytes& image)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << path;
    for (size_t at = 0; at < image.size(); at += 4096) {
        const size_t n = std::min<size_t>(4096, image.size() - at);
        if (std::any_of(image.begin() + long(at), image.begin() + long(at + n), [](uint8_t c) { return c != 0; })) {
            EXPECT_EQ(::pwrite(fd, image.data() + at, n, off_t(at)), ssize_t(n)) << path;
        }
    }
    EXPECT_EQ(::ftruncate(fd, off_t(image.size())), 0) << path;
    ::close(fd);
}

class ImageChecker {
public:
    // variants: the bytes the messages must read back with; a writer takes
    // every takeOverEvery-th image over.
    explicit ImageChecker(std::string scratch, crashtest::Variants variants = {}, int takeOverEvery = 8)
        : m_scratch(std::move(scratch)), m_variants(std::move(variants)), m_takeOverEvery(takeOverEvery)
    {
    }

    void check(const Bytes& image, const std::set<int>& expected, const std::string& how)
    {
        // Identical images (many intervals hold a write or two) are opened once,
        // with the largest expectation met so far.
        const size_t key = std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
        auto seen = m_seen.find(key);
        if (seen != m_seen.end() && seen->second >= expected.size())
            return;
        m_seen[key] = expected.size();
        ++m_opened;
        writeImage(m_scratch, image);
        std::set<int> found;
        try {
            found = crashtest::messagesIn(m_scratch, m_variants);
        } catch (const Error& e) {
            ADD_FAILURE() << how << ": " << e.what();
            return;
        }
        std::string missing;
        for (int n : expected) {
            if (!found.count(n))
                missing += " " + std::to_string(n);
        }
        EXPECT_TRUE(missing.empty()) << how << ": messages lost:" << missing;
        if ((m_opened - 1) % m_takeOverEvery == 0)
            checkWritable(image, found, how);
    }

    int opened() const { return m_opened; }

private:
    // A writer takes the image over, appends a message and closes it with maps
    // that account for every byte.
    void checkWritable(const Bytes& image, std::set<int> found, const std::string& how)
    {
        const std::string path = m_scratch + "-w";
        writeImage(path, image);
        try {
            Store store = Store::open(path, true, Durability::Off); // a scratch file: no flushes needed
            Folder folder = store.ipmSubtree().findOrCreatePath({u"Taken over"});
            crashtest::mail(folder, 1000).save();
            store.close();
            found.insert(1000);
            EXPECT_EQ(crashtest::messagesIn(path, m_variants), found) << how << ", taken over";
            const psttest::MapAccount account = psttest::mapAccount(path);
            EXPECT_EQ(account.unreferencedUsed, 0u) << how << ", taken over";
            EXPECT_EQ(account.referencedFree, 0u) << how << ", taken over";
        } catch (const Error& e) {
            ADD_FAILURE() << how << ", taken over: " << e.what();
        }
    }

    std::string m_scratch;
    crashtest::Variants m_variants;
    int m_takeOverEvery;
    std::map<size_t, size_t> m_seen;
    int m_opened = 0;
};

// What a journal's crash images showed.
struct JournalRun {
    std::set<int> saved; // every message whose save returned
    int flushes = 0;
};

// Opens crash images for every interval between two flushes of the journal,
// from `disk` (the file as the writer found it, holding the messages of
// `flushed`) on: the writes since the last flush applied in order (up to a
// few lengths and up to the return of each save), in ascending offset order
// (up to a few lengths) and header area first (up to a few lengths and up to
// each header written), and random subsets of their sectors. Images before
// the journal's first flush are left out when the writer created the file.
JournalRun checkJournalImages(const std::vector<Event>& events, Bytes disk, std::set<int> flushed, bool created,
                              ImageChecker& checker)
{
    std::mt19937 random(2024);
    JournalRun run;
    std::set<int>& saved = run.saved;
    saved = flushed;
    std::vector<Event> pending;  // written since the last flush
    std::vector<std::pair<size_t, int>> savedAt; // since the last flush: the save returned after that many writes
    int intervals = 0;
    auto crashImages = [&] {
        const std::string at = "interval " + std::to_string(++intervals) + " (" + std::to_string(pending.size())
                               + " writes, " + std::to_string(saved.size()) + " saved)";
        std::vector<Event> ascending = ascendingOffsets(pending);
        std::vector<Event> headerFirst;
        for (bool header : {true, false})
            for (const Event& e : pending)
                if ((e.kind == 'W' && e.a < kFirstAMapOffset) == header)
                    headerFirst.push_back(e);
        const size_t headerWrites = size_t(std::count_if(pending.begin(), pending.end(), [](const Event& e) {
            return e.kind == 'W' && e.a < kFirstAMapOffset;
        }));
        for (const auto& [name, order] : {std::pair{"in order", &pending}, std::pair{"ascending offsets", &ascending},
                                          std::pair{"header area first", &headerFirst}}) {
            std::vector<size_t> lengths = prefixes(order->size());
            if (order == &headerFirst) {
                // Each header written, and none of the data: the slot of every
                // commit in turn names pages and blocks that are not there.
                for (size_t n = 1; n <= headerWrites; ++n)
                    lengths.push_back(n);
            }
            if (order == &pending || order == &headerFirst) {
                // Also the file as a process killed right after each save leaves it.
                if (order == &pending)
                    for (const auto& [writes, message] : savedAt)
                        lengths.push_back(writes);
                std::sort(lengths.begin(), lengths.end());
                lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
            }
            for (size_t n : lengths) {
                Bytes image = disk;
                for (size_t i = 0; i < n; ++i)
                    applyWrite(image, (*order)[i]);
                // Written in order: every save that had returned is there.
                std::set<int> expected = flushed;
                if (order == &pending) {
                    for (const auto& [writes, message] : savedAt)
                        if (writes <= n)
                            expected.insert(message);
                }
                checker.check(image, expected, at + ", " + name + ", " + std::to_string(n) + " writes");
            }
        }
        for (int subset = 0; subset < 3 && !pending.empty(); ++subset) {
            std::vector<Event> shuffled = pending;
            std::shuffle(shuffled.begin(), shuffled.end(), random);
            Bytes image = disk;
            for (const Event& e : shuffled)
                applySomeSectors(image, e, random);
            checker.check(image, flushed, at + ", random sectors " + std::to_string(subset));
        }
    };
    for (const Event& e : events) {
        if (e.kind == 'W' || e.kind == 'T') {
            pending.push_back(e);
        } else if (e.kind == 'M') {
            saved.insert(int(e.a));
            savedAt.emplace_back(pending.size(), int(e.a));
        } else if (e.kind == 'S') {
            // Before the first flush of a new file the store is still being created.
            if (run.flushes > 0 || !created)
                crashImages();
            for (const Event& w : pending)
                applyWrite(disk, w);
            pending.clear();
            savedAt.clear();
            flushed = saved;
            ++run.flushes;
        }
    }
    crashImages();
    return run;
}

// The journal the crash writer wrote under the shim, run with these arguments.
std::vector<Event> journalOf(const QStringList& args, const std::string& path, const std::string& journalPath,
                             const char* clockStepMs, QByteArray& journal)
{
    QProcessEnvironment settings;
    settings.insert("PST_JOURNAL_OUT", QString::fromStdString(journalPath));
    settings.insert("PST_JOURNAL_CLOCK_STEP_MS", clockStepMs);
    const crashtest::WriterRun run = crashtest::runWriter(args, path, settings);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QFile journalFile(QString::fromStdString(journalPath));
    EXPECT_TRUE(journalFile.open(QIODevice::ReadOnly));
    journal = journalFile.readAll();
    return parseJournal(journal);
}

Bytes fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The writes between two flushes of a journal, and the file as the flush
// before them left it, holding the messages whose saves had returned by then.
struct Interval {
    Bytes disk;
    std::vector<Event> pending;
    std::set<int> flushed;
    int saves = 0; // saves that returned among the writes
};

std::vector<Interval> intervalsOf(const std::vector<Event>& events, Bytes disk, const std::set<int>& flushed)
{
    std::vector<Interval> out;
    Interval current{std::move(disk), {}, flushed, 0};
    std::set<int> saved = flushed;
    for (const Event& e : events) {
        if (e.kind == 'W' || e.kind == 'T') {
            current.pending.push_back(e);
        } else if (e.kind == 'M') {
            saved.insert(int(e.a));
            ++current.saves;
        } else if (e.kind == 'S') {
            Bytes next = current.disk;
            for (const Event& w : current.pending)
                applyWrite(next, w);
            out.push_back(std::move(current));
            current = Interval{std::move(next), {}, saved, 0};
        }
    }
    out.push_back(std::move(current));
    return out;
}

// The part of a write that lies inside [from, to), or outside it.
void applyPart(Bytes& image, const Event& e, uint64_t from, uint64_t to, bool inside)
{
    if (e.kind != 'W') {
        if (!inside)
            applyWrite(image, e);
        return;
    }
    for (uint64_t at = e.a; at < e.a + e.size; ++at) {
        if ((at >= from && at < to) != inside)
            continue;
        if (image.size() <= at)
            image.resize(at + 1);
        image[at] = e.data[at - e.a];
    }
}

constexpr uint64_t kNowhere = ~uint64_t(0);

// Where the writes put these bytes first; kNowhere when they do not.
uint64_t offsetOf(const std::vector<Event>& writes, const Bytes& bytes)
{
    for (const Event& e : writes) {
        if (e.kind != 'W')
            continue;
        const auto* end = e.data + e.size;
        const auto* at = std::search(e.data, end, bytes.begin(), bytes.end());
        if (at != end)
            return e.a + uint64_t(at - e.data);
    }
    return kNowhere;
}

bool isHeaderArea(const Event& e) { return e.kind == 'W' && e.a < kFirstAMapOffset; }

// A closed file of `count` messages in three folders; the messages.
std::set<int> writeBase(const std::string& path, int count)
{
    EXPECT_EQ(crashtest::runWriter({"journal", QString::fromStdString(path), QString::number(count)}, path, {}).exitCode, 0);
    return crashtest::messagesIn(path);
}

// The bytes that end the first data block of message 28's attachment (9 KB,
// zeros but for the last 16 bytes of its first data block).
Bytes lostSaveMarker(int variant)
{
    const Bytes a = crashtest::attachmentOf(28, variant);
    return Bytes(a.begin() + long(crashtest::kZeroRun), a.begin() + long(kMaxBlockData));
}

// A save a session made on a file and lost: the file as the session left it
// killed after the save's blocks, pages and maps were written, before its
// commit slot; as a power failure left it when only the attachment's first
// block had reached the disk, its page of zeros a hole; where that block lies.
struct LostSave {
    Bytes killed;
    Bytes firstBlockOnly;
    uint64_t block = 0;
};

// A session opens the file at `path` (holding `before`) and saves message 28,
// of two data trees (a 15 KB body, the attachment above).
LostSave loseASave(const std::string& path, const std::set<int>& before, const QString& name)
{
    const Bytes disk = fileBytes(path);
    QByteArray journal;
    const std::vector<Event> events =
        journalOf({"append", QString::fromStdString(path), "28", "1", "0"}, path, psttest::tempPath(name + ".journal"), "1", journal);
    std::vector<Interval> intervals = intervalsOf(events, disk, before);
    const auto save = std::find_if(intervals.begin(), intervals.end(),
                                   [&](const Interval& i) { return offsetOf(i.pending, lostSaveMarker(0)) != kNowhere; });
    LostSave lost;
    if (save == intervals.end()) {
        ADD_FAILURE() << "the session did not write the attachment";
        return lost;
    }
    lost.block = offsetOf(save->pending, lostSaveMarker(0)) - crashtest::kZeroRun;
    lost.killed = save->disk;
    lost.firstBlockOnly = save->disk;
    bool dataWritten = false;
    for (const Event& e : save->pending) {
        if (isHeaderArea(e) && dataWritten)
            break;
        dataWritten = dataWritten || (e.kind == 'W' && !isHeaderArea(e));
        applyWrite(lost.killed, e);
        applyPart(lost.firstBlockOnly, e, lost.block, lost.block + kMaxBlockSize, true);
    }
    EXPECT_TRUE(dataWritten);
    return lost;
}

// The next session takes the image of a lost save over and saves the same
// message and eleven more, each of the same subject and sizes with other
// bytes, flushing every few commits. Whatever part of its writes reached the
// disk, the commit that opening adopts shows each message with the bytes this
// session saved. Also when all of it but its own first block of the
// attachment did, where the lost save had put one of the same size: returns
// whether the session put it there. When the slot of its first commit
// reached the disk and none of that commit's data did, the file opens as the
// session's open left it and says that it passed over a later commit (the
// engine's session log names the loss).
bool checkRecovery(const Bytes& image, const std::set<int>& before, uint64_t block, const QString& name)
{
    const std::string recovery = psttest::tempPath(name + ".pst");
    writeImage(recovery, image);
    QByteArray journal;
    const std::vector<Event> events = journalOf({"append", QString::fromStdString(recovery), "28", "12", "1"}, recovery,
                                                psttest::tempPath(name + ".journal"), "170", journal);
    crashtest::Variants recovered;
    for (int m = 28; m < 40; ++m)
        recovered[m] = 1;

    ImageChecker checker(psttest::tempPath(name + "-image.pst"), recovered);
    const JournalRun run = checkJournalImages(events, image, before, false, checker);
    bool sameBlock = false;
    for (const Interval& i : intervalsOf(events, image, before)) {
        if (offsetOf(i.pending, lostSaveMarker(1)) != block + crashtest::kZeroRun)
            continue;
        sameBlock = true;
        Bytes withoutIt = i.disk;
        for (const Event& e : i.pending)
            applyPart(withoutIt, e, block, block + kMaxBlockSize, false);
        checker.check(withoutIt, i.flushed, "every write of the recovery but its attachment's first block");
    }
    // The open writes its maps, its header to a slot and then to the file
    // header; the writes after it are the first save's.
    const std::vector<Interval> intervals = intervalsOf(events, image, before);
    const auto writes = [](const Interval& i, const auto& test) { return std::any_of(i.pending.begin(), i.pending.end(), test); };
    const auto opened = std::find_if(intervals.begin(), intervals.end(), [&](const Interval& i) {
        return writes(i, [](const Event& e) { return e.kind == 'W' && e.a == 0; });
    });
    const auto firstSave = std::find_if(opened == intervals.end() ? opened : opened + 1, intervals.end(), [&](const Interval& i) {
        return writes(i, [](const Event& e) { return e.kind == 'W' && !isHeaderArea(e); });
    });
    if (firstSave == intervals.end()) {
        ADD_FAILURE() << "the session saved nothing";
    } else {
        Bytes slotAlone = firstSave->disk;
        const auto slot = std::find_if(firstSave->pending.begin(), firstSave->pending.end(), isHeaderArea);
        if (slot != firstSave->pending.end())
            applyWrite(slotAlone, *slot);
        const std::string path = psttest::tempPath(name + "-slot-alone.pst");
        writeImage(path, slotAlone);
        EXPECT_EQ(crashtest::messagesIn(path, recovered), before) << "the first commit's slot alone";
        EXPECT_TRUE(Store::open(path, false).passedOverCommits()) << "the first commit's slot alone";
    }

    std::set<int> all = before;
    for (const auto& [m, variant] : recovered)
        all.insert(m);
    EXPECT_EQ(run.saved, all);
    EXPECT_GT(run.flushes, 3);
    EXPECT_EQ(crashtest::messagesIn(recovery, recovered), all);
    return sameBlock;
}

// A writer killed right after a save returned: the file as its last flush
// left it on the disk, and the writes it made since, which were in the
// system's cache when it was killed and of which a power failure keeps any
// part.
struct KilledWriter {
    std::string how;
    Bytes disk;
    std::vector<Event> unflushed;
    std::set<int> flushed; // the messages the disk holds
    std::set<int> saved;   // every message whose save had returned
    Bytes cached() const
    {
        Bytes image = disk;
        for (const Event& e : unflushed)
            applyWrite(image, e);
        return image;
    }
};

// The writer of the journal killed after the last save that returned before
// each of its flushes, when that save left writes unflushed.
std::vector<KilledWriter> killsOf(const std::vector<Event>& events, Bytes disk, std::set<int> flushed)
{
    std::vector<KilledWriter> out;
    std::set<int> saved = flushed;
    std::vector<Event> pending;
    std::optional<KilledWriter> lastSave;
    for (const Event& e : events) {
        if (e.kind == 'W' || e.kind == 'T') {
            pending.push_back(e);
        } else if (e.kind == 'M') {
            saved.insert(int(e.a));
            lastSave = KilledWriter{"killed after saving message " + std::to_string(e.a), disk, pending, flushed, saved};
        } else if (e.kind == 'S') {
            if (lastSave && !lastSave->unflushed.empty())
                out.push_back(std::move(*lastSave));
            lastSave.reset();
            for (const Event& w : pending)
                applyWrite(disk, w);
            pending.clear();
            flushed = saved;
        }
    }
    return out;
}

// The 512-byte sectors of the blocks that the newest commit slot of the image
// references and that were written since the flush before it.
std::set<uint64_t> unflushedBlockSectors(const Bytes& image)
{
    const std::string path = psttest::tempPath("unflushed-blocks.pst");
    writeImage(path, image);
    FileIo file(path, FileIo::Mode::Read);
    const commit_slots::Contents slots = commit_slots::read(file);
    std::set<uint64_t> sectors;
    if (slots.records.empty())
        return sectors;
    const CommitRecord& newest = slots.records.front();
    BTree::walk(file, PageBbt, newest.header.bbt, [](uint64_t) {}, [&](const uint8_t* e) {
        if ((get64(e) & ~uint64_t(1)) < newest.durableBid)
            return;
        const uint64_t ib = get64(e + 8);
        for (uint64_t s = ib / 512; s < (ib + blockDiskSize(get16(e + 16)) + 511) / 512; ++s)
            sectors.insert(s);
    });
    return sectors;
}

// The killed writer's file after a power failure that kept the sectors of
// its unflushed writes that `reached` picks, and the others as its last flush
// left them.
Bytes withSectors(const KilledWriter& killed, const std::function<bool(uint64_t sector)>& reached)
{
    Bytes image = killed.cached();
    for (uint64_t at = 0; at < image.size(); at += 512) {
        if (reached(at / 512))
            continue;
        for (uint64_t i = at; i < std::min<uint64_t>(at + 512, image.size()); ++i)
            image[i] = i < killed.disk.size() ? killed.disk[i] : 0;
    }
    return image;
}

} // namespace

TEST(PstPowerFailure, EveryCrashImageHoldsEveryFlushedMessage)
{
    const std::string path = psttest::tempPath("journaled.pst");
    const int count = 60;
    QByteArray journal;
    // A clock step of 170 ms: a flush every six commits or so.
    const std::vector<Event> events = journalOf({"journal", QString::fromStdString(path), QString::number(count)}, path,
                                                psttest::tempPath("journaled.journal"), "170", journal);

    ImageChecker checker(psttest::tempPath("image.pst"));
    const JournalRun run = checkJournalImages(events, Bytes(), {}, true, checker);
    EXPECT_EQ(run.saved.size(), size_t(count));
    EXPECT_GT(run.flushes, 15) << "the clock steps should make the group policy flush every few commits";
    EXPECT_GT(checker.opened(), 100);
    EXPECT_EQ(crashtest::messagesIn(path), run.saved);
}

TEST(PstPowerFailure, APowerFailureInTheFirstOpenAfterAKillLosesNoFlushedMessage)
{
    // A closed file of 30 messages; a writer appends 40 more, flushing every
    // few commits, and is killed right after a save, its writes since its
    // last flush in the system's cache. The next writer opens the file and
    // saves one message; the power fails during its open, before or after any
    // of its writes, with any part of the killed writer's unflushed writes on
    // the disk. Every image opens with every flushed message whole, and a
    // writer that takes it over saves and closes a file that reads back whole.
    const std::string base = psttest::tempPath("first-open-base.pst");
    const std::set<int> before = writeBase(base, 30);
    ASSERT_EQ(before.size(), 30u);
    const std::string killedPath = psttest::tempPath("first-open-killed.pst");
    std::filesystem::copy_file(base, killedPath);
    QByteArray killedJournal;
    const std::vector<Event> killedEvents =
        journalOf({"append", QString::fromStdString(killedPath), "30", "40", "0"}, killedPath,
                  psttest::tempPath("first-open-killed.journal"), "170", killedJournal);
    std::vector<KilledWriter> kills = killsOf(killedEvents, fileBytes(base), before);
    ASSERT_GE(kills.size(), 2u);
    kills.erase(kills.begin(), kills.end() - 2); // the largest files
    std::mt19937 random(52);
    int runs = 0;
    for (const KilledWriter& killed : kills) {
        SCOPED_TRACE(killed.how);
        const Bytes cached = killed.cached();
        const int next = *killed.saved.rbegin() + 1;
        const std::string path = psttest::tempPath(QString("first-open-%1.pst").arg(runs));
        writeImage(path, cached);
        QByteArray journal;
        const std::vector<Event> events =
            journalOf({"append", QString::fromStdString(path), QString::number(next), "1", "0"}, path,
                      psttest::tempPath(QString("first-open-%1.journal").arg(runs)), "170", journal);
        ImageChecker checker(psttest::tempPath(QString("first-open-image-%1.pst").arg(runs++)), {}, 1);

        // The open's writes up to its first flush, after any part of the
        // killed writer's: none of them, all, all but its blocks, its block
        // sectors at random, all its sectors at random.
        const auto firstFlush = std::find_if(events.begin(), events.end(), [](const Event& e) { return e.kind == 'S'; });
        ASSERT_NE(firstFlush, events.end());
        const std::vector<Event> opening(events.begin(), firstFlush);
        const std::set<uint64_t> blockSectors = unflushedBlockSectors(cached);
        ASSERT_FALSE(blockSectors.empty());
        std::vector<std::pair<std::string, Bytes>> killedOnDisk = {
            {"none of the killed writer's unflushed writes", killed.disk},
            {"all of the killed writer's unflushed writes", cached},
            {"the killed writer's unflushed writes but its blocks",
             withSectors(killed, [&](uint64_t s) { return blockSectors.count(s) == 0; })}};
        for (int draw = 0; draw < 3; ++draw) {
            killedOnDisk.emplace_back("the killed writer's unflushed writes, its block sectors at random " + std::to_string(draw),
                                      withSectors(killed, [&](uint64_t s) { return blockSectors.count(s) == 0 || random() % 2; }));
        }
        for (int draw = 0; draw < 2; ++draw) {
            killedOnDisk.emplace_back("the killed writer's unflushed sectors at random " + std::to_string(draw),
                                      withSectors(killed, [&](uint64_t) { return random() % 2 != 0; }));
        }
        for (const auto& [what, start] : killedOnDisk) {
            Bytes image = start;
            for (size_t n = 0; n <= opening.size(); ++n) {
                if (n > 0)
                    applyWrite(image, opening[n - 1]);
                checker.check(image, killed.flushed, what + ", then " + std::to_string(n) + " writes of the open");
            }
        }
        // Both writers' writes as the kernel writes the file back during the
        // open's first flush, in ascending offset order.
        std::vector<Event> both = killed.unflushed;
        both.insert(both.end(), opening.begin(), opening.end());
        const std::vector<Event> writeback = ascendingOffsets(both);
        Bytes image = killed.disk;
        for (size_t n = 0; n <= writeback.size(); ++n) {
            if (n > 0)
                applyWrite(image, writeback[n - 1]);
            checker.check(image, killed.flushed, "written back in ascending offset order, " + std::to_string(n) + " writes");
        }
        EXPECT_GT(checker.opened(), 30);

        // From the open's first flush on, every write of the killed writer is
        // on the disk, and every message it saved is in the file: the images
        // of an ordinary session.
        Bytes opened = cached;
        for (const Event& e : opening)
            applyWrite(opened, e);
        ImageChecker after(psttest::tempPath(QString("first-open-after-%1.pst").arg(runs)));
        const JournalRun run =
            checkJournalImages(std::vector<Event>(firstFlush, events.end()), opened, killed.saved, false, after);
        std::set<int> all = killed.saved;
        all.insert(next);
        EXPECT_EQ(run.saved, all);
        EXPECT_EQ(crashtest::messagesIn(path), all);
    }
}

TEST(PstPowerFailure, NoCrashImageOfARecoveryShowsBytesALostCommitLeftBehind)
{
    const std::string base = psttest::tempPath("lost-base.pst");
    const std::set<int> before = writeBase(base, 20);
    ASSERT_EQ(before.size(), 20u);

    const std::string lost = psttest::tempPath("lost.pst");
    std::filesystem::copy_file(base, lost);
    const LostSave save = loseASave(lost, before, "lost");
    const std::vector<std::pair<const char*, const Bytes*>> lostSaves = {
        {"killed before its slot", &save.killed}, {"only the attachment's first block on the disk", &save.firstBlockOnly}};
    int n = 0;
    for (const auto& [how, image] : lostSaves) {
        SCOPED_TRACE(how);
        EXPECT_TRUE(checkRecovery(*image, before, save.block, QString("recovery-%1").arg(n++)))
            << "the recovery should put the attachment where the lost save had";
    }
}

TEST(PstPowerFailure, ALeftoverAtTheEdgeOfTheReachLeavesTheNextSessionNoIdOfTheOneAfter)
{
    // A file whose last writer did not close it holds, where nothing uses its
    // space, a block or a B-tree page with the last id within the reach of the
    // scan (16 bytes an attachment of a lost save can carry): the next
    // session's ids start at the reach. That session loses its first save; the
    // session after it takes the file over and saves the same message again,
    // and none of its crash images shows what the lost save wrote.
    const std::string base = psttest::tempPath("edge-base.pst");
    const std::set<int> before = writeBase(base, 20);
    ASSERT_EQ(before.size(), 20u);
    for (const bool page : {false, true}) {
        SCOPED_TRACE(page ? "a B-tree page" : "a block");
        const QString name = page ? "edge-page" : "edge-block";
        const std::string path = psttest::tempPath(name + ".pst");
        std::filesystem::copy_file(base, path);
        psttest::patchHeader(path, [](Header& h) { h.amapValid = 0; }); // its writer did not close it
        const uint64_t size = page ? kPageSize : 64;
        Bytes planted(size, 0);
        uint64_t at = 0;
        {
            FileIo file(path, FileIo::Mode::ReadWrite);
            const Header h = Header::read(file);
            const UsedSpace used = psttest::referencedSpace(file, h);
            const LeftoverReach reach = leftoverReach(file, used, h.nextBid, h.nextPageBid);
            // The last place of the file that nothing uses.
            at = h.fileEof - size;
            while (at > kFirstAMapOffset && used.nextMarked(at) < at + size)
                at -= size;
            ASSERT_GT(at, kFirstAMapOffset);
            if (page) {
                for (size_t i = 0; i < 400; ++i)
                    planted[i] = uint8_t(i * 13 + 1);
                planted[496] = PageBbt;
                planted[497] = PageBbt;
                put16(planted.data() + 498, blockSignature(at, reach.pageBid - 1));
                put32(planted.data() + 500, crc32(planted.data(), 496));
                put64(planted.data() + 504, reach.pageBid - 1);
            } else {
                uint8_t* trailer = planted.data() + size - kBlockTrailerSize; // an empty block
                put16(trailer + 2, blockSignature(at, reach.bid - 4));
                put64(trailer + 8, reach.bid - 4);
            }
            file.write(at, planted.data(), planted.size());
        }

        const LostSave save = loseASave(path, before, name + "-lost");
        ASSERT_TRUE(std::equal(planted.begin(), planted.end(), save.killed.begin() + long(at)))
            << "the lost save should leave the planted bytes alone";
        {
            // What the lost save left lies within the reach of the next scan.
            const std::string taken = psttest::tempPath(name + "-taken.pst");
            writeImage(taken, save.killed);
            Store store = Store::open(taken, true, Durability::Off);
            EXPECT_EQ(store.farLeftovers(), 0u);
            store.close();
        }
        checkRecovery(save.killed, before, save.block, name + "-recovery");
    }
}

TEST(PstPowerFailure, TwoAndThreePowerFailuresInARowAdoptNothingStale)
{
    const std::string base = psttest::tempPath("chain-base.pst");
    const std::set<int> before = writeBase(base, 20);
    ASSERT_EQ(before.size(), 20u);
    constexpr int kFirst = 20, kEnd = 36; // the messages the sessions save
    std::mt19937 random(77);

    // A file as a power failure left it, the messages it holds and their bytes.
    struct Crash {
        std::string how;
        Bytes image;
        std::set<int> held;
        crashtest::Variants variants;
    };
    // Per interval of a journal in which commits wrote their slots: every
    // write but the header area's (none of those commits reached the disk
    // whole), and a random part of its sectors; of the first and the last
    // such interval.
    const auto crashesOf = [&](const std::vector<Event>& events, const Crash& from, int lastSaved, int limit) {
        std::vector<Interval> intervals = intervalsOf(events, from.image, from.held);
        std::vector<Crash> out;
        std::vector<const Interval*> chosen;
        for (const Interval& i : intervals) {
            const auto slot = [](const Event& e) { return isHeaderArea(e) && e.a >= 0x1000; };
            const auto data = [](const Event& e) { return e.kind == 'W' && !isHeaderArea(e); };
            if (std::any_of(i.pending.begin(), i.pending.end(), slot) && std::any_of(i.pending.begin(), i.pending.end(), data))
                chosen.push_back(&i);
        }
        if (chosen.size() > 2)
            chosen.erase(chosen.begin() + 1, chosen.end() - 1);
        for (const Interval* i : chosen) {
            Bytes dataOnly = i->disk, sectors = i->disk;
            for (const Event& e : i->pending) {
                if (!isHeaderArea(e))
                    applyWrite(dataOnly, e);
                applySomeSectors(sectors, e, random);
            }
            for (Bytes* image : {&dataOnly, &sectors}) {
                if (int(out.size()) == limit)
                    break;
                const std::string scratch = psttest::tempPath("chain-crash.pst");
                writeImage(scratch, *image);
                Crash c{from.how + ", then " + (image == &dataOnly ? "its data but no slot" : "some sectors"), *image, {},
                        from.variants};
                c.held = crashtest::messagesIn(scratch, c.variants);
                if (image == &dataOnly) {
                    EXPECT_EQ(c.held.count(lastSaved), 0u) << c.how << ": the crash should lose the last commits";
                }
                out.push_back(std::move(c));
            }
        }
        return out;
    };
    // A writer takes the crashed file over and saves again, with bytes of its
    // own, every message it lost and those after them; each crash image of its
    // journal adopts nothing stale. Returns its journal for the next crash.
    int runs = 0;
    const auto recover = [&](const Crash& crash, int variant, QByteArray& journal, Crash& next) {
        SCOPED_TRACE(crash.how);
        int firstLost = kFirst;
        while (crash.held.count(firstLost))
            ++firstLost;
        next = Crash{crash.how, crash.image, crash.held, {}};
        for (const auto& [m, v] : crash.variants)
            if (m < firstLost)
                next.variants[m] = v;
        for (int m = firstLost; m < kEnd; ++m)
            next.variants[m] = variant;
        const std::string path = psttest::tempPath(QString("chain-%1.pst").arg(runs));
        writeImage(path, crash.image);
        const std::vector<Event> events =
            journalOf({"append", QString::fromStdString(path), QString::number(firstLost), QString::number(kEnd - firstLost),
                       QString::number(variant)},
                      path, psttest::tempPath(QString("chain-%1.journal").arg(runs)), "170", journal);
        ImageChecker checker(psttest::tempPath(QString("chain-image-%1.pst").arg(runs++)), next.variants);
        const JournalRun run = checkJournalImages(events, crash.image, crash.held, false, checker);
        std::set<int> all = crash.held;
        for (int m = firstLost; m < kEnd; ++m)
            all.insert(m);
        EXPECT_EQ(run.saved, all);
        EXPECT_EQ(crashtest::messagesIn(path, next.variants), all);
        return events;
    };

    // The first session's journal: the first power failure.
    const std::string first = psttest::tempPath("chain-first.pst");
    std::filesystem::copy_file(base, first);
    QByteArray firstJournal;
    const std::vector<Event> firstEvents =
        journalOf({"append", QString::fromStdString(first), QString::number(kFirst), QString::number(12), "0"}, first,
                  psttest::tempPath("chain-first.journal"), "170", firstJournal);
    const Crash start{"the first session", fileBytes(base), before, {}};
    int thirds = 0;
    for (const Crash& once : crashesOf(firstEvents, start, kFirst + 11, 4)) {
        QByteArray journal;
        Crash second;
        const std::vector<Event> events = recover(once, 1, journal, second); // the second power failure
        for (const Crash& twice : crashesOf(events, second, kEnd - 1, 1)) {
            QByteArray thirdJournal;
            Crash third;
            recover(twice, 2, thirdJournal, third); // the third
            ++thirds;
        }
    }
    EXPECT_EQ(runs, 4 + thirds);
    EXPECT_GE(thirds, 3);
}

TEST(PstPowerFailure, AFileTakesNewItemsAfterAKilledSaveOfAnyContent)
{
    const std::string base = psttest::tempPath("crafted-base.pst");
    const std::set<int> before = writeBase(base, 8);
    const int n = 29; // a message of its own without an attachment: the crafted one is added
    const size_t size = 3 * kMaxBlockData;

    // Where the save puts the attachment's data blocks: a save of one with a
    // mark at the start of each block.
    const auto mark = [](size_t block) {
        const std::string text = "crafted block " + std::to_string(block) + "...";
        return Bytes(text.begin(), text.end());
    };
    Bytes probe(size, 0x33);
    for (size_t k = 0; k < size / kMaxBlockData; ++k) {
        const Bytes m = mark(k);
        std::copy(m.begin(), m.end(), probe.begin() + long(k * kMaxBlockData));
    }
    const auto writeFile = [](const std::string& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    const std::string probeFile = psttest::tempPath("crafted-probe.bin");
    writeFile(probeFile, probe);
    const std::string probed = psttest::tempPath("crafted-probed.pst");
    std::filesystem::copy_file(base, probed);
    ASSERT_EQ(crashtest::runWriter({"attach", QString::fromStdString(probed), QString::number(n),
                                    QString::fromStdString(probeFile)},
                                   probed, {})
                  .exitCode,
              0);
    const Bytes probedBytes = fileBytes(probed);
    std::vector<uint64_t> blocks;
    for (size_t k = 0; k < size / kMaxBlockData; ++k) {
        const Bytes m = mark(k);
        const auto at = std::search(probedBytes.begin(), probedBytes.end(), m.begin(), m.end());
        ASSERT_NE(at, probedBytes.end());
        blocks.push_back(uint64_t(at - probedBytes.begin()));
        ASSERT_EQ(blocks.back() % 64, 0u);
    }

    // The attachment: in each of its data blocks, as the file lays it out, an
    // empty block with the top block id ending at every 64 bytes, and a
    // B-tree page with the top page id ending at every 512, each whole where
    // it lands (16 bytes each that any mail can carry).
    const uint64_t topBid = ~uint64_t(3), topPageBid = ~uint64_t(1);
    Bytes crafted(size, 0);
    int fakes = 0;
    for (size_t k = 0; k < blocks.size(); ++k) {
        const uint64_t ib = blocks[k];
        uint8_t* data = crafted.data() + k * kMaxBlockData;
        for (uint64_t e = ib + 64; e <= ib + kMaxBlockData; e += 64, ++fakes) {
            uint8_t* t = data + (e - kBlockTrailerSize - ib);
            put16(t, 0);
            put16(t + 2, blockSignature(e - 64, topBid));
            put32(t + 4, 0); // the checksum of no bytes
            put64(t + 8, topBid);
        }
        for (uint64_t p = alignUp(ib, kPageSize); p + kPageSize <= ib + kMaxBlockData; p += kPageSize) {
            uint8_t* page = data + (p - ib);
            page[496] = PageBbt;
            page[497] = PageBbt;
            put16(page + 498, blockSignature(p, topPageBid));
            put32(page + 500, crc32(page, 496));
            put64(page + 504, topPageBid);
        }
    }
    const std::string craftedFile = psttest::tempPath("crafted.bin");
    writeFile(craftedFile, crafted);

    // A session saves a message with it and is killed after the save's
    // blocks, pages and maps were written, before its commit slot was.
    const std::string lost = psttest::tempPath("crafted-lost.pst");
    std::filesystem::copy_file(base, lost);
    QByteArray journal;
    const std::vector<Event> events =
        journalOf({"attach", QString::fromStdString(lost), QString::number(n), QString::fromStdString(craftedFile)}, lost,
                  psttest::tempPath("crafted.journal"), "1", journal);
    Bytes killed = fileBytes(base);
    bool dataWritten = false;
    int syncs = 0;
    for (const Event& e : events) {
        syncs += e.kind == 'S';
        if (syncs >= 2 && isHeaderArea(e) && dataWritten) // past the open's header
            break;
        dataWritten = dataWritten || (syncs >= 2 && e.kind == 'W' && !isHeaderArea(e));
        applyWrite(killed, e);
    }
    ASSERT_TRUE(dataWritten);
    ASSERT_TRUE(std::equal(crafted.begin(), crafted.begin() + long(kMaxBlockData), killed.begin() + long(blocks[0])))
        << "the save should lay the attachment out as it did before";
    const std::string path = psttest::tempPath("crafted-killed.pst");
    writeImage(path, killed);

    // The file takes new items, in this session and the next, and its
    // counters stay where its writers' ids are. Each fake is taken for a
    // block or a page (a page's trailer replaces a block's).
    std::set<int> expected = before;
    for (int session = 0; session < 2; ++session) {
        Store store = Store::open(path);
        EXPECT_EQ(store.farLeftovers(), session == 0 ? uint64_t(fakes) : 0u) << "session " << session;
        for (int m = 40 + session * 5; m < 45 + session * 5; ++m) {
            Folder folder = store.ipmSubtree().findOrCreatePath({crashtest::folderOf(m)});
            EXPECT_NO_THROW(crashtest::mail(folder, m).save()) << "message " << m;
            expected.insert(m);
        }
        store.close();
    }
    EXPECT_EQ(crashtest::messagesIn(path), expected);
    FileIo file(path, FileIo::Mode::Read);
    const Header header = Header::read(file);
    EXPECT_LT(header.nextBid, uint64_t(1) << 32);
    EXPECT_LT(header.nextPageBid, uint64_t(1) << 32);
}
