// Benchmark of a whole migration: the wizard's job operations (the save loop of
// CMainFrameCore) drive the real engine Ferrypost, which writes a PST file, as a
// saving run does. Prints items per second end to end, the time split between the
// wizard's conversion, the window channel and the engine, and the peak memory of
// both processes; one line per run, then the medians.
//   migrate [--documents N] [--runs R] [--file PATH] [--mode 1|2|3] [--edge-cases]
// --mode is the job's saving mode: 3 (the default) RTF of best quality, 2 RTF,
// 1 plain text; 2 and 3 save a MIME document the MIME way, its message imported
// whole.
// The mailbox is generated first with nsfgen when its file does not exist: N mails
// (default 20,000) with bodies of 4 KB, every tenth with an attachment of about
// 100 KB, besides the sample set of every other kind. Every folder is saved but
// the Notes "All" view, which would save every document a second time (the saving
// run's filter that skips it). --edge-cases adds nsfgen's mails and meeting whose
// texts and dates lie at the edges (migrate-N-edge.nsf), for a check of what
// arrives whole and what the log names as lost.
//
// Each run also gives the rate of the first and of the last tenth of its
// documents (from the start of the first document of the tenth to the start of
// the one after it, or to the end of the run), which shows whether the rate
// holds as the PST file grows (--documents 200000); the Inbox, saved first, and
// the Sent folder, saved last, hold the same mix of mails.
//
// The split: the engine's share is the time its process is running or waiting for
// the disk (sampled every millisecond; between commands it sleeps), the channel's
// the number of commands times the round trip of a command the engine answers at
// once, measured on the same engine after the run, and the conversion the rest of
// the wall time. The engine's CPU time is printed beside it.
//
// Disk writes: the bytes each process sent to the disk during the run
// (/proc/<pid>/io: write_bytes less cancelled_write_bytes, the bytes of files
// deleted before they reached the disk), for the wizard (this process) and the
// engine (read until its process ends; "n/a" where the engine's figures cannot
// be read: it is not dumpable, so only root reads them), and both together. A
// file that one process writes and the other deletes before it reaches the
// disk (the attachments, which the engine deletes once it has added them)
// counts as written by the first and as cancelled by the second: only the sum
// is free of such files.

#include "common/bench_figures.h"
#include "common/bench_options.h"
#include "common/bench_usage.h"
#include "platform/msgbox/headless_message_box.h"
#include "notes/wizard_controls.h"
#include "wizard/main_frame_core.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using bench::median;

// The CPU time a process has used so far, in seconds.
double cpuSeconds(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name in parentheses; utime and stime are the 14th and 15th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// The process whose command line names the engine window's title.
QString processOf(const QString &title)
{
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(title.toUtf8()))
            return pid;
    }
    return QString();
}

// Samples whether a process is running or waiting for the disk, every millisecond,
// until stopped.
class BusySampler
{
public:
    explicit BusySampler(const QString &pid)
        : m_path(QStringLiteral("/proc/%1/stat").arg(pid).toStdString()), m_thread([this] { sample(); })
    {
    }
    ~BusySampler() { stop(); }

    // The share of the samples in which the process was busy.
    double stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_samples ? double(m_busy) / double(m_samples) : 0;
    }

private:
    void sample()
    {
        while (!m_stop) {
            if (FILE *file = std::fopen(m_path.c_str(), "r")) {
                char text[512] = {};
                const size_t length = std::fread(text, 1, sizeof text - 1, file);
                std::fclose(file);
                // The state follows the command name in parentheses.
                if (const char *end = std::strrchr(text, ')'); end && end + 2 < text + length) {
                    ++m_samples;
                    m_busy += end[2] == 'R' || end[2] == 'D' ? 1 : 0;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string m_path;
    std::atomic<bool> m_stop{false};
    long m_samples = 0, m_busy = 0;
    std::thread m_thread;
};

class Frame : public CMainFrameCore
{
public:
    CNotesSource &notes() { return m_notesSource; }
};

// Notes when each document's save starts: the item bar gets its text once per document.
class DocumentClock : public IProgressBar
{
public:
    explicit DocumentClock(const QElapsedTimer &timer) : m_timer(timer) {}
    void SetPos(int) override {}
    void SetText(const QString &) override { m_starts.push_back(m_timer.nsecsElapsed()); }

    // Documents per second over the first and over the last tenth of them; the
    // last tenth ends with the run, at endNs.
    std::pair<double, double> tenthRates(qint64 endNs) const
    {
        const size_t n = m_starts.size(), tenth = n / 10;
        if (tenth == 0)
            return {0, 0};
        const auto rate = [tenth](qint64 from, qint64 to) { return to > from ? tenth / ((to - from) / 1e9) : 0; };
        return {rate(m_starts[0], m_starts[tenth]), rate(m_starts[n - tenth], endNs)};
    }

private:
    const QElapsedTimer &m_timer;
    std::vector<qint64> m_starts;
};

struct Run {
    int items = 0, notSaved = 0;
    double seconds = 0, engineSeconds = 0, engineCpuSeconds = 0, channelSeconds = 0, wizardMiB = 0, engineMiB = 0;
    double firstTenthRate = 0, lastTenthRate = 0;
    qint64 pstBytes = 0;
    std::optional<long long> wizardDiskBytes, engineDiskBytes;
};

// The engine's bytes sent to the disk, read until its process has gone (it
// ends on its own after the close); nothing when they cannot be read.
std::optional<long long> engineDiskBytesAtItsEnd(const QString &pid)
{
    std::optional<long long> last;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
        const std::optional<long long> bytes = bench::diskWriteBytes(pid.toStdString());
        if (!bytes)
            break;
        last = bytes;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return last;
}

std::optional<long long> sum(std::optional<long long> a, std::optional<long long> b)
{
    return a && b ? std::optional<long long>(*a + *b) : std::nullopt;
}

// "12 MiB", or "n/a" for a figure not known.
std::string diskFigure(std::optional<double> bytes)
{
    return bytes ? QStringLiteral("%1 MiB").arg(*bytes / 1048576.0, 0, 'f', 0).toStdString() : std::string("n/a");
}

std::optional<double> medianOf(const std::vector<double> &values)
{
    return values.empty() ? std::nullopt : std::optional<double>(median(values));
}

Run migrate(const QString &database, const QString &pstFolder, int savingMode)
{
    Run run;
    QDir(pstFolder).removeRecursively();
    QDir().mkpath(pstFolder);
    Frame frame;
    frame.SetProgramFolder(QStringLiteral(FERRY_ENGINE_FOLDER));
    if (frame.notes().InitNotes() != 1)
        throw std::runtime_error("Notes cannot be started");
    frame.SetSourcePath(database);
    // The session log's lines of the file name it, as in a saving run.
    frame.MigrationLog().StartFile(database);
    frame.SetNsfPath(database);
    frame.SetPstFolder(pstFolder);
    frame.SetPstFileName(QStringLiteral("MIGRATE"));
    frame.SetSavingMode(savingMode);
    frame.SetMarkUnread(1);
    frame.SetSaveMails(1);
    frame.SetSaveContacts(1);
    frame.SetSaveCalendars(1);
    frame.SetSaveTasks(1);

    QElapsedTimer timer;
    DocumentClock clock(timer);
    frame.notes().SetSaveProgress(&clock, nullptr);
    const std::optional<long long> wizardDiskBefore = bench::diskWriteBytes();
    timer.start();
    if (frame.CreatePstTarget() != 1)
        throw std::runtime_error("the PST target cannot be opened");
    CEngineClient &client = frame.GetTargetSession()->GetEngineClient();
    const QString engine = processOf(client.GetTitle());
    BusySampler sampler(engine);
    QStringList folders;
    if (frame.GetFolderList(folders, 1) != 1)
        throw std::runtime_error(frame.GetNotesErrorText().toStdString());
    int commands = 2; // the job and the close
    for (const QString &folder : folders) {
        if (folder == u"($All)\\")
            continue;
        frame.SaveFolder(folder);
        ++commands;
    }
    const qint64 endNs = timer.nsecsElapsed();
    run.seconds = endNs / 1e9;
    std::tie(run.firstTenthRate, run.lastTenthRate) = clock.tenthRates(endNs);
    run.engineSeconds = sampler.stop() * run.seconds;
    run.engineCpuSeconds = cpuSeconds(engine);
    run.engineMiB = bench::peakMemoryMiB(engine.toStdString());
    run.items = frame.notes().m_nItemsSaved;
    run.notSaved = frame.notes().m_nItemsNotSaved + frame.notes().m_nItemsFailed;
    commands += run.items + run.notSaved;

    // The round trip of a command the engine answers at once.
    constexpr int kPings = 2000;
    timer.restart();
    for (int i = 0; i < kPings; ++i)
        client.SendImagePageRequest(pstFolder);
    run.channelSeconds = timer.nsecsElapsed() / 1e9 / kPings * commands;

    frame.DeleteTargetSession();
    run.engineDiskBytes = engineDiskBytesAtItsEnd(engine);
    frame.notes().CloseNotes();
    if (const std::optional<long long> after = bench::diskWriteBytes(); after && wizardDiskBefore)
        run.wizardDiskBytes = *after - *wizardDiskBefore;
    for (const QFileInfo &file : QDir(pstFolder).entryInfoList(QDir::Files))
        run.pstBytes += file.size();
    run.wizardMiB = bench::peakMemoryMiB();
    return run;
}

} // namespace

constexpr char kUsage[] =
    "usage: migrate [--documents N] [--runs R] [--file PATH] [--mode 1|2|3] [--edge-cases]\n"
    "Migrates a mailbox with the wizard's save loop and the real engine into a PST\n"
    "file and prints items per second, the time split between conversion, channel\n"
    "and engine, peak memory and disk writes; one line per run, then the medians.\n"
    "  --documents N  mails of the mailbox generated when PATH does not exist (20000)\n"
    "  --runs R       runs (3)\n"
    "  --file PATH    the mailbox (migrate-N.nsf, or migrate-N-edge.nsf)\n"
    "  --mode M       the saving mode: 3 RTF of best quality (default), 2 RTF, 1 plain text\n"
    "  --edge-cases   generate the mailbox with nsfgen's edge cases\n";

int main(int argc, char **argv)
{
    bench::answerHelp(argc, argv, kUsage);
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCommandLineParser parser;
    const QCommandLineOption documents(QStringLiteral("documents"), QStringLiteral("Mails to generate."), QStringLiteral("n"),
                                       QStringLiteral("20000"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Runs."), QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption file(QStringLiteral("file"), QStringLiteral("The mailbox."), QStringLiteral("path"));
    const QCommandLineOption mode(QStringLiteral("mode"), QStringLiteral("The saving mode: 1, 2 or 3."), QStringLiteral("1|2|3"),
                                  QStringLiteral("3"));
    const QCommandLineOption edgeCases(QStringLiteral("edge-cases"),
                                       QStringLiteral("Generate the mailbox with nsfgen's edge cases."));
    parser.addOptions({documents, runs, file, mode, edgeCases});
    bench::parseOptions(parser, app.arguments(), kUsage);
    const QString modeText = parser.value(mode);
    if (modeText != u"1" && modeText != u"2" && modeText != u"3") {
        std::fprintf(stderr, "migrate: --mode takes 1, 2 or 3, not \"%s\"\n", qPrintable(modeText));
        return 2;
    }
    const int savingMode = modeText.toInt();
    // Generated mails come on top of the sample mails (and the edge cases): 0 is a mailbox of these alone.
    const QString count = QString::number(bench::countOption(kUsage, "--documents", parser.value(documents).toStdString(), 0));
    const int runCount = bench::countOption(kUsage, "--runs", parser.value(runs).toStdString());
    const QString database = parser.isSet(file) ? parser.value(file)
                                                : QStringLiteral("migrate-%1%2.nsf")
                                                      .arg(count, parser.isSet(edgeCases) ? QStringLiteral("-edge") : QString());
    if (!QFileInfo::exists(database)) {
        std::printf("generating %s ...\n", qPrintable(database));
        QStringList arguments{QStringLiteral("mailbox"), database, QStringLiteral("--documents"), count,
                              QStringLiteral("--body-bytes"), QStringLiteral("4096"),
                              QStringLiteral("--attachment-every"), QStringLiteral("10"),
                              QStringLiteral("--attachment-bytes"), QStringLiteral("102400")};
        if (parser.isSet(edgeCases))
            arguments << QStringLiteral("--edge-cases");
        const int status = QProcess::execute(QStringLiteral(FERRY_NSFGEN), arguments);
        if (status != 0) {
            std::fprintf(stderr, "migrate: nsfgen failed\n");
            return 1;
        }
    }
    ferry::MessageBoxService::setInstance(std::make_shared<ferry::HeadlessMessageBoxService>());

    std::vector<double> rates, firstTenth, lastTenth, conversion, channel, engine, wizardMiB, engineMiB;
    std::vector<double> wizardDisk, wizardDiskPerItem, engineDisk, togetherDisk;
    for (int i = 0; i < runCount; ++i) {
        Run r;
        try {
            r = migrate(QFileInfo(database).absoluteFilePath(), QDir::currentPath() + QStringLiteral("/migrate-pst"), savingMode);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "migrate: %s\n", e.what());
            return 1;
        }
        const double converting = r.seconds - r.engineSeconds - r.channelSeconds;
        const double perItemKB = r.wizardDiskBytes && r.items > 0 ? *r.wizardDiskBytes / 1024.0 / r.items : 0;
        const std::optional<long long> together = sum(r.wizardDiskBytes, r.engineDiskBytes);
        std::printf("run %d: %d items (%d not saved) in %.2f s = %.0f items/s (first tenth %.0f, last tenth %.0f); "
                    "conversion %.2f s, channel %.2f s, engine %.2f s (CPU %.2f s); PST %.0f MiB; "
                    "peak memory wizard %.0f MiB, engine %.0f MiB; "
                    "disk writes wizard %s (%.1f KB per item), engine %s, together %s\n",
                    i + 1, r.items, r.notSaved, r.seconds, r.items / r.seconds, r.firstTenthRate, r.lastTenthRate,
                    converting, r.channelSeconds, r.engineSeconds, r.engineCpuSeconds, r.pstBytes / 1048576.0,
                    r.wizardMiB, r.engineMiB, diskFigure(r.wizardDiskBytes).c_str(), perItemKB,
                    diskFigure(r.engineDiskBytes).c_str(), diskFigure(together).c_str());
        rates.push_back(r.items / r.seconds);
        firstTenth.push_back(r.firstTenthRate);
        lastTenth.push_back(r.lastTenthRate);
        conversion.push_back(converting);
        channel.push_back(r.channelSeconds);
        engine.push_back(r.engineSeconds);
        wizardMiB.push_back(r.wizardMiB);
        engineMiB.push_back(r.engineMiB);
        if (r.wizardDiskBytes) {
            wizardDisk.push_back(double(*r.wizardDiskBytes));
            wizardDiskPerItem.push_back(perItemKB);
        }
        if (r.engineDiskBytes)
            engineDisk.push_back(double(*r.engineDiskBytes));
        if (together)
            togetherDisk.push_back(double(*together));
    }
    std::printf("median: %.0f items/s (first tenth %.0f, last tenth %.0f); conversion %.2f s, channel %.2f s, "
                "engine %.2f s; peak memory wizard %.0f MiB, engine %.0f MiB; "
                "disk writes wizard %s (%.1f KB per item), engine %s, together %s\n",
                median(rates), median(firstTenth), median(lastTenth), median(conversion), median(channel),
                median(engine), median(wizardMiB), median(engineMiB),
                diskFigure(medianOf(wizardDisk)).c_str(), median(wizardDiskPerItem),
                diskFigure(medianOf(engineDisk)).c_str(), diskFigure(medianOf(togetherDisk)).c_str());
    return 0;
}
