// Benchmark of items with many item lines: a distribution list of 1,000, 8,000
// and 16,000 members and a contact record of 100,000 item lines. For each it
// prints the median time of the wizard writing the record text and of the
// engine importing the record into a PST file (ImportItem: reading the record,
// applying every line, saving the item), and the members the saved list holds.
//   item_lines [--runs R]
#include "common/bench_figures.h"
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

#include <cstdio>
#include <functional>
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

struct Timing {
    double writeSeconds;
    double importSeconds;
    bool saved;
    int members; // of the saved item, when it is a distribution list
};

Timing runOnce(const std::function<QString()> &makeRecord, const QString &scratch)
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
        return {writeSeconds, -1, false, 0};
    }
    timer.restart();
    const bool saved = handler.ImportItem(folder, work, QString(), QString(), error);
    const double importSeconds = timer.nsecsElapsed() / 1e9;
    if (!saved)
        std::fprintf(stderr, "item_lines: %s\n", qUtf8Printable(error));
    int members = 0;
    const outlook::DispatchRef item = folder.getProperty(outlook::dispid::folder::Items)
                                          .toDispatch()
                                          .invokeMethod(outlook::dispid::items::Item, {1})
                                          .toDispatch();
    if (record.startsWith(QStringLiteral("DIST_LIST")))
        members = item.getProperty(outlook::dispid::item::MemberCount).toInt32();
    handler.ReleaseObjects();
    return {writeSeconds, importSeconds, saved, members};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    int runs = 3;
    if (argc == 3 && QByteArray(argv[1]) == "--runs")
        runs = std::max(1, std::atoi(argv[2]));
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
    };
    std::printf("%-36s %14s %14s %10s\n", "item", "record (s)", "import (s)", "members");
    for (const Case &c : cases) {
        std::vector<double> writes, imports;
        int members = 0;
        for (int run = 0; run < runs; ++run) {
            const Timing timing = runOnce(c.record, scratch);
            if (!timing.saved)
                return 1;
            writes.push_back(timing.writeSeconds);
            imports.push_back(timing.importSeconds);
            members = timing.members;
        }
        std::printf("%-36s %14.3f %14.3f %10d\n", c.name, median(writes), median(imports), members);
        std::fflush(stdout);
    }
    return 0;
}
