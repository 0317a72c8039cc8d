// The writable open of a PST file whose last writer did not close it (a killed
// engine, a power failure): the maps rebuilt and the unreferenced space read
// for leftovers of lost commits, against the open of the same file closed.
//
//   pst_open [folder] [MiB ...]   writes mail-mix files of these sizes (1024
//       and 4096 unless told) into the folder, where they are kept for the
//       next run, and prints for each the open of the closed file and the
//       unclean open, with its file's pages in the system's cache (warm) and
//       not (cold): medians of 5;
//   pst_open open PATH [cold]     one writable open of PATH, which it leaves
//       as a killed writer does (unclean again); cold: the file's pages are
//       dropped from the system's cache first. Timing this whole process for
//       two builds of the library, in turns, compares their opens.
#include "common/bench_figures.h"
#include "common/bench_usage.h"
#include "platform/pst/store.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace pst;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

uint64_t fileBytes(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

// The file's pages leave the system's cache (written out first).
void dropCache(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The mail mix of bench/pst_write (4 KiB body, 3 recipients, every 10th
// message a 100 KiB attachment, 50 folders) under the default policy, as the
// engine writes, until the file has the size.
void writeMailMix(const std::string& path, uint64_t size)
{
    std::remove(path.c_str());
    const std::u16string body(2048, u'x');
    Bytes attachment(100 * 1024);
    for (size_t i = 0; i < attachment.size(); ++i)
        attachment[i] = uint8_t(i * 2654435761u >> 24);
    Store store = Store::create(path);
    std::vector<Folder> folders;
    for (int f = 0; f < 50; ++f)
        folders.push_back(store.ipmSubtree().createChild(u"Folder " + fromUtf8(std::to_string(f))));
    for (int i = 0; store.fileSize() < size; ++i) {
        Message m = folders[size_t(i % 50)].createMessage(u"IPM.Note");
        m.setSubject(u"Benchmark message " + fromUtf8(std::to_string(i)));
        m.setBody(body);
        m.set(tag::ClientSubmitTime, PropValue::time(FileTime::fromUnix(1600000000 + i)));
        m.addRecipient(Recipient::make(u"Ann Archer", u"ann@example.com", kRecipTo));
        m.addRecipient(Recipient::make(u"Bob Baker", u"bob@example.com", kRecipTo));
        m.addRecipient(Recipient::make(u"Carl Cole", u"carl@example.com", kRecipCc));
        if (i % 10 == 0)
            m.addAttachment(Attachment::make(u"attachment.bin", attachment));
        m.save();
    }
    store.close();
}

// A writable open of the file, left as a killed writer leaves it: the
// process ends without closing the store.
int openAndLeave(const std::string& path, bool cold)
{
    if (cold)
        dropCache(path);
    try {
        Store store = Store::open(path);
        std::fflush(stdout);
        std::_Exit(0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// Seconds of one writable open in a child process (which ends as a killed
// writer does, when unclean), the file's pages first dropped when cold.
double timedOpen(const std::string& path, bool unclean, bool cold)
{
    if (cold)
        dropCache(path);
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            Store store = Store::open(path);
            if (!unclean)
                store.close();
            std::_Exit(0); // before the store's destructor would close it
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            std::_Exit(1);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double s = seconds(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("  the open failed\n");
    return s;
}

} // namespace

constexpr char kUsage[] =
    "usage: pst_open [FOLDER] [MiB ...]\n"
    "       pst_open open PATH [cold]\n"
    "Times the writable open of mail-mix PST files of these sizes (1024 and 4096\n"
    "unless told, kept in FOLDER, default the current one) closed and left unclean,\n"
    "warm and cold; medians of 5. \"open\": one writable open of PATH, left unclean\n"
    "(cold: the file's pages dropped from the system's cache first).\n";

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::answerUsage(argc, argv, kUsage);
    if (argc > 2 && std::string(argv[1]) == "open")
        return openAndLeave(argv[2], argc > 3 && std::string(argv[3]) == "cold");
    const std::string dir = argc > 1 ? argv[1] : ".";
    std::vector<uint64_t> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(bench::countOption(kUsage, "MiB", argv[i]));
    if (sizes.empty())
        sizes = {1024, 4096};
    for (uint64_t mib : sizes) {
        const std::string path = dir + "/pst_open_" + std::to_string(mib) + ".pst";
        if (fileBytes(path) < (mib << 20)) {
            const auto t = Clock::now();
            writeMailMix(path, mib << 20);
            std::printf("wrote %s (%.0f MiB) in %.0f s\n", path.c_str(), double(fileBytes(path)) / (1 << 20), seconds(t));
        }
        timedOpen(path, false, false); // closed as it was written
        std::vector<double> clean, warm, cold;
        for (int run = 0; run < 5; ++run) {
            clean.push_back(timedOpen(path, false, false));
            timedOpen(path, true, false); // the writer that did not close it
            warm.push_back(timedOpen(path, true, false));
            cold.push_back(timedOpen(path, true, true));
            timedOpen(path, false, false); // closed again
        }
        std::printf("%llu MiB file: open for writing %.3f s closed, %.3f s unclean (%.3f s cold), medians of 5\n",
                    (unsigned long long)mib, bench::median(clean), bench::median(warm), bench::median(cold));
    }
    return 0;
}
