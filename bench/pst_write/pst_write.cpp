// Writes PST files the way the engine does and prints figures (medians of
// several runs where a run is short):
//
//  * the mail mix (4 KiB bodies, 3 recipients, every 10th message with a
//    100 KiB attachment): one large file under off; 200,000 messages under the
//    default policy, with the time per 1,000 messages in the first and the
//    last tenth (and, fair to a machine whose speed drifts, a first tenth
//    into a new file and one more tenth into the grown one, written in
//    turns), and the same for 20,000 messages into one folder; the same
//    short run under each durability policy (speed and file size, each
//    against off), and the group policy on the mail without attachments;
//  * the attachment-heavy mix (one 256 KiB to 2 MiB attachment per message)
//    against dd writing the same number of bytes, to the system's cache and
//    through to the disk;
//  * 5,000 sibling folders created one by one;
//  * the first message added to a folder of 200,000 after reopening: time and
//    the memory it takes;
//  * reading back (our reader and pffexport), and opening a 2 GiB file to
//    append one message.
//
//   pst_write [folder for the files] [messages of the mail mix] [group]
//
// With "group", only the 200,000 messages under the default policy, so that
// two builds can be timed against each other on that run alone.
#include "common/bench_figures.h"
#include "common/bench_usage.h"
#include "platform/pst/store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace pst;
using bench::median;
using bench::statusKb;
using Clock = std::chrono::steady_clock;

extern char** environ;

namespace {

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Processor time of the process so far, user and system.
double processCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// Starts the peak-memory count afresh (Linux: writing 5 to clear_refs).
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

uint64_t fileBytes(const std::string& path)
{
    std::ifstream probe(path, std::ios::binary | std::ios::ate);
    return uint64_t(probe.tellg());
}

void syncFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::close(fd);
    }
}

// Runs a program with its output thrown away; returns its exit code.
int runProgram(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Bytes patternBytes(size_t size, int seed)
{
    Bytes b(size);
    uint32_t x = uint32_t(seed) * 2654435761u + 1;
    for (auto& c : b) {
        x = x * 1664525u + 1013904223u;
        c = uint8_t(x >> 24);
    }
    return b;
}

void writeMessage(Folder& folder, int i, const std::u16string& body, const Bytes* attachment)
{
    Message m = folder.createMessage(u"IPM.Note");
    m.setSubject(u"Benchmark message " + fromUtf8(std::to_string(i)));
    m.setBody(body);
    m.set(tag::SenderName, PropValue::string(u"Sam Sender"));
    m.set(tag::SenderEmailAddress, PropValue::string(u"sam@example.com"));
    m.set(tag::ClientSubmitTime, PropValue::time(FileTime::fromUnix(1600000000 + i)));
    m.set(tag::MessageDeliveryTime, PropValue::time(FileTime::fromUnix(1600000000 + i)));
    m.addRecipient(Recipient::make(u"Ann Archer", u"ann@example.com", kRecipTo));
    m.addRecipient(Recipient::make(u"Bob Baker", u"bob@example.com", kRecipTo));
    m.addRecipient(Recipient::make(u"Carl Cole", u"carl@example.com", kRecipCc));
    m.setRead(i % 3 != 0);
    if (attachment)
        m.addAttachment(Attachment::make(u"attachment.bin", *attachment));
    m.save();
}

const char* policyName(Durability d)
{
    return d == Durability::Off ? "off" : d == Durability::Group ? "group" : "every commit";
}

struct MixRun {
    double rate = 0;          // messages per second, close included
    double firstTenth = 0;    // seconds per 1,000 messages in the first tenth of the run
    double lastTenth = 0;     // and in the last tenth
    double firstTenthCpu = 0; // the same in processor time (user and system), which
    double lastTenthCpu = 0;  // waiting for the disk does not count
    uint64_t fileBytes = 0;
};

// The mail mix spread over some folders, 50 unless told (without its
// attachments when plain).
MixRun mailMix(const std::string& path, int count, Durability durability, bool plain = false, int folderCount = 50)
{
    std::remove(path.c_str());
    const std::u16string body(2048, u'x'); // 4 KiB of UTF-16
    const Bytes attachment = patternBytes(100 * 1024, 1);
    MixRun run;
    auto start = Clock::now();
    Store store = Store::create(path, CreateOptions{u"Personal Folders", CryptMethod::None, durability});
    std::vector<Folder> folders;
    for (int f = 0; f < folderCount; ++f)
        folders.push_back(store.ipmSubtree().createChild(u"Folder " + fromUtf8(std::to_string(f))));
    const int tenth = std::max(1, count / 10);
    Clock::time_point tenthStart = Clock::now();
    double tenthStartCpu = processCpuSeconds();
    for (int i = 0; i < count; ++i) {
        if (i == count - tenth) {
            tenthStart = Clock::now();
            tenthStartCpu = processCpuSeconds();
        }
        writeMessage(folders[size_t(i % folderCount)], i, body, i % 10 == 0 && !plain ? &attachment : nullptr);
        if (i + 1 == tenth) {
            run.firstTenth = seconds(tenthStart) * 1000 / tenth;
            run.firstTenthCpu = (processCpuSeconds() - tenthStartCpu) * 1000 / tenth;
        }
    }
    run.lastTenth = seconds(tenthStart) * 1000 / tenth;
    run.lastTenthCpu = (processCpuSeconds() - tenthStartCpu) * 1000 / tenth;
    store.close();
    run.rate = count / seconds(start);
    run.fileBytes = fileBytes(path);
    return run;
}

// A first tenth into a new file and one more tenth into the grown file of a mail
// mix run (reopened), written in turns of a tenth of a tenth, so that a machine
// whose speed drifts during a long run slows both alike; seconds per 1,000
// messages of each, the new file first.
std::pair<double, double> tenthsInTurns(const std::string& grownPath, int grownCount, int folderCount)
{
    const std::u16string body(2048, u'x');
    const Bytes attachment = patternBytes(100 * 1024, 1);
    const std::string newPath = grownPath + ".new";
    std::remove(newPath.c_str());
    Store grown = Store::open(grownPath, true, Durability::Group);
    Store fresh = Store::create(newPath, CreateOptions{u"Personal Folders", CryptMethod::None, Durability::Group});
    std::vector<Folder> grownFolders, freshFolders;
    for (int f = 0; f < folderCount; ++f) {
        const std::u16string name = u"Folder " + fromUtf8(std::to_string(f));
        grownFolders.push_back(*grown.ipmSubtree().findChild(name));
        freshFolders.push_back(fresh.ipmSubtree().createChild(name));
    }
    const int tenth = std::max(1, grownCount / 10), turn = std::max(1, tenth / 10);
    double newSeconds = 0, grownSeconds = 0;
    int written = 0;
    for (; written < tenth; written += turn) {
        auto t = Clock::now();
        for (int i = written; i < written + turn; ++i)
            writeMessage(freshFolders[size_t(i % folderCount)], i, body, i % 10 == 0 ? &attachment : nullptr);
        newSeconds += seconds(t);
        t = Clock::now();
        for (int i = grownCount + written; i < grownCount + written + turn; ++i)
            writeMessage(grownFolders[size_t(i % folderCount)], i, body, i % 10 == 0 ? &attachment : nullptr);
        grownSeconds += seconds(t);
    }
    fresh.close();
    grown.close();
    std::remove(newPath.c_str());
    return {newSeconds * 1000 / written, grownSeconds * 1000 / written};
}

double mib(uint64_t bytes) { return double(bytes) / (1 << 20); }

// The attachment-heavy mix; returns seconds (with a final flush when toDisk).
double attachmentMix(const std::string& path, const std::vector<Bytes>& attachments, int count, bool toDisk)
{
    std::remove(path.c_str());
    const std::u16string body(512, u'x');
    auto start = Clock::now();
    Store store = Store::create(path, CreateOptions{u"Personal Folders", CryptMethod::None, Durability::Off});
    Folder folder = store.ipmSubtree().createChild(u"Attachments");
    for (int i = 0; i < count; ++i)
        writeMessage(folder, i, body, &attachments[size_t(i) % attachments.size()]);
    store.close();
    if (toDisk)
        syncFile(path);
    return seconds(start);
}

double ddSeconds(const std::string& path, uint64_t bytes, bool toDisk)
{
    std::remove(path.c_str());
    std::vector<std::string> args = {"dd", "if=/dev/zero", "of=" + path, "bs=1M",
                                     "count=" + std::to_string((bytes + (1 << 20) - 1) >> 20), "status=none"};
    if (toDisk)
        args.push_back("conv=fdatasync");
    auto start = Clock::now();
    if (runProgram(args) != 0)
        std::printf("dd failed\n");
    return seconds(start);
}

} // namespace

constexpr char kUsage[] =
    "usage: pst_write [FOLDER [MESSAGES [group]]]\n"
    "Writes PST files as the engine does into FOLDER (default /tmp) and prints\n"
    "figures: the mail mix of MESSAGES messages (default 100000) and 200,000 under\n"
    "each durability policy, attachments against dd, 5,000 folders, a message added\n"
    "after a reopen, reading back. \"group\": only the 200,000 messages under the\n"
    "default policy.\n";

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::answerUsage(argc, argv, kUsage);
    if (argc > 4 || (argc == 4 && std::string(argv[3]) != "group"))
        bench::refuseArguments(kUsage, "unexpected arguments");
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    const int count = argc > 2 ? bench::countOption(kUsage, "MESSAGES", argv[2]) : 100000;
    const std::string path = dir + "/pst_write_bench.pst";
    const std::string scratch = dir + "/pst_write_bench_scratch.pst";

    const int many = 200000;
    const auto printGroupRun = [&](const MixRun& big) {
        std::printf("  %d, durability group: %.0f messages per second, file %.0f MiB, peak memory %.1f MiB\n", many, big.rate,
                    mib(big.fileBytes), statusKb("VmHWM:") / 1024.0);
        std::printf("  per 1,000 messages:         first tenth %.3f s, last tenth %.3f s (last at %.2f of first)\n",
                    big.firstTenth, big.lastTenth, big.lastTenth / big.firstTenth);
        std::printf("  processor time per 1,000:   first tenth %.3f s, last tenth %.3f s (last at %.2f of first)\n",
                    big.firstTenthCpu, big.lastTenthCpu, big.lastTenthCpu / big.firstTenthCpu);
    };
    if (argc > 3 && std::string(argv[3]) == "group") {
        printGroupRun(mailMix(scratch, many, Durability::Group));
        std::remove(scratch.c_str());
        return 0;
    }

    // 1. The mail mix: one large file, then the same short run under each policy.
    {
        resetPeakMemory();
        const MixRun one = mailMix(path, count, Durability::Off);
        std::printf("mail mix, %d messages into 50 folders (4 KiB body, 3 recipients, every 10th a 100 KiB attachment)\n", count);
        std::printf("  one file, durability off:  %.0f messages per second, file %.0f MiB, peak memory %.1f MiB\n", one.rate,
                    mib(one.fileBytes), statusKb("VmHWM:") / 1024.0);
        resetPeakMemory();
        const MixRun big = mailMix(scratch, many, Durability::Group);
        printGroupRun(big);
        const auto [newTenth, grownTenth] = tenthsInTurns(scratch, many, 50);
        std::printf("  in turns of %d, per 1,000:  a first tenth into a new file %.3f s, one more tenth into this one "
                    "%.3f s (%.2f of the first)\n",
                    many / 100, newTenth, grownTenth, grownTenth / newTenth);
        // All in one folder, whose tables grow with every message.
        const int inOne = 20000;
        const MixRun single = mailMix(scratch, inOne, Durability::Group, false, 1);
        std::printf("  %d into one folder, per 1,000: first tenth %.3f s, last tenth %.3f s (last at %.2f of first)\n",
                    inOne, single.firstTenth, single.lastTenth, single.lastTenth / single.firstTenth);
        std::printf("  %d into one folder, processor time per 1,000: first tenth %.3f s, last tenth %.3f s (last at %.2f "
                    "of first)\n",
                    inOne, single.firstTenthCpu, single.lastTenthCpu, single.lastTenthCpu / single.firstTenthCpu);
        // Each policy against off over the same number of messages (fewer for
        // every commit, which flushes at every message); then the plain 4 KiB
        // mail, where space given up by the tables is most of what is written.
        struct PolicyRun {
            Durability durability;
            bool plain;
        };
        for (PolicyRun p : {PolicyRun{Durability::Off, false}, PolicyRun{Durability::Group, false},
                            PolicyRun{Durability::EveryCommit, false}, PolicyRun{Durability::Group, true}}) {
            const int n = p.durability == Durability::EveryCommit ? std::min(count, 2000) : std::min(count, 20000);
            // Runs alternate with runs under off; ratios are taken pair by pair.
            std::vector<double> rates, sizes, rateRatios, sizeRatios;
            for (int run = 0; run < 3; ++run) {
                const MixRun r = mailMix(scratch, n, p.durability, p.plain);
                const MixRun off = p.durability == Durability::Off ? r : mailMix(scratch, n, Durability::Off, p.plain);
                rates.push_back(r.rate);
                sizes.push_back(double(r.fileBytes));
                rateRatios.push_back(r.rate / off.rate);
                sizeRatios.push_back(double(r.fileBytes) / double(off.fileBytes));
            }
            std::printf("  %s%-15s %.0f messages per second (%.2f of off), file %.1f MiB (%.2f of off; "
                        "medians of 3 runs of %d)\n",
                        p.plain ? "no attachments, " : "durability ", (std::string(policyName(p.durability)) + ":").c_str(),
                        median(rates), median(rateRatios), mib(uint64_t(median(sizes))), median(sizeRatios), n);
        }
        std::remove(scratch.c_str());
    }

    // 2. The attachment-heavy mix against dd.
    {
        std::vector<Bytes> attachments;
        for (size_t size : {256u << 10, 512u << 10, 1u << 20, 2u << 20})
            attachments.push_back(patternBytes(size, int(size)));
        const int messages = 400;
        attachmentMix(scratch, attachments, 20, false); // warm-up
        uint64_t bytes = 0;
        std::vector<double> ours, dd, oursDisk, ddDisk;
        for (int run = 0; run < 5; ++run) {
            ours.push_back(attachmentMix(scratch, attachments, messages, false));
            bytes = fileBytes(scratch);
            dd.push_back(ddSeconds(scratch, bytes, false));
            oursDisk.push_back(attachmentMix(scratch, attachments, messages, true));
            ddDisk.push_back(ddSeconds(scratch, bytes, true));
        }
        std::remove(scratch.c_str());
        const double fileMiB = mib(bytes);
        std::printf("attachment-heavy mix, %d messages with one 256 KiB - 2 MiB attachment each, %.0f MiB file (medians of 5)\n",
                    messages, fileMiB);
        std::printf("  to the system's cache:     PST %.0f MiB/s, dd %.0f MiB/s (PST at %.2f of dd)\n", fileMiB / median(ours),
                    fileMiB / median(dd), median(dd) / median(ours));
        std::printf("  through to the disk:       PST %.0f MiB/s, dd %.0f MiB/s (PST at %.2f of dd)\n", fileMiB / median(oursDisk),
                    fileMiB / median(ddDisk), median(ddDisk) / median(oursDisk));
    }

    // 3. Sibling folders.
    {
        std::remove(scratch.c_str());
        Store store = Store::create(scratch, CreateOptions{u"Personal Folders", CryptMethod::None, Durability::Off});
        Folder top = store.ipmSubtree().createChild(u"Siblings");
        auto start = Clock::now();
        for (int i = 0; i < 5000; ++i)
            top.createChild(u"Sibling folder " + fromUtf8(std::to_string(i)));
        std::printf("5,000 sibling folders:       %.2f s (%.0f folders per second)\n", seconds(start), 5000 / seconds(start));
        store.close();
        std::remove(scratch.c_str());
    }

    // 4. One message more in a folder of 200,000.
    {
        std::remove(scratch.c_str());
        const std::u16string body(64, u'x');
        {
            Store store = Store::create(scratch, CreateOptions{u"Personal Folders", CryptMethod::None, Durability::Off});
            Folder big = store.ipmSubtree().createChild(u"Big");
            for (int i = 0; i < 200000; ++i)
                writeMessage(big, i, body, nullptr);
            store.close();
        }
        Store store = Store::open(scratch, true, Durability::Off);
        Folder big = *store.ipmSubtree().findChild(u"Big");
        const long before = statusKb("VmRSS:");
        resetPeakMemory();
        auto start = Clock::now();
        writeMessage(big, 200000, body, nullptr);
        const double first = seconds(start);
        const long peak = statusKb("VmHWM:");
        start = Clock::now();
        for (int i = 1; i <= 100; ++i)
            writeMessage(big, 200000 + i, body, nullptr);
        std::printf("folder of 200,000 messages: first message added after opening %.4f s (+%.1f MiB memory), next ones %.4f s each\n",
                    first, (peak - before) / 1024.0, seconds(start) / 100);
        store.close();
        std::remove(scratch.c_str());
    }

    // 5. Reading back: our reader against pffexport.
    {
        auto t = Clock::now();
        Store store = Store::open(path, false);
        size_t messages = 0;
        for (const Folder& folder : store.ipmSubtree().children()) {
            for (uint32_t id : folder.messageIds()) {
                StoredMessage m = folder.message(id);
                messages += m.recipients().size() > 0;
            }
        }
        std::printf("our reader:                  %zu messages (properties, recipients, attachment bytes) in %.1f s\n", messages, seconds(t));
        const std::string out = dir + "/pst_write_bench_export";
        runProgram({"rm", "-rf", out + ".export"});
        t = Clock::now();
        const int rc = runProgram({"pffexport", "-q", "-t", out, path});
        std::printf("pffexport:                   %.1f s (exit %d, writes every item to disk)\n", seconds(t), rc);
        runProgram({"rm", "-rf", out + ".export"});
    }

    // 6. Grow the file to 2 GiB, then open it and append one message.
    {
        const std::u16string body(2048, u'x');
        const Bytes attachment = patternBytes(100 * 1024, 1);
        {
            Store store = Store::open(path, true, Durability::Off);
            Folder folder = *store.ipmSubtree().findChild(u"Folder 0");
            for (int i = count; store.fileSize() < 2048ull * 1024 * 1024; ++i)
                writeMessage(folder, i, body, i % 10 == 0 ? &attachment : nullptr);
            store.close();
        }
        auto t = Clock::now();
        Store store = Store::open(path);
        Folder folder = *store.ipmSubtree().findChild(u"Folder 7");
        writeMessage(folder, 1, body, &attachment);
        store.close();
        std::printf("open %.0f MiB file + append 1: %.3f s (checks the maps against both B-trees; group policy)\n",
                    mib(fileBytes(path)), seconds(t));
    }
    std::remove(path.c_str());
    return 0;
}
