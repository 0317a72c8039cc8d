// Benchmark of items with many item lines or recipients: a distribution list of
// 1,000, 8,000 and 16,000 members, a contact record of 100,000 item lines and
// mail records whose To line ("a@x.example;" again and again) fills 1, 2, 4 and
// 8 MiB, the record's bound (about 350,000 recipients), the last also with a
// display name for every recipient. For each it prints the median time of the
// wizard writing the record text and of the engine importing the record into a
// PST file (ImportItem: reading the record, applying every line, adding every
// recipient, saving the item), wall and processor time, the members or
// recipients the saved item holds, and how long the import takes to return
// once the engine is asked to end during it: the call stop of the Outlook layer
// raised, as a termination signal raises it, at one tenth, two tenths ... nine
// tenths of the median import time, the longest of the nine.
//   item_lines [--runs R]
#include "common/bench_figures.h"
#include "common/bench_usage.h"
#include "engine/engine_folders.h"
#include "engine/outlook_handler.h"
#include "export/item_record.h"
#include "export/record_contents.h"
#include "platform/outlook/dispids.h"
#include "platform/text/utf16_file.h"
#include "shared/item_kinds.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <ctime>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace {

using bench::median;

QString sameName(const QString &name)
{
    return name;
}

QString distListRecord(int members)
{
    DistListRecordValues values;
    values.listName = QStringLiteral("Everyone");
    QStringList entries;
    for (int i = 0; i < members; ++i)
        entries.append(QStringLiteral("member%1@example.com").arg(i));
    values.members = entries.join(u';');
    const RecordContent content = DistListRecordContent(values, &sameName);
    return ItemRecordText(content.fixedLines, content.itemLines);
}

// A contact record whose item lines are mostly keys no setter knows.
QString contactRecord(int lines)
{
    QStringList fixed(14);
    fixed[0] = QStringLiteral("CONTACT");
    QString itemLines;
    for (int i = 0; i < lines; ++i)
        itemLines = MakeItemLine(std::move(itemLines), QStringLiteral("value %1").arg(i),
                                 i % 100 ? QStringLiteral("Note%1").arg(i) : QStringLiteral("FirstName"));
    return ItemRecordText(fixed, itemLines);
}

// A mail record whose To line is "a@x.example;" as often as fits the bytes (of
// the UTF-16 record), and with names a display name "Ann Lee;" beside each.
QString mailRecord(qint64 bytes, bool names)
{
    const QString address = QStringLiteral("a@x.example;");
    const QString name = QStringLiteral("Ann Lee;");
    const qint64 units = bytes / 2 - 64;
    const qint64 count = units / (address.size() + (names ? name.size() : 0));
    QStringList fixed(15);
    fixed[0] = QStringLiteral("EMAIL");
    fixed[9] = QStringLiteral("To everyone");
    fixed[6] = address.repeated(count);
    if (names)
        fixed[10] = name.repeated(count);
    return ItemRecordText(fixed, QString());
}

// The processor time this thread has used, in seconds.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

struct Timing {
    double writeSeconds;
    double importSeconds;
    double importCpuSeconds;
    bool saved;
    int entries; // of the saved item: the members of a distribution list, else its recipients
    double stopSeconds = -1; // from the stop to the import's return, when a stop was raised
};

using Clock = std::chrono::steady_clock;

// With stopAfter, the Outlook layer's calls are stopped that long after the
// import starts, as a termination signal stops them.
Timing runOnce(const std::function<QString()> &makeRecord, const QString &scratch,
               std::optional<std::chrono::nanoseconds> stopAfter = std::nullopt)
{
    QElapsedTimer timer;
    timer.start();
    const QString record = makeRecord();
    const double writeSeconds = timer.nsecsElapsed() / 1e9;

    const QString work = GetEngineWorkFolder();
    ferry::writeUtf16File(work + QStringLiteral("11comtextjj.txt"), record);
    CFenraOutlookHandler handler;
    QString error;
    QDir(scratch).removeRecursively();
    QDir().mkpath(scratch);
    outlook::DispatchRef folder;
    if (!handler.OpenPstStore(scratch + QStringLiteral("/BENCH.pst"), 0, error)
        || !handler.CreateFolder(QStringLiteral("Contacts\\"), folder, shared::FolderKindContacts, 0, error)) {
        std::fprintf(stderr, "item_lines: %s\n", qUtf8Printable(error));
        return {writeSeconds, -1, -1, false, 0};
    }
    std::atomic<bool> stopped{false};
    Clock::time_point stoppedAt; // read once the stopper has ended
    std::thread stopper;
    if (stopAfter) {
        outlook::setCallStop([&stopped] { return stopped.load(); });
        stopper = std::thread([&, start = Clock::now()] {
            std::this_thread::sleep_until(start + *stopAfter);
            stoppedAt = Clock::now();
            stopped = true;
        });
    }
    timer.restart();
    const double cpuBefore = threadCpuSeconds();
    const bool saved = handler.ImportItem(folder, work, QString(), QString(), error);
    const Clock::time_point returned = Clock::now();
    const double importSeconds = timer.nsecsElapsed() / 1e9;
    const double importCpuSeconds = threadCpuSeconds() - cpuBefore;
    if (stopAfter) {
        stopper.join();
        outlook::setCallStop({});
        // An import that ended before the stop gives 0.
        const double stopSeconds = std::max(0.0, std::chrono::duration<double>(returned - stoppedAt).count());
        handler.ReleaseObjects();
        return {writeSeconds, importSeconds, importCpuSeconds, saved, 0, stopSeconds};
    }
    if (!saved)
        std::fprintf(stderr, "item_lines: %s\n", qUtf8Printable(error));
    int entries = 0;
    const outlook::DispatchRef item = folder.getProperty(outlook::dispid::folder::Items)
                                          .toDispatch()
                                          .invokeMethod(outlook::dispid::items::Item, {1})
                                          .toDispatch();
    if (record.startsWith(QStringLiteral("DIST_LIST")))
        entries = item.getProperty(outlook::dispid::item::MemberCount).toInt32();
    else
        entries = item.getProperty(outlook::dispid::item::Recipients)
                      .toDispatch()
                      .getProperty(outlook::dispid::recipients::Count)
                      .toInt32();
    handler.ReleaseObjects();
    return {writeSeconds, importSeconds, importCpuSeconds, saved, entries};
}

} // namespace

constexpr char kUsage[] =
    "usage: item_lines [--runs R]\n"
    "Times the wizard writing and the engine importing records of many item lines or\n"
    "recipients (distribution lists of 1,000 to 16,000 members, a contact of 100,000\n"
    "item lines, mails of 1 to 8 MiB of recipients) into a PST file, and the end of\n"
    "an import asked to stop; medians of R runs (default 3).\n";

int main(int argc, char **argv)
{
    bench::answerUsage(argc, argv, kUsage, {{"--runs", true}});
    QCoreApplication application(argc, argv);
    int runs = 3;
    if (argc == 3 && QByteArray(argv[1]) == "--runs")
        runs = bench::countOption(kUsage, argv[1], argv[2]);
    else if (argc != 1)
        bench::refuseArguments(kUsage, "unexpected arguments after the options");
    QTemporaryDir home;
    qputenv("FERRYMAIL_HOME", home.path().toUtf8());
    const QString scratch = home.path() + QStringLiteral("/pst");

    struct Case {
        const char *name;
        std::function<QString()> record;
    };
    const std::vector<Case> cases = {
        {"distribution list, 1,000 members", [] { return distListRecord(1000); }},
        {"distribution list, 8,000 members", [] { return distListRecord(8000); }},
        {"distribution list, 16,000 members", [] { return distListRecord(16000); }},
        {"contact, 100,000 item lines", [] { return contactRecord(100000); }},
        {"mail, 1 MiB of recipients", [] { return mailRecord(qint64(1) << 20, false); }},
        {"mail, 2 MiB of recipients", [] { return mailRecord(qint64(2) << 20, false); }},
        {"mail, 4 MiB of recipients", [] { return mailRecord(qint64(4) << 20, false); }},
        {"mail, 8 MiB of recipients", [] { return mailRecord(qint64(8) << 20, false); }},
        {"mail, 8 MiB of recipients and names", [] { return mailRecord(qint64(8) << 20, true); }},
    };
    std::printf("%-36s %10s %10s %10s %8s %10s\n", "item", "record (s)", "import (s)", "cpu (s)", "entries",
                "stop (s)");
    for (const Case &c : cases) {
        std::vector<double> writes, imports, cpus, stops;
        int entries = 0;
        for (int run = 0; run < runs; ++run) {
            const Timing timing = runOnce(c.record, scratch);
            if (!timing.saved)
                return 1;
            writes.push_back(timing.writeSeconds);
            imports.push_back(timing.importSeconds);
            cpus.push_back(timing.importCpuSeconds);
            entries = timing.entries;
        }
        // The stop at a tenth, two tenths ... nine tenths of the import: the
        // longest wait for the import's return of each run.
        for (int run = 0; run < runs; ++run) {
            double longest = 0;
            for (const double share : {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}) {
                const auto after = std::chrono::nanoseconds(qint64(median(imports) * share * 1e9));
                longest = std::max(longest, runOnce(c.record, scratch, after).stopSeconds);
            }
            stops.push_back(longest);
        }
        std::printf("%-36s %10.3f %10.3f %10.3f %8d %10.3f\n", c.name, median(writes), median(imports), median(cpus),
                    entries, median(stops));
        std::fflush(stdout);
    }
    return 0;
}
