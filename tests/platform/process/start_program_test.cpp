#include "platform/process/start_program.h"

#include "test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kProbe = QStringLiteral(PROCESS_PROBE_PROGRAM);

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

QString scratch(const QString &name)
{
    const QString folder = ferrytest::sandboxFolder() + QStringLiteral("/process/");
    QDir().mkpath(folder);
    QFile::remove(folder + name);
    return folder + name;
}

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
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "<cannot open fifo>";
    QByteArray data;
    bool writerSeen = false;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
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

} // namespace

TEST(StartProgram, PassesEveryArgumentUnchangedWithoutShell)
{
    const QString fifo = scratch(QStringLiteral("report.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const ferry::StartResult result = ferry::startProgram(kProbe, QStringList{fifo} + kArguments);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_GT(result.pid, 0);

    const QStringList report = probeReport(readFifo(fifo));
    ASSERT_EQ(report.size(), kArguments.size() + 1) << report.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(report.first(), QString::number(result.pid)) << "the pid is that of the started program";
    EXPECT_EQ(report.mid(1), kArguments);
}

TEST(RunProgram, WaitsForTheEndAndGivesTheExitCode)
{
    const QString out = scratch(QStringLiteral("report.bin"));
    const ferry::RunResult result = ferry::runProgram(kProbe, QStringList{out} + kArguments);
    ASSERT_TRUE(result.started) << result.error.toStdString();
    EXPECT_FALSE(result.crashed);
    EXPECT_EQ(result.exitCode, kArguments.size());

    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the program has ended and written its report";
    EXPECT_EQ(probeReport(file.readAll()).mid(1), kArguments);
}

TEST(StartProgram, ProgramsThatCannotStartFailClearly)
{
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
    ASSERT_TRUE(scriptFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString folder = ferrytest::sandboxFolder();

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
        if (!c.program.isEmpty()) {
            EXPECT_TRUE(started.error.contains(c.program)) << started.error.toStdString();
        }

        const ferry::RunResult run = ferry::runProgram(c.program, {QStringLiteral("x")});
        EXPECT_FALSE(run.started) << c.program.toStdString();
        EXPECT_TRUE(run.error.contains(QLatin1String(c.reason))) << run.error.toStdString();
    }
}
