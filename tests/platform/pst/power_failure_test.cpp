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
#include <fstream>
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
    explicit ImageChecker(std::string scratch) : m_scratch(std::move(scratch)) {}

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
            found = crashtest::messagesIn(m_scratch);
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
            EXPECT_EQ(crashtest::messagesIn(path), found) << how << ", taken over";
            const psttest::MapAccount account = psttest::mapAccount(path);
            EXPECT_EQ(account.unreferencedUsed, 0u) << how << ", taken over";
            EXPECT_EQ(account.referencedFree, 0u) << how << ", taken over";
        } catch (const Error& e) {
            ADD_FAILURE() << how << ", taken over: " << e.what();
        }
    }

    std::string m_scratch;
    std::map<size_t, size_t> m_seen;
    int m_opened = 0;
};

} // namespace

TEST(PstPowerFailure, EveryCrashImageHoldsEveryFlushedMessage)
{
    const std::string path = psttest::tempPath("journaled.pst");
    const std::string journalPath = psttest::tempPath("journaled.journal");
    QProcessEnvironment settings;
    settings.insert("PST_JOURNAL_OUT", QString::fromStdString(journalPath));
    settings.insert("PST_JOURNAL_CLOCK_STEP_MS", "170"); // a flush every six commits or so
    const int count = 60;
    const crashtest::WriterRun run = crashtest::runWriter({"journal", QString::fromStdString(path), QString::number(count)},
                                                          path, settings);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QFile journalFile(QString::fromStdString(journalPath));
    ASSERT_TRUE(journalFile.open(QIODevice::ReadOnly));
    const QByteArray journal = journalFile.readAll();
    const std::vector<Event> events = parseJournal(journal);

    ImageChecker checker(psttest::tempPath("image.pst"));
    std::mt19937 random(2024);
    Bytes disk;                  // what the last completed flush left on the disk
    std::vector<Event> pending;  // written since
    std::set<int> saved, flushed;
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
        for (const auto& [name, order] : {std::pair{"in order", &pending}, std::pair{"ascending offsets", &ascending},
                                          std::pair{"header area first", &headerFirst}}) {
            std::vector<size_t> lengths = prefixes(order->size());
            if (order == &pending) {
                // Also the file as a process killed right after each save leaves it.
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
    int flushes = 0;
    for (const Event& e : events) {
        if (e.kind == 'W' || e.kind == 'T') {
            pending.push_back(e);
        } else if (e.kind == 'M') {
            saved.insert(int(e.a));
            savedAt.emplace_back(pending.size(), int(e.a));
        } else if (e.kind == 'S') {
            // Before the first flush the store is still being created.
            if (flushes > 0)
                crashImages();
            for (const Event& w : pending)
                applyWrite(disk, w);
            pending.clear();
            savedAt.clear();
            flushed = saved;
            ++flushes;
        }
    }
    crashImages();
    EXPECT_EQ(saved.size(), size_t(count));
    EXPECT_GT(flushes, 15) << "the clock steps should make the group policy flush every few commits";
    EXPECT_GT(checker.opened(), 100);
    EXPECT_EQ(crashtest::messagesIn(path), saved);
}
