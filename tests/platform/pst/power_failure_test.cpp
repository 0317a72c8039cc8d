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
// writer was killed in the middle of a save: the blocks and pages that save
// left on the disk never show in place of what the new writer saved.
#include "crash_test_support.h"
#include "crash_writer_mail.h"

#include "platform/pst/ndb/format.h"
#include "platform/pst/store.h"

#include "pst_file_surgery.h"
#include "pst_test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

class ImageChecker {
public:
    // otherBytes: the messages that must read back with the other bytes.
    explicit ImageChecker(std::string scratch, std::set<int> otherBytes = {})
        : m_scratch(std::move(scratch)), m_otherBytes(std::move(otherBytes))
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
        write(m_scratch, image);
        std::set<int> found;
        try {
            found = crashtest::messagesIn(m_scratch, m_otherBytes);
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
        if (m_opened % 8 == 1)
            checkWritable(image, found, how);
    }

    int opened() const { return m_opened; }

private:
    static void write(const std::string& path, const Bytes& image)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    }

    // A writer takes the image over, appends a message and closes it with maps
    // that account for every byte.
    void checkWritable(const Bytes& image, std::set<int> found, const std::string& how)
    {
        const std::string path = m_scratch + "-w";
        write(path, image);
        try {
            Store store = Store::open(path, true, Durability::Off); // a scratch file: no flushes needed
            Folder folder = store.ipmSubtree().findOrCreatePath({u"Taken over"});
            crashtest::mail(folder, 1000).save();
            store.close();
            found.insert(1000);
            EXPECT_EQ(crashtest::messagesIn(path, m_otherBytes), found) << how << ", taken over";
            const psttest::MapAccount account = psttest::mapAccount(path);
            EXPECT_EQ(account.unreferencedUsed, 0u) << how << ", taken over";
            EXPECT_EQ(account.referencedFree, 0u) << how << ", taken over";
        } catch (const Error& e) {
            ADD_FAILURE() << how << ", taken over: " << e.what();
        }
    }

    std::string m_scratch;
    std::set<int> m_otherBytes;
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
        std::vector<Event> ascending = pending;
        std::stable_sort(ascending.begin(), ascending.end(), [](const Event& x, const Event& y) {
            return (x.kind == 'T' ? 0 : x.a + 1) < (y.kind == 'T' ? 0 : y.a + 1);
        });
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

TEST(PstPowerFailure, NoCrashImageOfARecoveryShowsBytesALostCommitLeftBehind)
{
    // A closed file of twenty messages in three folders.
    const std::string base = psttest::tempPath("lost-base.pst");
    ASSERT_EQ(crashtest::runWriter({"journal", QString::fromStdString(base), "20"}, base, {}).exitCode, 0);
    const std::set<int> before = crashtest::messagesIn(base);
    ASSERT_EQ(before.size(), 20u);

    // A session opens it and saves a message of two data trees (a 15 KB body,
    // a 9 KB attachment); it is killed after the save's blocks, pages and
    // maps were written, before its commit slot was: they stay on the disk.
    const std::string lost = psttest::tempPath("lost.pst");
    std::filesystem::copy_file(base, lost);
    QByteArray lostJournal;
    const std::vector<Event> lostEvents = journalOf({"append", QString::fromStdString(lost), "28", "1", "0"}, lost,
                                                    psttest::tempPath("lost.journal"), "1", lostJournal);
    Bytes killed = fileBytes(base);
    bool dataWritten = false;
    for (const Event& e : lostEvents) {
        const bool headerArea = e.kind == 'W' && e.a < kFirstAMapOffset;
        if (headerArea && dataWritten)
            break;
        dataWritten = dataWritten || (e.kind == 'W' && !headerArea);
        applyWrite(killed, e);
    }
    ASSERT_TRUE(dataWritten);

    // The next session saves the same message and eleven more, each of the
    // same subject and sizes with other bytes, flushing every few commits.
    const std::string recovery = psttest::tempPath("recovery.pst");
    {
        std::ofstream out(recovery, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(killed.data()), std::streamsize(killed.size()));
    }
    QByteArray journal;
    const std::vector<Event> events = journalOf({"append", QString::fromStdString(recovery), "28", "12", "1"}, recovery,
                                                psttest::tempPath("recovery.journal"), "170", journal);
    std::set<int> recovered;
    for (int n = 28; n < 40; ++n)
        recovered.insert(n);

    // Whatever part of its writes reached the disk, the commit that opening
    // adopts shows each message with the bytes the recovery saved.
    ImageChecker checker(psttest::tempPath("recovery-image.pst"), recovered);
    const JournalRun run = checkJournalImages(events, killed, before, false, checker);
    std::set<int> all = before;
    all.insert(recovered.begin(), recovered.end());
    EXPECT_EQ(run.saved, all);
    EXPECT_GT(run.flushes, 3);
    EXPECT_EQ(crashtest::messagesIn(recovery, recovered), all);
}
