// Files whose allocation maps cannot be trusted, files another writer holds,
// and structures crafted to loop or to ask for huge allocations: each is
// survived or refused with the library's own error, and nothing a file held
// is lost.
#include "platform/pst/ndb/file_io.h"
#include "platform/pst/store.h"

#include "pst_file_surgery.h"
#include "pst_test_support.h"

#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using namespace pst;

namespace {

// A store spread over several allocation regions: mail with attachments in
// three folders, a message with 350 attachments (a two-level subnode tree)
// and a named property.
std::string writeBase(const QString& name, int messages = 45)
{
    const std::string path = psttest::tempPath(name);
    Store s = Store::create(path, CreateOptions{u"Base", CryptMethod::None, Durability::Off});
    std::vector<Folder> folders;
    for (const char16_t* f : {u"Inbox", u"Sent", u"Archive"})
        folders.push_back(s.ipmSubtree().createChild(f));
    // Messages go round-robin over the three folders, so 45 messages give 15 each. Odd-numbered
    // ones get a 20000-byte attachment and even ones none, which is what checkedMessages later
    // compares against.
    for (int i = 0; i < messages; ++i)
        psttest::addMail(folders[size_t(i % 3)], u"Base " + fromUtf8(std::to_string(i)), i % 2 ? 20000 : 0);
    // This adds one message beyond the count given, which is why the tests expect messages + 1 (45
    // + 1, 6 + 1, 3 + 1, 12 + 1).
    Message many = folders[0].createMessage();
    many.setSubject(u"Many parts");
    // The multi-valued string written here is the one the "multi-valued property" crafted case
    // later finds by its bytes.
    many.setNamed(NamedProperty::byName(psetid::PublicStrings, u"Keywords"), PropValue::multiString({u"k"}));
    // Each attachment holds 10 copies of uint8_t(i), which wraps at 256, so p256 holds the same
    // bytes as p0. Only the count is checked later.
    for (int i = 0; i < 350; ++i)
        many.addAttachment(Attachment::make(u"p" + fromUtf8(std::to_string(i)) + u".txt", Bytes(10, uint8_t(i))));
    many.save();
    // The store is closed so the whole file is on disk before a test patches it.
    s.close();
    return path;
}

// Returns what() of a library Error, or an empty string when fn returns normally. Any other
// exception passes through to the caller.
std::string errorOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

// Every message with its attachment bytes checked against what addMail wrote.
int checkedMessages(const std::string& path)
{
    // The second argument false opens the store as a reader. This is what lets the count run while
    // another writer holds the file.
    Store s = Store::open(path, false);
    int count = 0;
    // Only the IPM subtree's direct children are visited, so messages in deeper folders are not
    // counted.
    for (const Folder& f : s.ipmSubtree().children()) {
        for (uint32_t id : f.messageIds()) {
            StoredMessage m = f.message(id);
            ++count;
            // The "Many parts" message has no body or pattern to compare, so only its attachment
            // count is checked.
            if (m.subject() == u"Many parts") {
                EXPECT_EQ(m.attachments().size(), 350u);
                continue;
            }
            EXPECT_EQ(m.body(), u"Plain body of " + m.subject());
            // Messages without an attachment skip this loop. Each attachment must equal the
            // 20000-byte pattern seeded by its subject's length.
            for (const StoredAttachment& a : m.attachments())
                EXPECT_EQ(a.data(), psttest::pattern(20000, uint32_t(m.subject().size()))) << toUtf8(m.subject());
        }
    }
    return count;
}

} // namespace

TEST(PstDamagedFile, UntrustworthyMapsAreRebuiltAndNothingIsLost)
{
    struct Damage {
        const char* name;
        std::function<void(const std::string&)> apply;
    };
    // The first entry damages nothing and serves as the control: it is the only one with n == 1 at
    // the check below, and the only one expected to keep its maps.
    const std::vector<Damage> damages = {
        {"sound maps", [](const std::string&) {}},
        {"header marks the maps invalid", [](const std::string& p) { psttest::patchHeader(p, [](Header& h) { h.amapValid = 0; }); }},
        {"a map page with a bad checksum",
         [](const std::string& p) {
             // One byte at offset 100 into region 1's map page is overwritten, leaving a checksum
             // that no longer matches the page.
             FileIo f(p, FileIo::Mode::ReadWrite);
             const uint8_t junk = 0x5A;
             f.write(regionStart(1) + 100, &junk, 1);
         }},
        // Consistent checksums, but every region's map calls all data space
        // free: allocating from it would overwrite the mail.
        {"stale maps calling used space free",
         [](const std::string& p) {
             // The lambda only reads fileEof. It sets no header field, so it serves to read the
             // end of file before the loop.
             uint64_t eof = 0;
             psttest::patchHeader(p, [&](Header& h) { eof = h.fileEof; });
             // This visits every region whose start lies below the end of file, covering the first
             // region and each one after it.
             for (uint64_t n = 0; regionStart(n) < eof; ++n)
                 psttest::patchPage(p, regionStart(n), [&](uint8_t* page) {
                     // Clearing the bytes marks every page of the region free. Then one 0xFF byte
                     // per map page keeps the map pages themselves marked used, so only the data
                     // space is claimed free.
                     std::memset(page, 0, 496);
                     std::memset(page, 0xFF, mapPagesInRegion(n)); // a byte per map page
                 });
         }},
    };
    int n = 0;
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // n is incremented before the check below, so the first case sees n == 1.
        const std::string path = writeBase(QString("maps-%1.pst").arg(n++));
        d.apply(path);
        {
            // The database is opened for writing (true), under which the test expects a rebuild of
            // untrusted maps to show in mapsRebuilt().
            auto db = NodeDatabase::open(path, true, Durability::Off);
            EXPECT_EQ(db->mapsRebuilt(), n != 1);
        }
        {
            // Thirty more messages with 20000-byte attachments are written. If the maps still
            // called used space free, they would land on existing mail, and checkedMessages would
            // then find wrong bytes.
            Store s = Store::open(path);
            Folder more = s.ipmSubtree().createChild(u"More");
            for (int i = 0; i < 30; ++i)
                psttest::addMail(more, u"More " + fromUtf8(std::to_string(i)), 20000);
            s.close();
        }
        // The expected count is 45 base messages, plus "Many parts", plus 30 in "More".
        EXPECT_EQ(checkedMessages(path), 45 + 1 + 30);
        // The maps written by the store just closed must now be accepted as they are.
        auto db = NodeDatabase::open(path, true, Durability::Off);
        EXPECT_FALSE(db->mapsRebuilt()) << "maps written after the rebuild must be trusted";
    }
}

TEST(PstDamagedFile, HeaderClaimingMoreThanTheFileHoldsIsNotWritten)
{
    // A header whose end of file lies past the end of the file, or past its
    // data with the file grown to it as a hole (a rebuild would write a map
    // page for every region of the hole), is refused for writing at once; the
    // regions a power failure lost past the data are not.
    struct Case {
        const char* name;
        uint64_t claimed; // bytes past the file's end of file
        bool grown;       // the file grown to the claimed end as a hole
        bool refused;
    };
    // A GiB is 2^30 bytes.
    const uint64_t gib = uint64_t(1) << 30;
    for (const Case& c : {Case{"past the end of the file", 2 * kAMapCoverage, false, true},
                          Case{"16 GiB past its data", 16 * gib, true, true},
                          Case{"128 GiB past its data", 128 * gib, true, true},
                          Case{"two regions past its data, lost in a power failure", 2 * kAMapCoverage, true, false}}) {
        SCOPED_TRACE(c.name);
        const std::string path = writeBase("claim.pst", 6);
        const QByteArray before = psttest::readFile(QString::fromStdString(path));
        uint64_t fileEof = 0;
        psttest::patchHeader(path, [&](Header& h) {
            // The claim is rounded up to whole regions. For example, 2 * kAMapCoverage gives 2
            // regions, and 16 GiB gives 16 GiB / kAMapCoverage, rounded up. fileEof and amapLast
            // both move by that many regions.
            const uint64_t regions = (c.claimed + kAMapCoverage - 1) / kAMapCoverage;
            h.fileEof += regions * kAMapCoverage;
            h.amapLast += regions * kAMapCoverage;
            fileEof = h.fileEof;
        });
        // When grown, the file is extended to the claimed end, so the header and the file length
        // agree but the new part holds no data.
        if (c.grown)
            FileIo(path, FileIo::Mode::ReadWrite).resize(fileEof);
        // The first before.size() bytes after patching (the header changed) are kept, to show a
        // refused open leaves them untouched.
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray patched = file.read(before.size());
        file.close();
        const std::string error = errorOf([&] {
            Store s = Store::open(path);
            Folder more = s.ipmSubtree().createChild(u"More");
            psttest::addMail(more, u"More", 20000);
            s.close();
        });
        // This is the accepted case, two lost regions on a grown file. The write goes through: 6 +
        // "Many parts" + "More" makes 8 messages.
        if (!c.refused) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(checkedMessages(path), 7 + 1);
            continue;
        }
        // A refused open must name the file and say it cannot be opened for writing.
        EXPECT_NE(error.find("cannot be opened for writing"), std::string::npos) << error;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The length must stay what it was before the open: the grown length, or the original one.
        EXPECT_EQ(uint64_t(file.size()), c.grown ? fileEof : uint64_t(before.size()));
        EXPECT_EQ(file.read(before.size()), patched) << "the file is left as it was";
        // The refused file still reads back its 6 messages plus "Many parts".
        EXPECT_EQ(checkedMessages(path), 7); // still readable
    }
}

TEST(PstDamagedFile, SecondWriterIsRefused)
{
    const std::string path = writeBase("locked.pst", 3);
    {
        Store first = Store::open(path);
        // A second writer in the same process is refused while first is open. The message quotes
        // the path.
        const std::string error = errorOf([&] { Store::open(path); });
        EXPECT_NE(error.find("\"" + path + "\" is already open for writing"), std::string::npos) << error;
        // The count is 3 + "Many parts", read while first still holds the file.
        EXPECT_EQ(checkedMessages(path), 4); // readers are let in
        Folder inbox = *first.ipmSubtree().findChild(u"Inbox");
        psttest::addMail(inbox, u"First writer");
        first.close();
    }
    // A writer in another process holds the file until it ends.
    QProcess writer;
    // The helper program is started on this path with the arguments "append" and "0". Its first
    // line of output is taken as the sign that it holds the file.
    writer.start(PST_KILL_WRITER, {QString::fromStdString(path), "append", "0"});
    ASSERT_TRUE(writer.waitForStarted());
    // This waits up to 2 s per round until the helper prints a line or exits. If it exits first,
    // the assertion below fails and shows its standard error.
    while (writer.state() == QProcess::Running && !writer.canReadLine())
        writer.waitForReadyRead(2000);
    ASSERT_TRUE(writer.canReadLine()) << writer.readAllStandardError().toStdString();
    const std::string error = errorOf([&] { Store::open(path); });
    EXPECT_NE(error.find("is already open for writing"), std::string::npos) << error;
    // Killing the helper ends its hold on the file, so the following open as a writer must
    // succeed.
    writer.kill();
    writer.waitForFinished();
    Store again = Store::open(path);
    EXPECT_TRUE(again.ipmSubtree().findChild(u"Inbox"));
}

namespace {

// Another process holding a lock on the file until release() (or the end of
// the object): flock() or a POSIX record lock, shared or exclusive.
class LockHolder {
public:
    // The four ways another program may lock the file: flock() shared or exclusive, a lockf()
    // write lock, or an fcntl() read lock.
    enum Kind { FlockShared, FlockExclusive, RecordRead, RecordWrite };

    // The ready pipe carries the child's one-byte answer. The done pipe holds the child until the
    // parent closes its write end.
    LockHolder(const std::string& path, Kind kind)
    {
        int ready[2], done[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0)
            throw std::runtime_error("no pipe");
        // The lock is taken in a child process because POSIX record locks belong to a process: a
        // lock taken by the test process itself would not conflict with its own opens. The child
        // closes its copy of done's write end, or its read below would never see end of file.
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            // lockf() needs a descriptor open for writing, and an fcntl() read lock one open for
            // reading. If open fails, fd is -1, every lock call fails, and the answer is 'n'.
            const int fd = ::open(path.c_str(), kind == RecordWrite ? O_RDWR : O_RDONLY);
            bool locked = false;
            if (kind == FlockShared || kind == FlockExclusive) {
                // Without LOCK_NB, flock() waits until the lock is granted.
                locked = ::flock(fd, kind == FlockShared ? LOCK_SH : LOCK_EX) == 0;
            } else if (kind == RecordWrite) {
                // With length 0, lockf() locks from the current offset (0 after open) to the end
                // of the file and beyond. F_LOCK waits for the lock.
                locked = ::lockf(fd, F_LOCK, 0) == 0;
            } else {
                // The zeroed struct gives l_start 0 and l_len 0, which covers the whole file.
                // F_SETLK does not wait.
                struct flock l {};
                l.l_type = F_RDLCK;
                l.l_whence = SEEK_SET;
                locked = ::fcntl(fd, F_SETLK, &l) == 0;
            }
            const char answer = locked ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            char c;
            // read() returns 0 only once the parent closes m_done. The child then ends with _exit,
            // which drops its locks without running the exit handlers it copied from the test
            // process.
            while (::read(done[0], &c, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        m_done = done[1];
        char answer = 'n';
        // The parent blocks here until the child has answered. If the child dies first, read()
        // returns 0 and m_locked stays false.
        m_locked = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~LockHolder() { release(); }
    bool locked() const { return m_locked; }
    void release()
    {
        // A second call, such as the destructor's after an explicit release(), returns at once
        // because m_pid was set to -1.
        if (m_pid <= 0)
            return;
        ::close(m_done);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_done = -1;
    bool m_locked = false;
};

} // namespace

TEST(PstDamagedFile, LocksOfOtherProgramsKeepWritersOut)
{
    // Whichever way another program locks the file, a writer is refused, and
    // the message says whether that program reads or writes it.
    const std::string path = writeBase("other-locks.pst", 3);
    // The expected messages differ only in whether the other program writes or reads the file.
    const std::string writing = "\"" + path + "\" is already open for writing in another program";
    const std::string reading = "\"" + path + "\" is open for reading in another program";
    const std::vector<std::tuple<LockHolder::Kind, const char*, std::string>> cases = {
        {LockHolder::FlockExclusive, "flock, exclusive", writing},
        {LockHolder::FlockShared, "flock, shared", reading},
        {LockHolder::RecordWrite, "lockf", writing},
        {LockHolder::RecordRead, "fcntl read lock", reading},
    };
    for (const auto& [kind, name, message] : cases) {
        SCOPED_TRACE(name);
        // The holder lives for one case. It is released explicitly before the writer's open below,
        // and its destructor then does nothing.
        LockHolder other(path, kind);
        ASSERT_TRUE(other.locked());
        const std::string error = errorOf([&] { Store::open(path); });
        EXPECT_NE(error.find(message), std::string::npos) << error;
        // Readers are still let in while the other program holds its lock.
        EXPECT_EQ(checkedMessages(path), 4); // readers are let in
        other.release();
        Store s = Store::open(path);
        EXPECT_TRUE(s.ipmSubtree().findChild(u"Inbox"));
    }
    // And a writer's record lock keeps such a program out in turn.
    Store s = Store::open(path);
    const int fd = ::open(path.c_str(), O_RDWR);
    // F_TLOCK tries the lock without waiting and fails at once if a conflicting lock is held.
    EXPECT_NE(::lockf(fd, F_TLOCK, 0), 0);
    ::close(fd);
}

TEST(PstDamagedFile, CountersOutsideTheirRangeHandOutNothingReadersMisread)
{
    // Node counters of 0 would hand out ids in the range the format keeps for
    // its own nodes (folder 0x22, message 0x24): new ids start above it, and
    // the file stays readable.
    const std::string path = writeBase("counters.pst", 3);
    // Both counters are set to 0, which would otherwise hand out ids in the range the format keeps
    // for its own nodes.
    psttest::patchHeader(path, [](Header& h) {
        h.rgnid[NidTypeNormalFolder] = 0;
        h.rgnid[NidTypeNormalMessage] = 0;
    });
    uint32_t folderNid = 0, messageNid = 0;
    {
        Store s = Store::open(path);
        Folder added = s.ipmSubtree().createChild(u"Added");
        folderNid = added.nid();
        messageNid = psttest::addMail(added, u"Added mail");
        s.close();
    }
    // New ids must start above index 0x400, the low range the 0 counters would otherwise have
    // handed out.
    EXPECT_GT(nidIndex(folderNid), 0x400u);
    EXPECT_GT(nidIndex(messageNid), 0x400u);
    // The count is 3 base messages, plus "Many parts", plus "Added mail" in the new top-level
    // folder.
    EXPECT_EQ(checkedMessages(path), 5);
    // pffinfo is an outside reader, run only where installed. Its output must report the file as
    // 64-bit.
    if (psttest::haveTool("pffinfo")) {
        const QByteArray info = psttest::run("pffinfo", {QString::fromStdString(path)});
        EXPECT_TRUE(info.contains("64-bit")) << info.toStdString();
    }

    // Block, page and message id counters at their ends: the write is
    // refused, naming the file, no id is handed out twice, and the file keeps
    // what it held.
    const std::vector<std::pair<std::function<void(Header&)>, const char*>> wraps = {
        {[](Header& h) { h.nextBid = ~uint64_t(0) - 7; }, "has no block ids left"},
        {[](Header& h) { h.nextPageBid = ~uint64_t(0) - 1; }, "has no page ids left"},
        {[](Header& h) { h.rgnid[NidTypeNormalMessage] = (1u << 27) - 1; }, "has no node ids left"},
    };
    for (const auto& [patch, message] : wraps) {
        SCOPED_TRACE(message);
        Header before;
        // before keeps the unpatched header so the counters can be restored after the case.
        psttest::patchHeader(path, [&](Header& h) { before = h; patch(h); });
        {
            Store s = Store::open(path);
            Folder inbox = *s.ipmSubtree().findChild(u"Inbox");
            const std::string error = errorOf([&] {
                // Three mails are attempted, so the counter runs past its end even if the first
                // mail fits.
                for (int i = 0; i < 3; ++i)
                    psttest::addMail(inbox, u"Past the end " + fromUtf8(std::to_string(i)));
            });
            EXPECT_NE(error.find("\"" + path + "\" " + message), std::string::npos) << error;
        }
        // None of the attempted mails may appear, and nothing held before may be lost: still 5
        // messages.
        EXPECT_EQ(checkedMessages(path), 5);
        // Only the three counters are restored. This lets the next case start from counters that
        // are not at their ends.
        psttest::patchHeader(path, [&](Header& h) {
            h.nextBid = before.nextBid;
            h.nextPageBid = before.nextPageBid;
            h.rgnid = before.rgnid;
        });
    }
}

TEST(PstDamagedFile, CraftedStructuresAreReportedNotFollowed)
{
    using Bytes = pst::Bytes;
    struct Crafted {
        const char* name;
        std::function<void(const std::string&)> craft;
        std::function<void(const std::string&)> use;
    };
    // Reading every message is the use; the count itself is ignored.
    auto readAll = [](const std::string& p) { checkedMessages(p); };
    auto openForWriting = [](const std::string& p) { Store::open(p); };
    // A null name gives the nid of the IPM subtree itself.
    auto folderNid = [](const std::string& p, const char16_t* name) {
        Store s = Store::open(p, false);
        return name ? s.ipmSubtree().findChild(name)->nid() : s.ipmSubtree().nid();
    };
    // The folder's table node shares the folder's index with another nid type. Its data block id
    // is returned.
    auto tableBlock = [&](const std::string& p, uint32_t folder, uint32_t type) {
        auto db = NodeDatabase::open(p, false, Durability::Off);
        return db->node(makeNid(type, nidIndex(folder)))->bidData;
    };
    auto contentsTableBlock = [&](const std::string& p) {
        return tableBlock(p, folderNid(p, u"Inbox"), NidTypeContentsTable);
    };
    // The table's row index header: TCINFO names it.
    auto rowIndexHeader = [](const Bytes& block) {
        // The heap's user root id lies at offset 4 of the block, and bits 5-15 of a heap id give
        // the item index. The row index's heap id lies at offset 10 of TCINFO.
        const size_t info = psttest::heapItemOffset(block, (get32(&block[4]) >> 5) & 0x7FF);
        return psttest::heapItemOffset(block, (get32(&block[info + 10]) >> 5) & 0x7FF);
    };
    // Gives a row of a one-level row index another row id.
    auto renameRow = [&](Bytes& block, uint32_t from, uint32_t to) {
        // In the row index header, byte 3 holds the level count and bytes 4-7 the root item's heap
        // id.
        const size_t header = rowIndexHeader(block);
        ASSERT_EQ(block[header + 3], 0);
        const uint32_t leaf = get32(&block[header + 4]);
        const size_t begin = psttest::heapItemOffset(block, (leaf >> 5) & 0x7FF);
        // The next item's offset serves as the end of this one.
        const size_t end = psttest::heapItemOffset(block, ((leaf >> 5) & 0x7FF) + 1);
        // Leaf records are 8 bytes each, with the row id in their first 4 bytes.
        for (size_t off = begin; off + 8 <= end; off += 8) {
            if (get32(&block[off]) == from) {
                put32(&block[off], to);
                return;
            }
        }
        FAIL() << "no row " << from;
    };
    // A walk over the whole folder tree as a recursive reader makes it; a
    // tree deeper than the file's folders can be is a loop nobody reported.
    std::function<void(const Folder&, int)> walk = [&](const Folder& f, int depth) {
        // The walk gives up after 20 levels. Its runtime_error is not a library Error, so it is
        // reported as "not reported" below.
        if (depth > 20)
            throw std::runtime_error("the folder tree loops");
        for (const Folder& child : f.children())
            walk(child, depth + 1);
    };
    auto walkTree = [&](const std::string& p) { walk(Store::open(p, false).rootFolder(), 0); };
    const std::vector<Crafted> cases = {
        {"node B-tree index entry pointing at its own page",
         [](const std::string& p) {
             BlockRef root;
             psttest::patchHeader(p, [&](Header& h) { root = h.nbt; });
             psttest::patchPage(p, root.ib, [&](uint8_t* page) {
                 // Byte 491 of a B-tree page is its level. A level above 0 means the page holds
                 // index entries.
                 ASSERT_GT(page[491], 0);
                 // The first index entry's block id and offset are set to the root page itself.
                 put64(page + 8, root.bid);
                 put64(page + 16, root.ib);
             });
         },
         readAll},
        {"block B-tree index entry pointing at its own page",
         [](const std::string& p) {
             BlockRef root;
             psttest::patchHeader(p, [&](Header& h) { root = h.bbt; });
             psttest::patchPage(p, root.ib, [&](uint8_t* page) {
                 ASSERT_GT(page[491], 0);
                 // Entries are 24 bytes, so offset 24 + 8 is the second entry's block id and 24 +
                 // 16 its offset.
                 put64(page + 24 + 8, root.bid);
                 put64(page + 24 + 16, root.ib);
             });
         },
         openForWriting},
        {"XBLOCK listing itself",
         [](const std::string& p) {
             // The bid's bit 1 marks an internal block. A block starting with bytes 1, 1 lists
             // data blocks, and its first listed id, at offset 8, is set to its own.
             const uint64_t x = psttest::findBlock(p, [](uint64_t bid, const Bytes& b) { return (bid & 2) && b[0] == 1 && b[1] == 1; });
             ASSERT_NE(x, 0u);
             psttest::patchBlock(p, x, [&](Bytes& b) { put64(&b[8], x); });
         },
         readAll},
        {"SIBLOCK listing itself",
         [](const std::string& p) {
             // A block starting with bytes 2, 1 lists subnodes. The bid at offset 16 is its first
             // entry's block, which is set to itself.
             const uint64_t si = psttest::findBlock(p, [](uint64_t bid, const Bytes& b) { return (bid & 2) && b[0] == 2 && b[1] == 1; });
             ASSERT_NE(si, 0u);
             psttest::patchBlock(p, si, [&](Bytes& b) { put64(&b[16], si); });
         },
         readAll},
        {"table row index with 200 levels",
         [&](const std::string& p) {
             // The level count of the Inbox contents table's row index is set to 200.
             psttest::patchBlock(p, contentsTableBlock(p), [&](Bytes& b) { b[rowIndexHeader(b) + 3] = 200; });
         },
         readAll},
        {"table row index item listing itself on every level",
         [&](const std::string& p) {
             psttest::patchBlock(p, contentsTableBlock(p), [&](Bytes& b) {
                 const size_t header = rowIndexHeader(b);
                 const uint32_t root = get32(&b[header + 4]);
                 // With 8 levels, and every record of the root item pointing back at the root,
                 // each level leads to the same item again.
                 b[header + 3] = 8;
                 const size_t item = psttest::heapItemOffset(b, (root >> 5) & 0x7FF);
                 const size_t end = psttest::heapItemOffset(b, ((root >> 5) & 0x7FF) + 1);
                 for (size_t off = item; off + 8 <= end; off += 8)
                     put32(&b[off + 4], root);
             });
         },
         readAll},
        {"hierarchy row naming its own folder",
         [&](const std::string& p) {
             const uint32_t ipm = folderNid(p, nullptr);
             const uint32_t first = Store::open(p, false).ipmSubtree().children().front().nid();
             // The new id stays below the ids of the rows after it, so the leaf's row ids remain
             // in ascending order.
             ASSERT_LT(ipm, first);
             // The IPM subtree's hierarchy table now lists the subtree as its own child.
             psttest::patchBlock(p, tableBlock(p, ipm, NidTypeHierarchyTable), [&](Bytes& b) { renameRow(b, first, ipm); });
         },
         walkTree},
        {"hierarchy row naming its own folder, found by name",
         [&](const std::string& p) {
             const uint32_t ipm = folderNid(p, nullptr);
             const uint32_t first = Store::open(p, false).ipmSubtree().children().front().nid();
             psttest::patchBlock(p, tableBlock(p, ipm, NidTypeHierarchyTable), [&](Bytes& b) { renameRow(b, first, ipm); });
         },
         [](const std::string& p) { Store::open(p).ipmSubtree().findOrCreatePath({u"Inbox", u"New"}); }},
        {"contents row naming a message of another folder",
         [&](const std::string& p) {
             Store s = Store::open(p, false);
             const std::vector<uint32_t> inbox = s.ipmSubtree().findChild(u"Inbox")->messageIds();
             const std::vector<uint32_t> sent = s.ipmSubtree().findChild(u"Sent")->messageIds();
             // sent[0] lies between inbox[0] and inbox[1], so renaming the row keeps the leaf's
             // row ids in order.
             ASSERT_TRUE(inbox[0] < sent[0] && sent[0] < inbox[1]);
             psttest::patchBlock(p, contentsTableBlock(p), [&](Bytes& b) { renameRow(b, inbox[0], sent[0]); });
         },
         readAll},
        {"multi-valued property whose offsets leave its bytes",
         [](const std::string& p) {
             // These are the bytes of the one-string value {u"k"} that writeBase stored: a count
             // of 1, an offset of 8, then the UTF-16 "k".
             const uint8_t keywords[] = {1, 0, 0, 0, 8, 0, 0, 0, 'k', 0};
             auto holds = [&](auto& b) { return std::search(b.begin(), b.end(), std::begin(keywords), std::end(keywords)); };
             const uint64_t bid = psttest::findBlock(p, [&](uint64_t, const Bytes& b) { return holds(b) != b.end(); });
             ASSERT_NE(bid, 0u);
             // The string's offset is pointed at 0x7FFF, far past the value's 10 bytes.
             psttest::patchBlock(p, bid, [&](Bytes& b) { put32(&*(holds(b) + 4), 0x7FFF); });
         },
         readAll},
        {"name-to-id map with 0x7FFFFFF0 buckets",
         [](const std::string& p) {
             auto db = NodeDatabase::open(p, false, Durability::Off);
             const uint64_t bid = db->node(NidNameToIdMap)->bidData;
             // The database is closed before the block is patched in the file.
             db.reset();
             psttest::patchBlock(p, bid, [](Bytes& b) {
                 const uint8_t record[] = {0x01, 0x00, 0x03, 0x00, 251, 0, 0, 0};
                 auto at = std::search(b.begin(), b.end(), std::begin(record), std::end(record));
                 ASSERT_NE(at, b.end());
                 // The value 251 in the found record is rewritten as 0x7FFFFFF0.
                 put32(&*(at + 4), 0x7FFFFFF0);
             });
         },
         [](const std::string& p) {
             Store s = Store::open(p);
             Folder inbox = *s.ipmSubtree().findChild(u"Inbox");
             psttest::addMail(inbox, u"No new names"); // needs no new name: still fine
             Message m = inbox.createMessage();
             // Adding a new name is what must report the damage.
             m.setNamed(NamedProperty::byName(psetid::PublicStrings, u"Brand new"), PropValue::int32(1));
             m.save();
         }},
    };
    int n = 0;
    for (const Crafted& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file of 12 base messages.
        const std::string path = writeBase(QString("crafted-%1.pst").arg(n++), 12);
        c.craft(path);
        const std::string error = [&]() -> std::string {
            try {
                c.use(path);
            } catch (const Error& e) {
                return e.what();
            } catch (const std::runtime_error& e) {
                // An error other than the library's gets the prefix "not reported: " so the
                // failure shows it. If nothing was thrown, the empty string fails the check below.
                return std::string("not reported: ") + e.what();
            }
            return {};
        }();
        // Every case must end in the library's own error, naming the file as damaged.
        EXPECT_NE(error.find("\"" + path + "\" has a damaged"), std::string::npos) << "got: " << error;
    }
}
