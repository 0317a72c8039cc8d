// Benchmark of the program's profile (GetProfile*/WriteProfile*, the INI file
// every call reads whole): profiles of 200,000 keys and of 16 MiB, the bound
// the profile is read with, in three shapes: keys in sections of 1,000, a
// section for every key, and every key given twice (the second half of the
// file sets the keys of the first again, section by section). For each it
// prints the median time of one GetProfileString (the last key) and of one
// WriteProfileInt (a key added to the last section, then set again), against
// QSettings reading a copy of the same file (a value) and writing it (a value
// set and synced), the ratios, and our read per MiB, which stays the same from
// the small profile to the large one when the reading takes linear time. Each
// of ours and its QSettings counterpart run in turns. Then the peak memory of
// the process (QSettings' readings and writings included).
//   profile [--runs R]
// The files are written into a temporary folder of their own, which is also
// the configuration folder of the profile.

#include "common/bench_figures.h"
#include "common/bench_usage.h"
#include "platform/msgbox/headless_message_box.h"
#include "platform/settings/profile_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr char kUsage[] =
    "usage: profile [--runs R]\n"
    "Times GetProfileString and WriteProfileInt on profiles of 200,000 keys and of\n"
    "16 MiB (keys in sections of 1,000, a section per key, every key given twice)\n"
    "against QSettings reading and writing the same file; medians of R runs\n"
    "(default 5).\n";

// The bound the profile is read with, less room for the key the benchmark adds.
constexpr qsizetype kProfileBytes = (qsizetype(16) << 20) - 1024;

const QString kOrganisation = QStringLiteral("Local AppWizard-Generated Applications");

struct Shape {
    const char *name;
    QByteArray bytes;
    QString lastSection; // the section and key read, and the section written
    QString lastKey;
    qsizetype keys = 0;
};

// Keys in sections of `perSection` ("[s000001]" then "k0000001=1" ...), as
// many as `keys` or as fit into `bytes`. With `twice`, the second half of the
// file gives the sections and keys of the first half again, with new values.
Shape makeShape(const char *name, qsizetype keys, qsizetype bytes, int perSection, bool twice)
{
    Shape shape{name, {}, {}, {}, 0};
    QByteArray first;
    QByteArray again; // the same lines, each value with one more digit
    int section = -1;
    for (qsizetype key = 0; key < keys; ++key) {
        QByteArray lines;
        // The layout the profile is written in: a blank line between sections.
        if (key % perSection == 0)
            lines = (key ? "\n[s" : "[s") + QByteArray::number(++section).rightJustified(6, '0') + "]\n";
        lines += 'k' + QByteArray::number(key).rightJustified(7, '0') + '=';
        const QByteArray value = QByteArray::number(key % 10000) + '\n';
        if (first.size() + lines.size() + value.size() + (twice ? again.size() + lines.size() + value.size() + 1 : 0) > bytes)
            break;
        first += lines + value;
        if (twice)
            again += lines + '2' + value;
        shape.lastSection = QStringLiteral("s%1").arg(section, 6, 10, QLatin1Char('0'));
        shape.lastKey = QStringLiteral("k%1").arg(key, 7, 10, QLatin1Char('0'));
        ++shape.keys;
    }
    shape.bytes = first + again;
    return shape;
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::answerUsage(argc, argv, kUsage, {{"--runs", true}});
    int runs = 5;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0)
        runs = bench::countOption(kUsage, argv[1], argv[2]);
    else if (argc != 1)
        bench::refuseArguments(kUsage, "unexpected arguments after the options");
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "profile: no temporary folder\n");
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path()));
    QCoreApplication app(argc, argv);
    ferry::MessageBoxService::setInstance(std::make_shared<ferry::HeadlessMessageBoxService>());
    const QString profile = folder.path() + u'/' + kOrganisation + QStringLiteral("/Ferrymail.ini");
    if (!QDir().mkpath(folder.path() + u'/' + kOrganisation)) {
        std::fprintf(stderr, "profile: the profile's folder cannot be made\n");
        return 1;
    }

    const qsizetype many = 200000;
    const qsizetype all = kProfileBytes; // more keys than fit
    const std::vector<std::function<Shape()>> shapes = {
        [&] { return makeShape("200,000 keys, sections of 1,000", many, all, 1000, false); },
        [&] { return makeShape("200,000 keys, a section per key", many, all, 1, false); },
        [&] { return makeShape("200,000 keys, each given twice", many, all, 1000, true); },
        [&] { return makeShape("16 MiB, sections of 1,000", all, all, 1000, false); },
        [&] { return makeShape("16 MiB, a section per key", all, all, 1, false); },
        [&] { return makeShape("16 MiB, each key given twice", all, all, 1000, true); },
    };
    std::printf("medians of %d runs; ratio: ours / QSettings\n", runs);
    std::printf("%-34s %6s %9s | %9s %9s %6s %7s | %9s %9s %6s\n", "profile", "MiB", "keys", "read (s)", "QSettings",
                "ratio", "s/MiB", "write (s)", "QSettings", "ratio");
    int copies = 0;
    for (const auto &make : shapes) {
        const Shape shape = make();
        if (!writeFile(profile, shape.bytes)) {
            std::fprintf(stderr, "profile: %s cannot be written\n", qPrintable(profile));
            return 1;
        }
        std::vector<double> read, write, qtRead, qtWrite;
        const QString key = shape.lastSection + u'/' + shape.lastKey;
        for (int run = 0; run < runs; ++run) {
            // QSettings keeps what it read of a file by its name: copies of
            // names of their own for every run.
            const QString forReading = folder.path() + QStringLiteral("/qsettings-%1.ini").arg(++copies);
            const QString forWriting = folder.path() + QStringLiteral("/qsettings-%1.ini").arg(++copies);
            if (!writeFile(forReading, shape.bytes) || !writeFile(forWriting, shape.bytes)) {
                std::fprintf(stderr, "profile: the copies for QSettings cannot be written\n");
                return 1;
            }
            // Each pair in turns, the first of one run second in the next, so
            // that neither is always the one that meets the memory the other
            // left.
            const auto inTurns = [run](const std::function<void()> &ours, const std::function<void()> &theirs) {
                if (run % 2 == 0) {
                    ours();
                    theirs();
                } else {
                    theirs();
                    ours();
                }
            };
            QString value, qtValue;
            inTurns([&] { read.push_back(timed([&] { value = ferry::GetProfileString(shape.lastSection, shape.lastKey); })); },
                    [&] {
                        qtRead.push_back(timed(
                            [&] { qtValue = QSettings(forReading, QSettings::IniFormat).value(key).toString(); }));
                    });
            if (value.isEmpty() || qtValue != value) {
                std::fprintf(stderr, "profile: %s: we read \"%s\", QSettings \"%s\"\n", shape.name, qPrintable(value),
                             qPrintable(qtValue));
                return 1;
            }
            bool written = false;
            inTurns(
                [&] {
                    write.push_back(
                        timed([&] { written = ferry::WriteProfileInt(shape.lastSection, QStringLiteral("added"), run); }));
                },
                [&] {
                    qtWrite.push_back(timed([&] {
                        QSettings settings(forWriting, QSettings::IniFormat);
                        settings.setValue(shape.lastSection + QStringLiteral("/added"), run);
                        settings.sync();
                    }));
                });
            if (!written || ferry::GetProfileInt(shape.lastSection, QStringLiteral("added"), -1) != run) {
                std::fprintf(stderr, "profile: %s: the key was not written\n", shape.name);
                return 1;
            }
            QFile::remove(forReading);
            QFile::remove(forWriting);
        }
        const double mib = shape.bytes.size() / double(1 << 20);
        const double ours = bench::median(read), theirs = bench::median(qtRead);
        const double oursWrite = bench::median(write), theirsWrite = bench::median(qtWrite);
        std::printf("%-34s %6.2f %9lld | %9.3f %9.3f %6.2f %7.3f | %9.3f %9.3f %6.2f\n", shape.name, mib,
                    static_cast<long long>(shape.keys), ours, theirs, ours / theirs, ours / mib, oursWrite, theirsWrite,
                    oursWrite / theirsWrite);
    }
    std::printf("peak memory %.0f MiB\n", bench::peakMemoryMiB());
    return 0;
}
