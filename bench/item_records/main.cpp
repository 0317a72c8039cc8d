// Benchmark of item records at their bound (8 MiB): for each shape of record
// the real engine Ferrypost saves it into a PST file, driven over the window
// channel as the wizard drives it; some shapes bring a work file of 8 MiB
// beside a small record (an attachment list, a MIME message). One line per
// shape: the entries the record or file names (recipients, members, item
// lines, categories, listed files, parts or lines "--"), the engine's answer
// (1 saved, 2 saved with a loss, 0 not saved), the time from the save-item
// command to the answer, the engine's peak memory (VmHWM) by then, and, from
// a second engine given the same record, the time from SIGTERM to its end.
// SIGTERM comes once the engine has read the record, halfway through the time
// the first engine took to answer. A save that has no answer within the limit
// is given up (the engine killed): its line says so, and its SIGTERM comes
// halfway through the limit. An engine that has not ended 60 seconds after
// SIGTERM is killed and its line says so.

#include "common/bench_figures.h"
#include "common/bench_options.h"
#include "common/bench_usage.h"
#include "export/engine_client.h"
#include "export/engine_frame.h"
#include "export/item_record.h"
#include "export/record_contents.h"
#include "platform/folders/user_folders.h"
#include "platform/text/utf16_file.h"
#include "platform/window/window_endpoint.h"
#include "platform/window/window_handler.h"
#include "shared/item_kinds.h"
#include "shared/work_files.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 kRecordBytes = qint64(8) << 20;
// The characters of a record's text that fill the bound, with room for its
// fixed lines.
constexpr qsizetype kRecordChars = kRecordBytes / 2 - 512;
constexpr int kEndLimitSeconds = 60;

// The frame the engine client reads: a PST job's settings and a window of its
// own for the engine's replies, which go to the client.
class Frame : public IEngineFrame, public ferry::window::WindowHandler
{
public:
    Frame() { m_window = ferry::window::WindowEndpoint::open(*this, QString(), &m_error); }

    QString GetEngineTitle() const override { return QString(); }
    QString GetExistingProfile() const override { return QString(); }
    int GetSavingMode() const override { return 3; }
    quint8 GetExchange2013() const override { return 0; }
    quint8 GetManualProfile() const override { return 0; }
    QString GetSourcePath() const override { return QStringLiteral("/data/mail/bench.nsf"); }
    int GetNoDuplicates() const override { return 0; }
    const ferry::window::WindowEndpoint *GetFrameWindow() const override { return m_window.get(); }

    qint64 onCopyData(const ferry::window::WindowRef &, quint64 dwData, const QByteArray &data) override
    {
        if (client)
            client->OnEngineReply(dwData, data);
        return 1;
    }

    CEngineClient *client = nullptr;

private:
    QString m_error;
    std::unique_ptr<ferry::window::WindowEndpoint> m_window;
};

// A mail record: its fifteen fixed lines and an empty body line, so that the
// engine writes and imports a header of its own, as for a mail of the wizard.
QString mailRecord(const std::function<void(QStringList &)> &fill)
{
    QStringList fixed(15);
    fixed[0] = QStringLiteral("EMAIL");
    fixed[3] = QStringLiteral("05/01/2024 10:00:00 AM");
    fixed[5] = QStringLiteral("ann@x.example");
    fixed[9] = QStringLiteral("Bounds");
    fill(fixed);
    fixed << QString();
    return ItemRecordText(fixed, QString());
}

// The unit repeated as often as `chars` characters take it.
QString filled(const QString &unit, qsizetype chars)
{
    return unit.repeated(chars / unit.size());
}

QString sameName(const QString &name)
{
    return name;
}

// Work files beside the record: name and bytes.
using WorkFiles = QList<std::pair<QString, QByteArray>>;

struct Shape {
    const char *name;
    std::function<QString()> record;
    std::function<qsizetype(const QString &)> entries; // what the record names
    // Work files of the shape, and what they name (instead of the record).
    std::function<WorkFiles()> files = {};
    std::function<qsizetype(const WorkFiles &)> fileEntries = {};
};

qsizetype semicolons(const QString &record)
{
    return record.count(u';');
}

qsizetype none(const QString &)
{
    return 0;
}

// A record of a kind with item lines: its fourteen fixed lines and the lines.
QString linesRecord(const RecordContent &content)
{
    return ItemRecordText(content.fixedLines, content.itemLines);
}

// Categories "a;" again and again, as many as the record's bound takes.
QString manyCategories()
{
    return filled(QStringLiteral("a;"), kRecordChars - 512);
}

// The record of a kind whose only values are many categories.
template <typename Values>
QString manyCategoriesRecord(RecordContent (*content)(const Values &))
{
    Values values;
    values.categories = manyCategories();
    return linesRecord(content(values));
}

// An attachment list (UTF-16, as the wizard writes it) of 8 MiB whose lines
// name files that are not there, each name its own.
WorkFiles missingFilesList()
{
    QString list;
    list.reserve(kRecordBytes / 2);
    for (int i = 0;; ++i) {
        const QString line = QString::number(i, 36) + QStringLiteral(".txt\r\n");
        if (list.size() + line.size() > kRecordBytes / 2)
            break;
        list += line;
    }
    return {{shared::kAttachmentListFile.toString(), ferry::toUtf16Le(list)}};
}

// A MIME message of 8 MiB: one multipart of as many attachments as it takes,
// each named by 8-bit text of its own (a name read by a guess, a loss each).
WorkFiles nestedPartsMessage()
{
    QByteArray message = "From: ann@x.example\r\nSubject: Parts\r\nMIME-Version: 1.0\r\n"
                         "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
    const QByteArray end = "--b--\r\n";
    for (int i = 0;; ++i) {
        const QByteArray part = "--b\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=\"caf\xe9"
            + QByteArray::number(i, 36) + ".txt\"\r\n\r\nx\r\n";
        if (message.size() + part.size() + end.size() > kRecordBytes)
            break;
        message += part;
    }
    return {{shared::kMimeBodyFile.toString(), message + end}};
}

// A MIME message of 8 MiB: one multipart of parts of one header line each,
// with no empty line after it, which GMime ends at the next delimiter.
WorkFiles headerLinePartsMessage()
{
    QByteArray message = "From: ann@x.example\r\nSubject: Parts\r\nMIME-Version: 1.0\r\n"
                         "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
    const QByteArray part = "--b\r\nX: y\r\n";
    const QByteArray end = "--b--\r\n";
    message += part.repeated((kRecordBytes - message.size() - end.size()) / part.size());
    return {{shared::kMimeBodyFile.toString(), message + end}};
}

// A MIME message of 8 MiB: multiparts nested `depth` deep, each the one part
// of the one before, the innermost holding a text part of lines "--", each of
// which GMime checks against the boundary of every multipart open there.
WorkFiles deepDashLinesMessage(int depth)
{
    QByteArray message = "From: ann@x.example\r\nSubject: Parts\r\nMIME-Version: 1.0\r\n"
                         "Content-Type: multipart/mixed; boundary=\"n1\"\r\n\r\n";
    QByteArray end;
    for (int level = 1; level <= depth; ++level) {
        const QByteArray boundary = "n" + QByteArray::number(level);
        message += "--" + boundary
            + (level < depth ? "\r\nContent-Type: multipart/mixed; boundary=\"n" + QByteArray::number(level + 1) + "\"\r\n\r\n"
                             : QByteArray("\r\nContent-Type: text/plain\r\n\r\n"));
        end.prepend("--" + boundary + "--\r\n");
    }
    const QByteArray line = "--\r\n";
    message += line.repeated((kRecordBytes - message.size() - end.size()) / line.size());
    return {{shared::kMimeBodyFile.toString(), message + end}};
}

qsizetype dashLines(const WorkFiles &files)
{
    return files.front().second.count("\r\n--\r\n");
}

std::vector<Shape> shapes()
{
    const auto third = kRecordChars / 3;
    return {
        {"To \"a,\" again and again", [] { return mailRecord([](QStringList &f) { f[6] = filled(QStringLiteral("a,"), kRecordChars); }); },
         [](const QString &r) { return r.count(u','); }},
        {"To \"a;\" again and again", [] { return mailRecord([](QStringList &f) { f[6] = filled(QStringLiteral("a;"), kRecordChars); }); },
         semicolons},
        {"To, CC and BCC \"a;\", a third each",
         [third] {
             return mailRecord([third](QStringList &f) {
                 f[6] = filled(QStringLiteral("a;"), third);
                 f[7] = filled(QStringLiteral("a;"), third);
                 f[8] = filled(QStringLiteral("a;"), third);
             });
         },
         semicolons},
        {"To \"a;\" with names \"n;\"",
         [] {
             return mailRecord([](QStringList &f) {
                 f[6] = filled(QStringLiteral("a;"), kRecordChars / 2);
                 f[10] = filled(QStringLiteral("n;"), kRecordChars / 2);
             });
         },
         [](const QString &r) { return semicolons(r) / 2; }},
        {"To \"<a>;\" again and again",
         [] { return mailRecord([](QStringList &f) { f[6] = filled(QStringLiteral("<a>;"), kRecordChars); }); }, semicolons},
        {"To \"a@x.example;\" again and again",
         [] { return mailRecord([](QStringList &f) { f[6] = filled(QStringLiteral("a@x.example;"), kRecordChars); }); },
         semicolons},
        {"subject of 8 MiB",
         [] { return mailRecord([](QStringList &f) { f[9] = filled(QStringLiteral("Subject "), kRecordChars); }); },
         [](const QString &) { return qsizetype(0); }},
        {"sender of 8 MiB",
         [] { return mailRecord([](QStringList &f) { f[5] = filled(QStringLiteral("a"), kRecordChars); }); },
         [](const QString &) { return qsizetype(0); }},
        {"date \"Mon, \" again and again",
         [] { return mailRecord([](QStringList &f) { f[3] = filled(QStringLiteral("Mon, "), kRecordChars); }); },
         [](const QString &) { return qsizetype(0); }},
        {"distribution list, member lines",
         [] {
             // Members of one letter, as many as their three lines each take.
             const auto record = [](qsizetype members) {
                 DistListRecordValues values;
                 values.listName = QStringLiteral("Everyone");
                 values.members = QStringLiteral("a;").repeated(members - 1) + u'a';
                 const RecordContent content = DistListRecordContent(values, &sameName);
                 return ItemRecordText(content.fixedLines, content.itemLines);
             };
             const qsizetype perMember = record(2).size() - record(1).size();
             return record((kRecordChars - record(1).size()) / perMember);
         },
         [](const QString &r) { return r.count(QStringLiteral("<ITEM>Name : ")); }},
        {"distribution list, one Group line \"a;\"",
         [] {
             QStringList fixed(14);
             fixed[0] = QStringLiteral("DIST_LIST");
             return ItemRecordText(fixed, MakeItemLine(QString(), filled(QStringLiteral("a;"), kRecordChars - 64),
                                                       QStringLiteral("Group")));
         },
         semicolons},
        {"calendar entry, categories \"a;\"",
         [] {
             CalendarRecordValues values;
             values.start = QStringLiteral("05/01/2024 10:00:00 AM");
             values.end = QStringLiteral("05/01/2024 11:00:00 AM");
             values.categories = manyCategories();
             return linesRecord(CalendarRecordContent(values));
         },
         semicolons},
        {"task, categories \"a;\"", [] { return manyCategoriesRecord(&TaskRecordContent); }, semicolons},
        {"journal entry, categories \"a;\"", [] { return manyCategoriesRecord(&JournalRecordContent); }, semicolons},
        {"distribution list, categories \"a;\"",
         [] {
             DistListRecordValues values;
             values.listName = QStringLiteral("Everyone");
             values.members = QStringLiteral("a");
             values.categories = manyCategories();
             return linesRecord(DistListRecordContent(values, &sameName));
         },
         [](const QString &r) { return semicolons(r) - 1; }},
        {"contact, categories \"a;\"",
         [] {
             QStringList fixed(14);
             fixed[0] = QStringLiteral("CONTACT");
             return ItemRecordText(fixed, MakeItemLine(QString(), manyCategories(), QStringLiteral("Categories         ")));
         },
         semicolons},
        {"attachment list, files that are not there", [] { return mailRecord([](QStringList &) {}); }, none,
         missingFilesList, [](const WorkFiles &f) { return qsizetype(f.front().second.count("\r\0\n\0")); }},
        {"MIME message, parts named in 8 bits", [] { return mailRecord([](QStringList &) {}); }, none,
         nestedPartsMessage, [](const WorkFiles &f) { return qsizetype(f.front().second.count("--b\r\n")); }},
        {"MIME message, parts of one header line", [] { return mailRecord([](QStringList &) {}); }, none,
         headerLinePartsMessage, [](const WorkFiles &f) { return qsizetype(f.front().second.count("--b\r\n")); }},
        {"MIME message, 64 deep, lines \"--\"", [] { return mailRecord([](QStringList &) {}); }, none,
         [] { return deepDashLinesMessage(64); }, dashLines},
        {"MIME message, 1023 deep, lines \"--\"", [] { return mailRecord([](QStringList &) {}); }, none,
         [] { return deepDashLinesMessage(1023); }, dashLines},
        {"contact, item lines",
         [] {
             QStringList fixed(14);
             fixed[0] = QStringLiteral("CONTACT");
             QString lines;
             for (int i = 0; lines.size() < kRecordChars - 64; ++i)
                 lines = MakeItemLine(std::move(lines), QStringLiteral("v%1").arg(i), QStringLiteral("Note%1").arg(i));
             return ItemRecordText(fixed, lines);
         },
         [](const QString &r) { return r.count(QStringLiteral("</ITEM>")); }},
    };
}

// The process whose command line names the engine window's title.
pid_t processOf(const QString &title)
{
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(title.toUtf8()))
            return pid_t(pid.toInt());
    }
    return 0;
}

// Waits until the process has ended, at most the limit; false when it has not.
bool waitForEnd(int pidfd, std::chrono::milliseconds limit)
{
    pollfd watch{pidfd, POLLIN, 0};
    return ::poll(&watch, 1, int(limit.count())) == 1;
}

// Waits until the file is closed by a reader (the engine has read it), at most the limit.
bool waitForRead(int inotify, std::chrono::milliseconds limit)
{
    pollfd watch{inotify, POLLIN, 0};
    return ::poll(&watch, 1, int(limit.count())) == 1;
}

struct Save {
    bool answered = false; // within the limit
    int answer = 0;
    double seconds = 0;   // to the answer, or to the limit
    double peakMiB = -1;  // of the engine by then
    double stopSeconds = -1; // from SIGTERM to the end; -1: it did not end within kEndLimitSeconds
};

// One engine saving the record. With stopAfter, SIGTERM goes to it once it has
// read the record and that long after the command was sent, and the time to
// its end is measured.
Save saveOnce(const QString &record, const WorkFiles &files, const QString &pstFolder, std::chrono::milliseconds limit,
              std::optional<std::chrono::milliseconds> stopAfter)
{
    Save save;
    QDir(pstFolder).removeRecursively();
    QDir().mkpath(pstFolder);
    Frame frame;
    CEngineClient client(frame);
    frame.client = &client;
    client.SetProgramFolder(QStringLiteral(FERRY_ENGINE_FOLDER));
    if (client.StartEngine(pstFolder, QStringLiteral("BOUNDS.pst"), 0, QString(), QString(), QString(), QString(), 0, 0) != 1
        || client.SendCreateFolder(QStringLiteral("($Inbox)\\"), 0) != 1) {
        std::fprintf(stderr, "item_records: the engine did not start: %s\n", qUtf8Printable(client.GetErrorText()));
        std::exit(1);
    }
    const pid_t pid = processOf(client.GetTitle());
    const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    const QString work = ferry::workFolder().path;
    const QString recordPath = work + QStringLiteral("11comtextjj.txt");
    ferry::writeUtf16File(recordPath, record);
    QString attachmentList;
    for (const auto &[name, bytes] : files) {
        QFile file(work + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "item_records: \"%s\" cannot be written\n", qPrintable(file.fileName()));
            std::exit(1);
        }
        if (name == shared::kAttachmentListFile)
            attachmentList = file.fileName();
    }
    const int inotify = ::inotify_init1(IN_CLOEXEC);
    ::inotify_add_watch(inotify, QFile::encodeName(recordPath).constData(), IN_CLOSE_NOWRITE);

    std::atomic<bool> done{false};
    std::atomic<int> answer{0};
    QElapsedTimer timer;
    timer.start();
    std::thread sender([&] {
        answer = client.SendSaveItem(work, attachmentList, QString());
        done = true;
    });
    if (stopAfter) {
        waitForRead(inotify, limit);
        const auto elapsed = std::chrono::milliseconds(timer.elapsed());
        if (elapsed < *stopAfter)
            std::this_thread::sleep_for(*stopAfter - elapsed);
        QElapsedTimer stop;
        stop.start();
        ::kill(pid, SIGTERM);
        if (waitForEnd(pidfd, std::chrono::seconds(kEndLimitSeconds)))
            save.stopSeconds = stop.nsecsElapsed() / 1e9;
        else
            ::kill(pid, SIGKILL);
    } else {
        while (!done && timer.elapsed() < limit.count())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        save.seconds = timer.nsecsElapsed() / 1e9;
        save.answered = done;
        save.peakMiB = bench::peakMemoryMiB(std::to_string(pid));
        if (!done)
            ::kill(pid, SIGKILL);
    }
    sender.join();
    save.answer = answer;
    client.CloseEngine();
    waitForEnd(pidfd, std::chrono::seconds(kEndLimitSeconds));
    ::close(inotify);
    ::close(pidfd);
    QFile::remove(recordPath);
    QFile::remove(work + QStringLiteral("aasesedd.eml"));
    for (const auto &file : files)
        QFile::remove(work + file.first);
    return save;
}

} // namespace

constexpr char kUsage[] =
    "usage: item_records [--limit SECONDS] [--only TEXT]\n"
    "Saves item records at their 8 MiB bound with the real engine: for each shape\n"
    "the entries, the answer, the save's time, the engine's peak memory and the\n"
    "time from SIGTERM to the end of a second engine given the same record.\n"
    "  --limit SECONDS  a save not answered by then is given up (120)\n"
    "  --only TEXT      run the shapes whose name holds the text\n";

int main(int argc, char **argv)
{
    bench::answerHelp(argc, argv, kUsage);
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCommandLineParser parser;
    const QCommandLineOption limitOption(QStringLiteral("limit"), QStringLiteral("Seconds a save may take before it is given up."),
                                         QStringLiteral("seconds"), QStringLiteral("120"));
    const QCommandLineOption onlyOption(QStringLiteral("only"), QStringLiteral("Run the shapes whose name holds the text."),
                                        QStringLiteral("text"));
    parser.addOptions({limitOption, onlyOption});
    bench::parseOptions(parser, app.arguments(), kUsage);
    const std::chrono::milliseconds limit(qint64(parser.value(limitOption).toDouble() * 1000));
    if (limit.count() <= 0) {
        std::fprintf(stderr, "item_records: --limit takes a number of seconds, not \"%s\"\n",
                     qPrintable(parser.value(limitOption)));
        return 2;
    }

    QTemporaryDir home;
    qputenv("FERRYMAIL_HOME", home.path().toUtf8());
    const QString pstFolder = home.path() + QStringLiteral("/pst");
    std::printf("%-42s %9s %6s %10s %10s %10s\n", "record (8 MiB)", "entries", "answer", "save (s)", "peak (MiB)",
                "stop (s)");
    for (const Shape &shape : shapes()) {
        if (parser.isSet(onlyOption) && !QString::fromLatin1(shape.name).contains(parser.value(onlyOption)))
            continue;
        const QString record = shape.record();
        const WorkFiles files = shape.files ? shape.files() : WorkFiles();
        const Save timed = saveOnce(record, files, pstFolder, limit, std::nullopt);
        const auto stopAfter = std::chrono::milliseconds(qint64(timed.seconds * 500));
        const Save stopped = saveOnce(record, files, pstFolder, limit, stopAfter);
        const QString save = timed.answered ? QString::number(timed.seconds, 'f', 3)
                                            : QStringLiteral("> %1").arg(limit.count() / 1000);
        const QString stop = stopped.stopSeconds >= 0 ? QString::number(stopped.stopSeconds, 'f', 3)
                                                      : QStringLiteral("> %1").arg(kEndLimitSeconds);
        std::printf("%-42s %9lld %6s %10s %10.0f %10s\n", shape.name, qlonglong(shape.fileEntries ? shape.fileEntries(files) : shape.entries(record)),
                    timed.answered ? qPrintable(QString::number(timed.answer)) : "-", qPrintable(save), timed.peakMiB,
                    qPrintable(stop));
    }
    return 0;
}
