// Benchmark of the reading of a CSV file the user picks (a job list, a mailbox
// mapping; platform/text/csv_file.h) at its bounds: files of almost 64 MiB in
// the shapes that cost the reading most, and files that reach a bound of lines
// or fields and are refused. For each it prints what the reading gave (the
// lines, or the reason of the refusal), the median time of R readings and the
// peak memory the readings took beyond the memory before them (the peak is
// reset before each shape).
// Then the mapping dialog (offscreen) imports each file through "Import from
// CSV", as a user does: the time from the click until the rows or the refusal
// show, and the longest time the dialog's event loop did not answer meanwhile
// (a timer of 1 ms on its thread), with the peak memory.
// The files are written into a temporary folder of their own; the wizard's
// profile and user folders go to a temporary folder of their own.

#include "common/bench_figures.h"
#include "common/bench_usage.h"
#include "common/wizard_window_bench.h"
#include "platform/msgbox/message_box.h"
#include "platform/text/csv_file.h"
#include "targets/file_chooser.h"
#include "targets/mapping_dialog.h"
#include "wizard/job_settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr char kUsage[] =
    "usage: csv_file [--runs R]\n"
    "Reads picked CSV files of almost 64 MiB (rows at the bound of lines, fields of\n"
    "8,192 characters, one-letter fields as many as a line holds, 8-bit text, quoted\n"
    "fields with line ends), rows at the bound of lines in 10 MB, and files past the\n"
    "bound of lines or fields, with the mapping's quoting; prints the lines read or\n"
    "the refusal, the median time of R readings (default 3) and the peak memory they\n"
    "took. Then the mapping dialog (offscreen) imports each file: the time until the\n"
    "rows or the refusal show, the longest stall of its window meanwhile and the peak\n"
    "memory.\n";

// Room under the bound of 64 MiB.
constexpr qsizetype kBytes = ferry::kCsvFileSizeLimit - 4096;

struct Shape {
    const char *name;
    std::function<QByteArray()> bytes;
};

// The line repeated as often as fits into `bytes`, at most `lines` times.
QByteArray repeatedLine(const QByteArray &line, qsizetype lines, qsizetype bytes = kBytes)
{
    return line.repeated(std::min(lines, bytes / line.size()));
}

// A line of `fields` fields of `width` characters each.
QByteArray lineOf(int fields, qsizetype width, char letter = 'x')
{
    QByteArray line;
    for (int i = 0; i < fields; ++i)
        line += (i ? "," : "") + QByteArray(width, letter);
    return line + "\r\n";
}

std::vector<Shape> shapes()
{
    const qsizetype lines = ferry::kCsvLineLimit;
    const qsizetype rowWidth = kBytes / lines / 3 - 1;
    return {
        {"rows at the bound of lines, 3 fields", [=] { return repeatedLine(lineOf(3, rowWidth), lines); }},
        {"rows at the bound of lines in 10 MB", [=] { return repeatedLine(lineOf(3, 15), lines); }},
        {"fields of 8192 characters", [] { return repeatedLine(lineOf(3, ferry::kCsvFieldLimit), kBytes); }},
        {"one-letter fields, the most a line holds", [=] { return repeatedLine(lineOf(int(ferry::kCsvLineFieldLimit), 1), lines); }},
        {"8-bit text at the bound of lines",
         [=] { return repeatedLine(lineOf(3, rowWidth - 1).replace('x', "\xe9x"), lines); }},
        {"quoted fields with line ends",
         [] { return repeatedLine("\"" + QByteArray("x\r\n").repeated(2000) + "\",\"a,b\"\"c\"\r\n", kBytes); }},
        {"line ends past the bound of lines", [] { return QByteArray(kBytes, '\n'); }},
        {"one line of commas", [] { return QByteArray(kBytes, ','); }},
        {"a quote never closed", [] { return "\"" + QByteArray(kBytes - 1, 'x'); }},
    };
}

// Answers every box with OK and keeps the last text.
class AnsweringBoxes : public ferry::MessageBoxService
{
public:
    QString last;

protected:
    ferry::MessageAnswer present(const ferry::MessageBoxRequest &request) override
    {
        last = request.text;
        return ferry::MessageAnswer::Ok;
    }
};

// Picks the one file it was given.
class PickingChooser : public FileChooser
{
public:
    explicit PickingChooser(const QString &path) : m_path(path) {}
    QString ChooseFolder(QWidget *, const QString &) override { return QString(); }
    QString ChooseSaveFile(QWidget *, const QString &) override { return QString(); }
    QString ChooseOpenFile(QWidget *, const QString &) override { return m_path; }

private:
    QString m_path;
};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The mapping dialog of a PST job imports the file through Import from CSV.
bool importInMappingDialog(const QString &path, const QString &name)
{
    const auto boxes = std::make_shared<AnsweringBoxes>();
    ferry::MessageBoxService::setInstance(boxes);
    FileChooser::setInstance(std::make_shared<PickingChooser>(path));
    CJobSettings job;
    auto dialog = std::make_unique<CMappingDlg>(job);
    dialog->SetSourceFiles({QStringLiteral("/data/a.nsf"), QStringLiteral("/data/b.nsf")});
    dialog->SetTargetKind(1);
    dialog->resize(900, 600);
    dialog->show();
    bench::Settle(200);
    const double before = bench::resetPeakMemory();
    double seconds = 0, stallMs = 0;
    {
        const bench::StallProbe probe;
        QElapsedTimer timer;
        timer.start();
        dialog->m_importCsv->click();
        if (!QTest::qWaitFor([&] { return !dialog->IsListing(); }, bench::kWaitMs)) {
            std::fprintf(stderr, "csv_file: the mapping dialog did not read %s\n", qPrintable(path));
            return false;
        }
        seconds = timer.nsecsElapsed() / 1e9;
        // The rows are painted in the next turns of the event loop.
        bench::Settle(300);
        stallMs = probe.LongestMs();
    }
    const QString answer = boxes->last.isEmpty()
        ? QStringLiteral("%1 rows").arg(dialog->m_list->topLevelItemCount())
        : boxes->last.mid(boxes->last.indexOf(QStringLiteral("\" ")) + 2);
    std::printf("%-40s %60s %9.3f %12.0f %11.0f\n", qPrintable(name), qPrintable(answer.left(60)), seconds, stallMs,
                bench::peakMemoryMiB() - before);
    dialog.reset();
    FileChooser::setInstance(nullptr);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::answerUsage(argc, argv, kUsage, {{"--runs", true}});
    int runs = 3;
    for (int i = 1; i < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = bench::countOption(kUsage, argv[i], argv[i + 1]);
        else
            bench::refuseArguments(kUsage, "an argument it does not take: \"" + std::string(argv[i]) + '"');
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "csv_file: no temporary folder\n");
        return 1;
    }
    bench::PrepareWizardProcess(folder.filePath(QStringLiteral("private")));
    QApplication app(argc, argv);
    const QString path = folder.filePath(QStringLiteral("picked.csv"));
    std::printf("%-40s %10s %60s %9s %11s\n", "file", "MiB", "read", "time (s)", "peak (MiB)");
    for (const Shape &shape : shapes()) {
        qsizetype size = 0;
        {
            const QByteArray bytes = shape.bytes();
            size = bytes.size();
            if (!writeFile(path, bytes)) {
                std::fprintf(stderr, "csv_file: cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
        const double before = bench::resetPeakMemory();
        std::vector<double> seconds;
        QString answer;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            ferry::CsvFileError error;
            const auto read = ferry::readCsvFile(path, ferry::CsvQuotes::Enclose, 0, &error);
            seconds.push_back(timer.nsecsElapsed() / 1e9);
            answer = read ? QStringLiteral("%1 lines").arg(read->size())
                          : error.reason.mid(error.reason.indexOf(QStringLiteral("\" ")) + 2);
        }
        std::printf("%-40s %10.1f %60s %9.3f %11.0f\n", shape.name, size / 1048576.0, qPrintable(answer),
                    bench::median(seconds), bench::peakMemoryMiB() - before);
    }

    std::printf("\nthe mapping dialog's Import from CSV\n");
    std::printf("%-40s %60s %9s %12s %11s\n", "file", "shown", "time (s)", "stall (ms)", "peak (MiB)");
    for (const Shape &shape : shapes()) {
        if (!writeFile(path, shape.bytes())) {
            std::fprintf(stderr, "csv_file: cannot write %s\n", qPrintable(path));
            return 1;
        }
        if (!importInMappingDialog(path, QString::fromUtf8(shape.name)))
            return 1;
    }
    return 0;
}
