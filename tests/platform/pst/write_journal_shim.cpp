// Loaded with LD_PRELOAD into a writer process, for the crash tests. Watches
// one file (PST_JOURNAL_FILE) as the operating system sees it:
//
//  * PST_JOURNAL_OUT: appends every write (offset and bytes), size change
//    and flush (fdatasync, fsync) of the file to this journal, and the marks
//    the writer adds through pst_journal_mark(); flushes of the file are
//    recorded, not made (the journal stands for the disk);
//  * PST_JOURNAL_CLOCK_STEP_MS: each reading of the monotonic clock is that
//    much later than the one before, so that a policy that flushes once a
//    second flushes every few commits;
//  * PST_JOURNAL_DISK_PAGES: the disk has room for that many 4 KB pages of
//    the file; a write that needs another page fails with ENOSPC, as on a
//    full disk (writes over pages the file already has succeed);
//  * PST_JOURNAL_HEADER_SYNCS: a flush of the watched file after a write of
//    its first sector (a new file header being made lasting) appends "made"
//    to this file, or "failed" when it fails: it fails with EIO while the
//    file PST_JOURNAL_HEADER_SYNCS_FAIL_WHILE exists (the flushes of a disk
//    that fails its writes for a while).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Shim {
    const char* path = std::getenv("PST_JOURNAL_FILE");
    int journal = -1;
    long clockStepMs = 0;
    long diskPages = -1;
    const char* headerSyncs = std::getenv("PST_JOURNAL_HEADER_SYNCS");
    const char* headerSyncsFailWhile = std::getenv("PST_JOURNAL_HEADER_SYNCS_FAIL_WHILE");
    bool headerWritten = false; // since the last flush
    dev_t dev = 0;
    ino_t ino = 0;
    bool known = false;
    std::vector<bool> pages; // pages of the file that the disk holds
    long usedPages = 0;
    long clockReadings = 0;

    Shim()
    {
        if (const char* out = std::getenv("PST_JOURNAL_OUT"))
            journal = ::open(out, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (const char* step = std::getenv("PST_JOURNAL_CLOCK_STEP_MS"))
            clockStepMs = std::atol(step);
        if (const char* disk = std::getenv("PST_JOURNAL_DISK_PAGES"))
            diskPages = std::atol(disk);
    }

    bool watched(int fd)
    {
        if (!path)
            return false;
        struct stat st {};
        if (!known) {
            struct stat file {};
            if (::stat(path, &file) != 0)
                return false;
            dev = file.st_dev;
            ino = file.st_ino;
            known = true;
            markPages(0, uint64_t(file.st_size));
        }
        return ::fstat(fd, &st) == 0 && st.st_dev == dev && st.st_ino == ino;
    }

    void markPages(uint64_t from, uint64_t to)
    {
        for (uint64_t p = from / 4096; p < (to + 4095) / 4096; ++p) {
            if (p >= pages.size())
                pages.resize(p + 1);
            if (!pages[p]) {
                pages[p] = true;
                ++usedPages;
            }
        }
    }

    long newPages(uint64_t from, uint64_t to) const
    {
        long n = 0;
        for (uint64_t p = from / 4096; p < (to + 4095) / 4096; ++p)
            n += p >= pages.size() || !pages[p];
        return n;
    }

    void record(char kind, uint64_t a, uint64_t b, const void* data = nullptr)
    {
        if (journal < 0)
            return;
        uint8_t head[17];
        head[0] = uint8_t(kind);
        std::memcpy(head + 1, &a, 8);
        std::memcpy(head + 9, &b, 8);
        (void)!::write(journal, head, sizeof head);
        if (data && b > 0) {
            const auto* p = static_cast<const uint8_t*>(data);
            for (uint64_t left = b; left > 0;) {
                const ssize_t n = ::write(journal, p, left);
                if (n <= 0)
                    break;
                p += n;
                left -= uint64_t(n);
            }
        }
    }
};

Shim& shim()
{
    static Shim s;
    return s;
}

template <typename F>
F real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

ssize_t watchedWrite(ssize_t (*next)(int, const void*, size_t, off_t), int fd, const void* buf, size_t n, off_t off)
{
    Shim& s = shim();
    if (!s.watched(fd))
        return next(fd, buf, n, off);
    const uint64_t from = uint64_t(off), to = uint64_t(off) + n;
    if (s.diskPages >= 0 && s.usedPages + s.newPages(from, to) > s.diskPages) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t written = next(fd, buf, n, off);
    if (written > 0) {
        s.markPages(from, from + uint64_t(written));
        s.record('W', from, uint64_t(written), buf);
        s.headerWritten = s.headerWritten || from < 512;
    }
    return written;
}

int watchedTruncate(int (*next)(int, off_t), int fd, off_t size)
{
    Shim& s = shim();
    const int r = next(fd, size);
    if (r == 0 && s.watched(fd)) {
        for (uint64_t p = (uint64_t(size) + 4095) / 4096; p < s.pages.size(); ++p) {
            if (s.pages[p]) {
                s.pages[p] = false;
                --s.usedPages;
            }
        }
        s.record('T', uint64_t(size), 0);
    }
    return r;
}

int watchedSync(int (*next)(int), int fd)
{
    // The journal stands for the disk: a flush of the watched file is recorded, not made.
    Shim& s = shim();
    if (!s.watched(fd))
        return next(fd);
    if (s.headerWritten && s.headerSyncs) {
        const bool fails = s.headerSyncsFailWhile && ::access(s.headerSyncsFailWhile, F_OK) == 0;
        const int log = ::open(s.headerSyncs, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (log >= 0) {
            (void)!::write(log, fails ? "failed\n" : "made\n", fails ? 7 : 5);
            ::close(log);
        }
        if (fails) {
            errno = EIO;
            return -1;
        }
    }
    s.headerWritten = false;
    s.record('S', 0, 0);
    return 0;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void pst_journal_mark(char kind, uint64_t value)
{
    shim().record(kind, value, 0);
}

__attribute__((visibility("default"))) ssize_t pwrite(int fd, const void* buf, size_t n, off_t off)
{
    static auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return watchedWrite(next, fd, buf, n, off);
}

__attribute__((visibility("default"))) ssize_t pwrite64(int fd, const void* buf, size_t n, off_t off)
{
    static auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    return watchedWrite(next, fd, buf, n, off);
}

__attribute__((visibility("default"))) int ftruncate(int fd, off_t size)
{
    static auto next = real<int (*)(int, off_t)>("ftruncate");
    return watchedTruncate(next, fd, size);
}

__attribute__((visibility("default"))) int ftruncate64(int fd, off_t size)
{
    static auto next = real<int (*)(int, off_t)>("ftruncate64");
    return watchedTruncate(next, fd, size);
}

__attribute__((visibility("default"))) int fdatasync(int fd)
{
    static auto next = real<int (*)(int)>("fdatasync");
    return watchedSync(next, fd);
}

__attribute__((visibility("default"))) int fsync(int fd)
{
    static auto next = real<int (*)(int)>("fsync");
    return watchedSync(next, fd);
}

__attribute__((visibility("default"))) int clock_gettime(clockid_t clock, struct timespec* ts)
{
    static auto next = real<int (*)(clockid_t, struct timespec*)>("clock_gettime");
    const int r = next(clock, ts);
    Shim& s = shim();
    if (r == 0 && clock == CLOCK_MONOTONIC && s.clockStepMs > 0) {
        // A fixed start, then one step per reading.
        const long long ms = 1000000 + (s.clockReadings++) * s.clockStepMs;
        ts->tv_sec = time_t(ms / 1000);
        ts->tv_nsec = long(ms % 1000) * 1000000;
    }
    return r;
}

} // extern "C"
