// Writes a PST under the default (group) policy for the crash tests, which
// run it with the write journal shim loaded.
//
//   pst_crash_writer journal PATH COUNT   two sessions (create, then append)
//       of COUNT/2 messages each, marking in the journal when each save and
//       each close has returned;
//   pst_crash_writer append PATH FIRST COUNT VARIANT   opens the file and
//       saves COUNT messages numbered from FIRST on (with the bytes of that
//       variant), marking each save, then closes it;
//   pst_crash_writer attach PATH N FILE   opens the file and saves message N
//       with the bytes of FILE as one more attachment, marking the save,
//       then closes it;
//   pst_crash_writer fill PATH            saves messages until a save fails,
//       printing the number of each saved one, then closes the store and
//       prints "closed" or why close failed;
//   pst_crash_writer thread               exits 0 when it can start a thread,
//       3 when none can be started (a limit on the user's processes binds).
#include "crash_writer_mail.h"

#include "platform/pst/store.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>

namespace {

using MarkFn = void (*)(char, uint64_t);

void mark(char kind, uint64_t value)
{
    static auto fn = reinterpret_cast<MarkFn>(dlsym(RTLD_DEFAULT, "pst_journal_mark"));
    if (fn)
        fn(kind, value);
}

int journal(const std::string& path, int count)
{
    int n = 0;
    for (int session = 0; session < 2; ++session) {
        pst::Store store = session == 0 ? pst::Store::create(path) : pst::Store::open(path);
        for (int end = count * (session + 1) / 2; n < end; ++n) {
            pst::Folder folder = store.ipmSubtree().findOrCreatePath({crashtest::folderOf(n)});
            crashtest::mail(folder, n).save();
            mark('M', uint64_t(n));
        }
        store.close();
        mark('C', uint64_t(session));
    }
    return 0;
}

int append(const std::string& path, int first, int count, int variant)
{
    pst::Store store = pst::Store::open(path);
    for (int n = first; n < first + count; ++n) {
        pst::Folder folder = store.ipmSubtree().findOrCreatePath({crashtest::folderOf(n)});
        crashtest::mail(folder, n, variant).save();
        mark('M', uint64_t(n));
    }
    store.close();
    mark('C', 0);
    return 0;
}

int attach(const std::string& path, int n, const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    pst::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && !in.good())
        return 2;
    pst::Store store = pst::Store::open(path);
    pst::Folder folder = store.ipmSubtree().findOrCreatePath({crashtest::folderOf(n)});
    pst::Message m = crashtest::mail(folder, n);
    m.addAttachment(pst::Attachment::make(u"crafted.bin", std::move(bytes)));
    m.save();
    mark('M', uint64_t(n));
    store.close();
    mark('C', 0);
    return 0;
}

int fill(const std::string& path)
{
    pst::Store store = pst::Store::create(path);
    pst::Folder folder = store.ipmSubtree().createChild(u"Full");
    for (int n = 0;; ++n) {
        try {
            crashtest::mail(folder, n).save();
        } catch (const std::exception& e) {
            std::printf("save failed: %s\n", e.what());
            break;
        }
        std::printf("%d\n", n);
    }
    try {
        store.close();
        std::printf("closed\n");
    } catch (const std::exception& e) {
        std::printf("close failed: %s\n", e.what());
    }
    return 0;
}

int thread()
{
    try {
        std::thread([] {}).join();
        return 0;
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "thread")
        return thread();
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    try {
        if (mode == "journal" && argc > 3)
            return journal(argv[2], std::atoi(argv[3]));
        if (mode == "append" && argc > 5)
            return append(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
        if (mode == "attach" && argc > 4)
            return attach(argv[2], std::atoi(argv[3]), argv[4]);
        if (mode == "fill")
            return fill(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 2;
}
