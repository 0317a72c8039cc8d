// Benchmark of the reading of a CSV file the user picks (a job list, a mailbox
// mapping; platform/text/csv_file.h) at its bounds: files of almost 64 MiB in
// the shapes that cost the reading most, and files that reach a bound of lines
// or fields and are refused. For each it prints what the reading gave (the
// lines, or the reason of the refusal), the median time of R readings and the
// peak memory the readings took beyond the memory before them (the peak is
// reset before each shape).
// The files are written into a temporary folder of their own.

#include "common/bench_figures.h"
#include "common/bench_usage.h"
#include "platform/text/csv_file.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <vector>

namespace {

constexpr char kUsage[] =
    "usage: csv_file [--runs R]\n"
    "Reads picked CSV files of almost 64 MiB (rows at the bound of lines, fields of\n"
    "8,192 characters, one-letter fields as many as a line holds, 8-bit text, quoted\n"
    "fields with line ends) and files past the bound of lines or fields, with the\n"
    "mapping's quoting; prints the lines read or the refusal, the median time of R\n"
    "readings (default 3) and the peak memory they took.\n";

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
    const QString path = folder.filePath(QStringLiteral("picked.csv"));
    std::printf("%-40s %10s %60s %9s %11s\n", "file", "MiB", "read", "time (s)", "peak (MiB)");
    for (const Shape &shape : shapes()) {
        qsizetype size = 0;
        {
            const QByteArray bytes = shape.bytes();
            size = bytes.size();
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "csv_file: cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
        // The peak from here on, with the memory earlier shapes freed given back:
        // "5" resets the process's peak resident memory.
        ::malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = bench::statusKb("VmRSS:") / 1024.0;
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
    return 0;
}
