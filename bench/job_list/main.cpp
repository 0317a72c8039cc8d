// Benchmark of the Advanced Mode's job list CSV: the real wizard window,
// offscreen, imports a job list through Browse, as the source page does it:
// every line checked and listed, then the duplicate test over all rows. Each
// row is another NSF file saved as PST into one folder, so no two rows are
// alike and the duplicate test looks at every row.
//   job_list [--rows N] [--runs R]
// Prints the rows listed, the median import time of R runs (default 3; min and
// max beside it), the longest time the window's event loop did not answer
// during an import (a timer of 1 ms on its thread) and the peak memory. Then a
// file of 64 MiB of line ends is picked, which is refused at the bound of
// lines: the time until it is refused, the longest stall and the peak memory
// it took. N defaults to 100,000. The NSF files
// (empty) and the CSV file are made in a temporary folder; the wizard's profile
// and user folders go to a temporary folder of their own.

#include "common/bench_figures.h"
#include "common/bench_usage.h"
#include "common/wizard_window_bench.h"
#include "platform/msgbox/message_box.h"
#include "platform/text/csv_file.h"
#include "wizard/modal_runner.h"
#include "wizard/source_page.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the boxes the import shows and answers each.
class CountingBoxes : public ferry::MessageBoxService
{
public:
    int shown = 0;
    QString last;

protected:
    ferry::MessageAnswer present(const ferry::MessageBoxRequest &request) override
    {
        ++shown;
        last = request.text;
        return ferry::MessageAnswer::Ok;
    }
};

int Fail(const char *what)
{
    std::fprintf(stderr, "job_list: %s\n", what);
    return 1;
}

// The job list: one line per NSF file, all saved as PST into `out`.
bool MakeJobList(const QString &folder, int rows, const QString &out, const QString &csv)
{
    const QString nsf = folder + QStringLiteral("/nsf");
    if (!QDir().mkpath(nsf) || !QDir().mkpath(out))
        return false;
    QByteArray lines;
    for (int i = 0; i < rows; ++i) {
        const QString path = QStringLiteral("%1/mailbox%2.nsf").arg(nsf).arg(i, 6, 10, QLatin1Char('0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        lines += (path + QStringLiteral(",PST,") + out + QStringLiteral("\r\n")).toUtf8();
    }
    QFile file(csv);
    return file.open(QIODevice::WriteOnly) && file.write(lines) == lines.size();
}

} // namespace

constexpr char kUsage[] =
    "usage: job_list [--rows N] [--runs R]\n"
    "Times the wizard window (offscreen) importing a job list of N rows (default\n"
    "100,000) through the source page's Browse: the median of R runs (default 3),\n"
    "with the rows listed, the longest stall of the window and the peak memory;\n"
    "then the refusal of a file of 64 MiB of line ends, timed the same way.\n";

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::answerUsage(argc, argv, kUsage, {{"--rows", true}, {"--runs", true}});
    int rows = 100000;
    int runs = 3;
    for (int i = 1; i < argc; i += 2) {
        if (std::strcmp(argv[i], "--rows") == 0)
            rows = bench::countOption(kUsage, argv[i], argv[i + 1]);
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = bench::countOption(kUsage, argv[i], argv[i + 1]);
        else
            bench::refuseArguments(kUsage, "an argument it does not take: \"" + std::string(argv[i]) + '"');
    }
    QTemporaryDir work;
    if (!work.isValid())
        return Fail("no temporary folder");
    bench::PrepareWizardProcess(work.path() + QStringLiteral("/private"));
    QApplication app(argc, argv);

    const QString out = work.path() + QStringLiteral("/out");
    const QString csv = work.path() + QStringLiteral("/jobs.csv");
    if (!MakeJobList(work.path(), rows, out, csv))
        return Fail("the job list cannot be made");

    const auto boxes = std::make_shared<CountingBoxes>();
    ferry::MessageBoxService::setInstance(boxes);
    ferry::wizard::SetFileScript([&csv](const ferry::wizard::FileRequest &) { return QStringList{csv}; });
    CMainFrame frame;
    if (!frame.OnCreate())
        return Fail("the wizard window cannot be created");
    frame.resize(1200, 760);
    frame.show();
    C1FenraWelcomeView *page = frame.MainView()->SourcePage();
    page->OnModeChanged(2);
    bench::Settle(200);

    std::vector<double> seconds, stalls;
    for (int run = 0; run < runs; ++run) {
        const bench::StallProbe probe;
        QElapsedTimer timer;
        timer.start();
        page->OnBrowseCsv();
        seconds.push_back(timer.nsecsElapsed() / 1e9);
        // The rows are painted in the next turns of the event loop.
        bench::Settle(300);
        stalls.push_back(probe.LongestMs());
        if (boxes->shown)
            return Fail(qPrintable(QStringLiteral("the import showed \"%1\"").arg(boxes->last)));
        if (page->JobList()->topLevelItemCount() != rows)
            return Fail("the import did not list every row");
        std::printf("run %d: import %.3f s, longest stall %.0f ms\n", run + 1, seconds.back(), stalls.back());
        bench::Settle(100);
    }
    // A file at the bound of bytes, of line ends only, is refused at the bound
    // of lines: its reading ends there, and the list stays.
    const QString lineEnds = work.path() + QStringLiteral("/line-ends.csv");
    QFile lineEndsFile(lineEnds);
    if (!lineEndsFile.open(QIODevice::WriteOnly)
        || lineEndsFile.write(QByteArray(ferry::kCsvFileSizeLimit, '\n')) != ferry::kCsvFileSizeLimit)
        return Fail("the file of line ends cannot be made");
    lineEndsFile.close();
    ferry::wizard::SetFileScript([&lineEnds](const ferry::wizard::FileRequest &) { return QStringList{lineEnds}; });
    const double importPeakMiB = bench::peakMemoryMiB();
    const double memoryBefore = bench::resetPeakMemory();
    double refusedSeconds = 0, refusedStallMs = 0;
    {
        const bench::StallProbe probe;
        QElapsedTimer timer;
        timer.start();
        page->OnBrowseCsv();
        refusedSeconds = timer.nsecsElapsed() / 1e9;
        bench::Settle(300);
        refusedStallMs = probe.LongestMs();
    }
    if (boxes->shown != 1 || !boxes->last.endsWith(QStringLiteral("holds more than 200000 lines.")))
        return Fail(qPrintable(QStringLiteral("the file of line ends was not refused: \"%1\"").arg(boxes->last)));
    if (page->JobList()->topLevelItemCount() != rows)
        return Fail("the refused file changed the list");

    std::printf("rows %d\n", rows);
    std::printf("import %.3f s (median of %d runs, min %.3f, max %.3f)\n", bench::median(seconds), runs,
                *std::min_element(seconds.begin(), seconds.end()), *std::max_element(seconds.begin(), seconds.end()));
    std::printf("longest stall %.0f ms (median of %d runs)\n", bench::median(stalls), runs);
    std::printf("peak memory %.0f MiB\n", importPeakMiB);
    std::printf("64 MiB of line ends: refused in %.3f s, longest stall %.0f ms, peak %.0f MiB beyond the memory before\n",
                refusedSeconds, refusedStallMs, bench::peakMemoryMiB() - memoryBefore);
    return 0;
}
