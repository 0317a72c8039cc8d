// Writes a large PST the way the engine does and prints throughput, peak
// memory, the cost of opening a 2 GB file to append one message, and our
// reader against pffexport on the same file.
//
//   pst_write [folder for the files] [messages]
#include "platform/pst/store.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace pst;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

long peakMemoryKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

Bytes attachmentBytes(size_t size, int seed)
{
    Bytes b(size);
    uint32_t x = uint32_t(seed) * 2654435761u + 1;
    for (auto& c : b) {
        x = x * 1664525u + 1013904223u;
        c = uint8_t(x >> 24);
    }
    return b;
}

void writeMessage(Folder& folder, int i, const std::u16string& body, const Bytes& attachment)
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
    if (i % 10 == 0)
        m.addAttachment(Attachment::make(u"attachment.bin", attachment));
    m.save();
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    const int count = argc > 2 ? std::atoi(argv[2]) : 100000;
    const std::string path = dir + "/pst_write_bench.pst";
    const std::string durablePath = dir + "/pst_write_bench_durable.pst";
    std::remove(path.c_str());
    std::remove(durablePath.c_str());

    const std::u16string body(2048, u'x'); // 4 KB of UTF-16
    const Bytes attachment = attachmentBytes(100 * 1024, 1);

    // Main run: commit after each message, without flushing to disk.
    uint64_t attachmentTotal = 0;
    auto start = Clock::now();
    {
        CreateOptions options;
        options.durable = false;
        Store store = Store::create(path, options);
        std::vector<Folder> folders;
        for (int f = 0; f < 50; ++f)
            folders.push_back(store.ipmSubtree().createChild(u"Folder " + fromUtf8(std::to_string(f))));
        for (int i = 0; i < count; ++i) {
            writeMessage(folders[size_t(i % 50)], i, body, attachment);
            if (i % 10 == 0)
                attachmentTotal += attachment.size();
        }
    }
    const double writeSeconds = seconds(start);
    std::ifstream sizeProbe(path, std::ios::binary | std::ios::ate);
    const double fileMb = double(sizeProbe.tellg()) / (1024.0 * 1024.0);
    std::printf("messages written:            %d into 50 folders (4 KB body, 3 recipients, every 10th 100 KB attachment)\n", count);
    std::printf("write time:                  %.1f s\n", writeSeconds);
    std::printf("messages per second:         %.0f\n", count / writeSeconds);
    std::printf("attachment bytes per second: %.1f MB/s\n", double(attachmentTotal) / writeSeconds / (1024.0 * 1024.0));
    std::printf("file size:                   %.0f MB\n", fileMb);
    std::printf("peak memory (VmHWM):         %.1f MB\n", peakMemoryKb() / 1024.0);

    // Durable commits (flush before and after each header) for comparison.
    {
        const int durableCount = std::min(count, 2000);
        auto t = Clock::now();
        Store store = Store::create(durablePath);
        Folder folder = store.ipmSubtree().createChild(u"Durable");
        for (int i = 0; i < durableCount; ++i)
            writeMessage(folder, i, body, attachment);
        std::printf("durable commits:             %.0f messages per second (%d messages, fdatasync around each header)\n",
                    durableCount / seconds(t), durableCount);
    }
    std::remove(durablePath.c_str());

    // Reading back: our reader against pffexport.
    {
        auto t = Clock::now();
        Store store = Store::open(path, false);
        size_t messages = 0;
        uint64_t bytes = 0;
        for (const Folder& folder : store.ipmSubtree().children()) {
            for (uint32_t id : folder.messageIds()) {
                StoredMessage m = folder.message(id);
                bytes += m.body().size() * 2 + m.recipients().size();
                for (const StoredAttachment& a : m.attachments())
                    bytes += a.data().size();
                ++messages;
            }
        }
        std::printf("our reader:                  %zu messages (properties, recipients, attachment bytes) in %.1f s\n", messages, seconds(t));
    }
    {
        const std::string out = dir + "/pst_write_bench_export";
        std::system(("rm -rf '" + out + ".export'").c_str());
        auto t = Clock::now();
        const int rc = std::system(("pffexport -q -t '" + out + "' '" + path + "' > /dev/null 2>&1").c_str());
        std::printf("pffexport:                   %.1f s (exit %d, writes every item to disk)\n", seconds(t), WEXITSTATUS(rc));
        std::system(("rm -rf '" + out + ".export'").c_str());
    }
    // Grow the file to 2 GB, then time opening it and appending one message.
    {
        Store store = Store::open(path);
        store.setDurable(false);
        Folder folder = *store.ipmSubtree().findChild(u"Folder 0");
        for (int i = count; store.fileSize() < 2048ull * 1024 * 1024; ++i)
            writeMessage(folder, i, body, attachment);
    }
    {
        auto t = Clock::now();
        Store store = Store::open(path);
        Folder folder = *store.ipmSubtree().findChild(u"Folder 7");
        writeMessage(folder, 1, body, attachment);
        const double appendSeconds = seconds(t);
        std::printf("open %.0f MB file + append 1: %.3f s (durable)\n", double(store.fileSize()) / (1024.0 * 1024.0), appendSeconds);
    }

    std::printf("peak memory at the end:      %.1f MB\n", peakMemoryKb() / 1024.0);
    std::remove(path.c_str());
    return 0;
}
