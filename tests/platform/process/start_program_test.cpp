/*
 * Tests startProgram, which starts a program and returns at once, and runProgram, which waits for
 * the program's end. The probes write what they received into scratch files or a FIFO, and the
 * helpers here parse those reports. One report holds the pid and arguments separated by NULs. The
 * other holds the link variable and what each inherited descriptor refers to, which is compared
 * with the inode names that socketName builds. The last two tests check that only the program
 * started with a link inherits its end under the variable. Programs started by QProcess at the
 * same time must not inherit it.
 */
#include "platform/process/start_program.h"

#include "platform/process/starter_link.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Both paths come from macros, PROCESS_PROBE_PROGRAM and DESCRIPTOR_PROBE_PROGRAM.
const QString kProbe = QStringLiteral(PROCESS_PROBE_PROGRAM);
const QString kDescriptorProbe = QStringLiteral(DESCRIPTOR_PROBE_PROGRAM);
// Only stops a broken run: a program starts and ends in a moment.
constexpr std::chrono::seconds kEndLimit{60};

// Arguments a shell would split, expand or run; each must arrive as it is.
const QStringList kArguments = {
    QStringLiteral("<GUID>{4F1C2A9E-0B7D-4E55-9A1B-3C2D1E0F9A8B}"),
    QStringLiteral("two words"),
    QStringLiteral("$HOME ${PATH}"),
    QStringLiteral("`id` $(id)"),
    QStringLiteral("a;b|c&d>e<f"),
    QStringLiteral("\"quoted\" 'single' back\\slash"),
    QString(),
    QStringLiteral("*"),
    QStringLiteral("\u00FCn\u00EFc\u00F6d\u00E9 \u4E2D"),
    QStringLiteral("line\nbreak"),
    QStringLiteral("  leading blanks"),
};

// Removes any file left by an earlier run, so a probe that fails to write cannot pass on a stale
// report.
QString scratch(const QString &name)
{
    const QString folder = ferrytest::sandboxFolder() + QStringLiteral("/process/");
    QDir().mkpath(folder);
    QFile::remove(folder + name);
    return folder + name;
}

// The trailing NUL leaves one empty field after the last argument, and only that one is dropped.
// For example, "123\0a\0\0" splits into "123", "a", "" and "", and the result is "123", "a" and
// "", so an empty argument survives.
QStringList probeReport(const QByteArray &bytes)
{
    QStringList fields;
    for (const QByteArray &field : bytes.split('\0'))
        fields.append(QString::fromUtf8(field));
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast(); // after the final NUL
    return fields;
}

// Everything written into the FIFO until its writer closes it, waiting at most
// ten seconds for the writer.
QByteArray readFifo(const QString &path)
{
    // O_NONBLOCK keeps the open of a FIFO for reading from waiting for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "<cannot open fifo>";
    QByteArray data;
    bool writerSeen = false;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The poll waits at most 10000 ms for data or a hang-up, and a timeout ends the read with
        // a marker instead of data.
        if (::poll(&p, 1, 10000) <= 0) {
            data = "<timed out>";
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            data.append(buffer, n);
            writerSeen = true;
        } else if (n == 0 && (writerSeen || (p.revents & POLLHUP))) {
            break;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            data = "<read failed>";
            break;
        }
    }
    ::close(fd);
    return data;
}

// What /proc names an open socket by: "socket:[<inode>]".
QString socketName(int fd)
{
    struct stat info {};
    // Linux names a socket in /proc by its inode number, so fstat's st_ino gives the same text
    // that readlink shows in the probe. The result is empty when fstat fails.
    return ::fstat(fd, &info) == 0 ? QStringLiteral("socket:[%1]").arg(qulonglong(info.st_ino)) : QString();
}

// The descriptor probe's report: the starter link's variable and what each
// inherited descriptor refers to.
struct DescriptorReport {
    // The first line of the report: a descriptor number, or "-" when the variable was not set.
    QString linkVariable;
    // Maps each descriptor number to its readlink target.
    QMap<int, QString> descriptors;
};

// A missing report gives an empty variable and no descriptors.
DescriptorReport descriptorReport(const QString &path)
{
    DescriptorReport report;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return report;
    const QList<QByteArray> lines = file.readAll().split('\n');
    report.linkVariable = QString::fromUtf8(lines.value(0));
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype blank = line.indexOf(' ');
        // Requiring blank > 0 skips the empty field after the final newline and any line that does
        // not start with a number.
        if (blank > 0)
            report.descriptors.insert(line.left(blank).toInt(), QString::fromUtf8(line.mid(blank + 1)));
    }
    return report;
}

} // namespace

TEST(StartProgram, PassesEveryArgumentUnchangedWithoutShell)
{
    const QString fifo = scratch(QStringLiteral("report.fifo"));
    // The probe's fopen on the FIFO blocks until readFifo opens it for reading, so the report is
    // read while the probe runs.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const ferry::StartResult result = ferry::startProgram(kProbe, QStringList{fifo} + kArguments);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_GT(result.pid, 0);

    const QStringList report = probeReport(readFifo(fifo));
    // The report holds the pid plus one field per argument. The FIFO path is not echoed back,
    // because the probe writes only the arguments after its first one.
    ASSERT_EQ(report.size(), kArguments.size() + 1) << report.join(QLatin1Char('|')).toStdString();
    // This shows that the pid is the started program's own, not the pid of any process in between.
    EXPECT_EQ(report.first(), QString::number(result.pid)) << "the pid is that of the started program";
    EXPECT_EQ(report.mid(1), kArguments);
}

TEST(RunProgram, WaitsForTheEndAndGivesTheExitCode)
{
    const QString out = scratch(QStringLiteral("report.bin"));
    const ferry::RunResult result = ferry::runProgram(kProbe, QStringList{out} + kArguments);
    ASSERT_TRUE(result.started) << result.error.toStdString();
    EXPECT_FALSE(result.crashed);
    // The probe exits with argc - 2, which here is the 11 entries of kArguments.
    EXPECT_EQ(result.exitCode, kArguments.size());

    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the program has ended and written its report";
    // mid(1) skips the pid, which runProgram does not return.
    EXPECT_EQ(probeReport(file.readAll()).mid(1), kArguments);
}

TEST(StartProgram, ProgramsThatCannotStartFailClearly)
{
    // A new empty file without execute permission.
    const QString plain = scratch(QStringLiteral("not-executable"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Executable, but the system cannot run it: its interpreter is missing.
    const QString script = scratch(QStringLiteral("broken-script"));
    QFile scriptFile(script);
    ASSERT_TRUE(scriptFile.open(QIODevice::WriteOnly));
    scriptFile.write("#!/nonexistent/interpreter\n");
    scriptFile.close();
    // Only the owner's execute bit is set, enough for the system to try running the file, and the
    // missing interpreter then fails the start.
    ASSERT_TRUE(scriptFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString folder = ferrytest::sandboxFolder();

    // Each case is matched by substring. A name that is not absolute, including an empty one,
    // fails on the path check. A folder or a file without execute permission is "not an
    // executable". The script passes those checks and fails only when the system runs it.
    const struct {
        QString program;
        const char *reason;
    } cases[] = {
        {folder + QStringLiteral("/Ferrypost"), "does not exist"},
        {QStringLiteral("process_probe"), "absolute path"},
        {QStringLiteral("sh"), "absolute path"},
        {QString(), "absolute path"},
        {folder, "not an executable"},
        {plain, "not an executable"},
        {script, "Cannot start"},
    };
    for (const auto &c : cases) {
        const ferry::StartResult started = ferry::startProgram(c.program, {QStringLiteral("x")});
        EXPECT_FALSE(started.ok) << c.program.toStdString();
        EXPECT_TRUE(started.error.contains(QLatin1String(c.reason))) << started.error.toStdString();
        // An empty program name is not looked for in the error text.
        if (!c.program.isEmpty()) {
            EXPECT_TRUE(started.error.contains(c.program)) << started.error.toStdString();
        }

        // runProgram must refuse the same programs for the same reason, reporting it in started
        // and error.
        const ferry::RunResult run = ferry::runProgram(c.program, {QStringLiteral("x")});
        EXPECT_FALSE(run.started) << c.program.toStdString();
        EXPECT_TRUE(run.error.contains(QLatin1String(c.reason))) << run.error.toStdString();
    }
}

TEST(StartProgram, TheStartedProgramInheritsItsEndOfTheLinkUnderTheVariable)
{
    QString error;
    const std::unique_ptr<ferry::StarterLink> link = ferry::StarterLink::create(&error);
    ASSERT_TRUE(link) << error.toStdString();
    // The name is taken before the start, since afterwards startedEnd() is -1.
    const QString name = socketName(link->startedEnd());
    const QString report = scratch(QStringLiteral("linked.txt"));
    const ferry::StartResult started = ferry::startProgram(kDescriptorProbe, {report}, *link);
    ASSERT_TRUE(started.ok) << started.error.toStdString();
    EXPECT_EQ(link->startedEnd(), -1) << "this process holds the started program's end no more";
    // The probe ends without saying it is ready.
    EXPECT_EQ(link->waitUntilReady(kEndLimit), ferry::StarterLink::Readiness::Ended);
    const DescriptorReport inherited = descriptorReport(report);
    bool number = false;
    // The variable's value has to be a descriptor number.
    const int fd = inherited.linkVariable.toInt(&number);
    ASSERT_TRUE(number) << inherited.linkVariable.toStdString();
    EXPECT_EQ(inherited.descriptors.value(fd), name);
    // Exactly one descriptor in the probe refers to the link's socket: the one the variable names.
    EXPECT_EQ(inherited.descriptors.keys(name), QList<int>{fd});
}

// While one thread starts programs with a link, as the saving worker starts
// the engine, this one starts programs the way the desktop's URL opener and
// the helper runs do (QProcess, knowing nothing of links). None of those
// ever inherits an end of a link.
TEST(StartProgram, NoProgramStartedMeanwhileInheritsAnEndOfALink)
{
    std::atomic<bool> done{false};
    QStringList linkNames;
    int linked = 0;
    // Each round holds a link while the program starts. Waiting until the program ends keeps the
    // link's socket alive long enough for a racing QProcess start to inherit it.
    std::thread linker([&] {
        for (int i = 0; i < 40; ++i) {
            QString error;
            const std::unique_ptr<ferry::StarterLink> link = ferry::StarterLink::create(&error);
            if (!link)
                break;
            linkNames << socketName(link->startedEnd());
            if (!ferry::startProgram(kProbe, {scratch(QStringLiteral("engine-%1.bin").arg(i))}, *link).ok)
                break;
            // Until it has ended, so that its end closes.
            if (link->waitUntilReady(kEndLimit) == ferry::StarterLink::Readiness::Ended)
                ++linked;
        }
        done = true;
    });
    QStringList inherited;
    int others = 0;
    // This loop keeps starting probes as long as the linker runs, so the starts overlap in time.
    while (!done) {
        const QString report = scratch(QStringLiteral("other-%1.txt").arg(others++));
        QProcess other;
        other.start(kDescriptorProbe, {report});
        // waitForFinished takes milliseconds as an int, and kEndLimit gives 60000.
        if (!other.waitForFinished(int(std::chrono::milliseconds(kEndLimit).count())))
            break;
        for (const QString &target : descriptorReport(report).descriptors)
            if (target.startsWith(QLatin1String("socket:")))
                inherited << target;
    }
    linker.join();
    // All 40 rounds must have started and seen their program end, or the race was not fully run.
    EXPECT_EQ(linked, 40);
    // The counter rises before each start, so more than 1 means the loop started at least two
    // probes during the linker's run.
    EXPECT_GT(others, 1);
    for (const QString &name : linkNames)
        EXPECT_FALSE(inherited.contains(name)) << name.toStdString() << " was inherited by another program";
}
