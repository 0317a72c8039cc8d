// Ferryrun as its callers start it: a copy of the program in a folder of its
// own, with the probe engine (probe_engine_main.cpp) or something else as its
// "Ferrypost" beside it.
#include "platform/folders/user_folders.h"
#include "platform/text/utf16_file.h"
#include "runas/launcher_error_file.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The text after the four tokens; the launcher refuses a remainder that lacks "<GUID>".
const QString kTitle = QStringLiteral("<GUID>{4F1C2A9E-0B7D-4E55-9A1B-3C2D1E0F9A8B} Title");

// Chooses what launcherFolder places under the name Ferrypost beside the launcher copy.
enum class Engine { Probe, Missing, NotExecutable };

// A sandbox folder holding a copy of Ferryrun and, as "Ferrypost", the probe
// engine, nothing, or the probe without the right to run it.
QString launcherFolder(const char *name, Engine engine)
{
    const QString folder = ferrytest::sandboxFolder() + QStringLiteral("/runas/") + QLatin1String(name) + u'/';
    // Removing the folder first keeps files from an earlier run, such as outside.txt or an engine
    // copy, out of this one.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // FERRYRUN_PROGRAM and RUNAS_PROBE_ENGINE are macros holding program paths; the copies put the
    // launcher beside the engine it starts by the name Ferrypost.
    EXPECT_TRUE(QFile::copy(QStringLiteral(FERRYRUN_PROGRAM), folder + QStringLiteral("Ferryrun")));
    const QString enginePath = folder + QStringLiteral("Ferrypost");
    if (engine != Engine::Missing) {
        EXPECT_TRUE(QFile::copy(QStringLiteral(RUNAS_PROBE_ENGINE), enginePath));
    }
    if (engine == Engine::NotExecutable) {
        // Read and write for the owner only, with no execute bit, so starting it fails with the
        // not-executable reason.
        EXPECT_TRUE(QFile::setPermissions(enginePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    return folder;
}

QString qTempPath()
{
    // The launcher's error file lives in this qTemp folder under the data folder.
    return ferry::dataFolder().path + QStringLiteral("qTemp/");
}

QString errorFilePath()
{
    return qTempPath() + runas::kLauncherErrorFile.toString();
}

// Everything written to `fd` until every writer has closed it. The limit only
// keeps a descriptor leaked to a lingering process from hanging the test.
QByteArray readUntilClosed(int fd)
{
    QByteArray data;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // Each read waits at most 60 s; a timeout or a poll error counts as a failure and returns
        // what has arrived.
        const int ready = ::poll(&p, 1, 60000);
        // A signal interrupting poll is not an error; the wait starts again.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            ADD_FAILURE() << "the report descriptor was not closed";
            return data;
        }
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes means end of file: every copy of the write end, in the launcher and in any
        // engine, has been closed.
        if (n <= 0)
            return data;
        data.append(buffer, n);
    }
}

// exitCode stays -1 when the launcher crashed or never started; engineRan is true once any byte
// came through the report pipe.
struct LauncherRun {
    int exitCode = -1;
    QString standardError;
    bool engineRan = false;
    QJsonObject engine; // the probe engine's report
};

// Runs the folder's Ferryrun with `input` on its standard input until it ends,
// then waits until the engine it started, if any, has reported and ended: both
// hold the report pipe, which the engine names by FERRY_TEST_RUNAS_REPORT_FD.
LauncherRun runLauncher(const QString &folder, const QStringList &arguments, const QByteArray &input = {})
{
    LauncherRun run;
    int report[2];
    // O_CLOEXEC keeps both ends out of child processes by default; the next line then makes only
    // the write end inheritable.
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    ::fcntl(report[1], F_SETFD, 0);
    QProcess launcher;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FERRY_TEST_RUNAS_REPORT_FD"), QString::number(report[1]));
    launcher.setProcessEnvironment(environment);
    launcher.setWorkingDirectory(folder);
    launcher.start(folder + QStringLiteral("Ferryrun"), arguments);
    const bool started = launcher.waitForStarted(-1);
    ::close(report[1]);
    if (started) {
        // Standard input carries the password when the password token is empty; closing the write
        // channel gives the launcher end of file, so no input reads as an empty password.
        launcher.write(input);
        launcher.closeWriteChannel();
        launcher.waitForFinished(-1);
        // After a crash exitCode stays -1, so it cannot match 0 or an expected failure code.
        if (launcher.exitStatus() == QProcess::NormalExit)
            run.exitCode = launcher.exitCode();
        run.standardError = QString::fromUtf8(launcher.readAllStandardError());
    } else {
        ADD_FAILURE() << "Ferryrun did not start: " << launcher.errorString().toStdString();
    }
    // Read after the launcher has ended, because the engine may outlive it; end of file comes only
    // when the engine has let go of the pipe as well.
    const QByteArray bytes = readUntilClosed(report[0]);
    ::close(report[0]);
    // A run that started no engine leaves the pipe empty; bytes that are not a JSON object give an
    // empty object.
    run.engineRan = !bytes.isEmpty();
    run.engine = QJsonDocument::fromJson(bytes).object();
    return run;
}

// The error file's text, or "<none>".
QString errorFileText()
{
    // When readUtf16File yields no value, the placeholder is compared instead, so no check on the
    // text passes by accident.
    return ferry::readUtf16File(errorFilePath()).value_or(QStringLiteral("<none>"));
}

} // namespace

TEST(Launcher, StartsTheEngineWithTheCredentialsAndTheRestOfItsCommandLine)
{
    // One folder serves all cases; each run starts a launcher and engine of its own.
    const QString folder = launcherFolder("start", Engine::Probe);
    // Arguments given in pieces are joined by single blanks, so the engine text gains one leading
    // blank before the title. With the password token empty, the password comes from standard
    // input: only its first line, without CR LF, decoded from UTF-8, as the third case shows.
    const struct {
        const char *name;
        QStringList arguments;
        QByteArray input;
        QString user, password, domain, engineArgument;
    } cases[] = {
        {"one argument; > and < inside values; the engine's leading blanks",
         {QStringLiteral("<jdoe@ferry.example><p>>a<ss word><FERRY><res>  ") + kTitle}, "",
         "jdoe@ferry.example", "p>a<ss word", "FERRY", QStringLiteral("  ") + kTitle},
        {"the command line in pieces, joined by blanks",
         {"<jdoe>", "<Pw-9fK2>", "<FERRY>", "<>", kTitle}, "", "jdoe", "Pw-9fK2", "FERRY", QStringLiteral(" ") + kTitle},
        {"the password's first line on standard input",
         {QStringLiteral("<FERRY\\jdoe><><><> ") + kTitle}, "St\xC3\xA4ndard-In 7\r\nnext line\n",
         "FERRY\\jdoe", QStringLiteral("St\u00E4ndard-In 7"), "", QStringLiteral(" ") + kTitle},
        {"an empty input: an empty password", {QStringLiteral("<jdoe><><FERRY><>") + kTitle}, "", "jdoe", "", "FERRY",
         kTitle},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const LauncherRun run = runLauncher(folder, c.arguments, c.input);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.standardError, QString());
        // Every later check reads the engine's report, so a run without one ends the test.
        ASSERT_TRUE(run.engineRan);

        const QJsonArray arguments = run.engine.value("arguments").toArray();
        // The engine receives exactly one argument: the text after the fourth token, blanks kept.
        EXPECT_EQ(arguments, QJsonArray{c.engineArgument}) << "the rest of the command line, unchanged, as one argument";
        // Canonical paths on both sides remove differences from symbolic links or the trailing
        // slash of folder.
        EXPECT_EQ(QFileInfo(run.engine.value("workingFolder").toString()).canonicalFilePath(),
                  QFileInfo(folder).canonicalFilePath());

        // The probe leaves adoptError empty when it took over the credentials handed to it.
        EXPECT_EQ(run.engine.value("adoptError").toString(), QString());
        const QJsonObject credentials = run.engine.value("credentials").toObject();
        EXPECT_EQ(credentials.value("user").toString(), c.user);
        EXPECT_EQ(credentials.value("password").toString(), c.password);
        EXPECT_EQ(credentials.value("domain").toString(), c.domain);
        // false means the credential descriptor was closed once the credentials had been adopted.
        EXPECT_FALSE(run.engine.value("handOffOpen").toBool());

        // Only the descriptor's number travels in the environment; no value of
        // the credentials is in an argument or an environment variable.
        const QJsonObject environment = run.engine.value("environment").toObject();
        bool numbered = false;
        // toInt sets numbered only when the variable's value is a whole number, i.e. a descriptor
        // number.
        environment.value("FERRYMAIL_CREDENTIAL_FD").toString().toInt(&numbered);
        EXPECT_TRUE(numbered);
        QStringList visible;
        for (const QJsonValue &argument : arguments)
            visible.append(argument.toString());
        for (const QJsonValue &value : environment)
            visible.append(value.toString());
        // Empty values are skipped, since every text contains the empty string.
        for (const QString &secret : {c.user, c.password}) {
            if (secret.isEmpty())
                continue;
            for (const QString &text : visible)
                EXPECT_FALSE(text.contains(secret)) << text.toStdString();
        }
    }
}

TEST(Launcher, FailuresExitNonZeroWithTheReasonInTheErrorFile)
{
    // The error file is only written into an existing qTemp folder, which the launcher never
    // creates, as the next test checks.
    ASSERT_TRUE(ferry::qTempFolder().ok());
    const QString valid = QStringLiteral("<jdoe><secret><FERRY><> ") + kTitle;
    // Exit code 2 marks an engine that could not be started, 1 a refused command line or input.
    // 2000 bytes of input is one character over the 1999 limit; the last two inputs hold invalid
    // UTF-8 bytes or end inside a character.
    const struct {
        const char *name;
        Engine engine;
        QStringList arguments;
        QByteArray input;
        int exitCode;
        const char *reason;
    } cases[] = {
        {"no engine beside the launcher", Engine::Missing, {valid}, "", 2, "the program does not exist"},
        {"an engine that cannot run", Engine::NotExecutable, {valid}, "", 2, "not an executable program file"},
        {"three tokens", Engine::Probe, {QStringLiteral("<jdoe><secret><FERRY> ") + kTitle}, "", 1,
         "holds no \"<GUID>\""},
        {"an undoubled > in the password", Engine::Probe, {QStringLiteral("<jdoe><se>cret><FERRY><> ") + kTitle}, "", 1,
         "Text stands before the domain token"},
        {"no command line", Engine::Probe, {}, "", 1, "The user name token is missing"},
        {"a password on standard input beyond the limit", Engine::Probe,
         {QStringLiteral("<jdoe><><FERRY><> ") + kTitle}, QByteArray(2000, 's'), 1, "longer than 1999 characters"},
        {"a password on standard input that is not UTF-8", Engine::Probe,
         {QStringLiteral("<jdoe><><FERRY><> ") + kTitle}, QByteArray("sss\xff\xfesss\n"), 1, "is not valid UTF-8"},
        {"a password on standard input cut in a character", Engine::Probe,
         {QStringLiteral("<jdoe><><FERRY><> ") + kTitle}, QByteArray("sss\xc3"), 1, "is not valid UTF-8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file before each run makes the text read afterwards come from this run
        // only.
        QFile::remove(errorFilePath());
        // The folder is rebuilt for each case because the engine placed in it differs.
        const LauncherRun run = runLauncher(launcherFolder("failure", c.engine), c.arguments, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // No failure may start the engine, so nothing reaches the report pipe.
        EXPECT_FALSE(run.engineRan);
        EXPECT_TRUE(run.standardError.contains(QLatin1String(c.reason))) << run.standardError.toStdString();

        const QString text = errorFileText();
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n"))) << text.toStdString();
        // Standard error is "Ferryrun: " plus the file's text without its CR LF, ending in LF: a
        // file holding "X\r\n" gives "Ferryrun: X\n".
        EXPECT_EQ(QStringLiteral("Ferryrun: ") + text.chopped(2) + u'\n', run.standardError)
            << "the file holds the reason given on standard error";
        // Neither the password token's value nor the password read from standard input may appear
        // in the reason.
        EXPECT_FALSE(text.contains(QLatin1String("secret")));
        EXPECT_FALSE(text.contains(QLatin1String("sss")));
    }
}

TEST(Launcher, ErrorFileOnlyInAnExistingQTempFolderAndOnlyUntilASuccess)
{
    const QString folder = launcherFolder("error-file", Engine::Probe);
    // Removing qTemp makes the first run find no folder at all.
    QDir(qTempPath()).removeRecursively();

    // No arguments at all is a refused line, exit code 1.
    EXPECT_EQ(runLauncher(folder, {}).exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(qTempPath())) << "the launcher never creates the folder";

    ASSERT_TRUE(ferry::qTempFolder().ok());
    // A three-token line fails with a reason that names "<GUID>".
    EXPECT_EQ(runLauncher(folder, {QStringLiteral("<jdoe><pw><FERRY> ") + kTitle}).exitCode, 1);
    EXPECT_TRUE(errorFileText().contains(QLatin1String("<GUID>")));
    EXPECT_EQ(runLauncher(folder, {}).exitCode, 1);
    // A second failure replaces the file's text rather than adding to it.
    EXPECT_TRUE(errorFileText().startsWith(QLatin1String("The user name token is missing"))) << "the text is replaced";
    EXPECT_FALSE(errorFileText().contains(QLatin1String("<GUID>\"")));

    const LauncherRun started = runLauncher(folder, {QStringLiteral("<jdoe><pw><FERRY><> ") + kTitle});
    EXPECT_EQ(started.exitCode, 0);
    EXPECT_TRUE(started.engineRan);
    // A successful start deletes the error file a failed run left.
    EXPECT_FALSE(QFileInfo::exists(errorFilePath())) << "a started engine removes the error of an earlier run";
}

// What another process of the user puts under the error file's name is refused
// at once: the launcher ends with its reason on standard error, and the file
// that a hard link leads to stays as it was.
TEST(Launcher, APlantedErrorFileIsRefusedAtOnce)
{
    ASSERT_TRUE(ferry::qTempFolder().ok());
    const QString folder = launcherFolder("planted", Engine::Probe);
    // outside.txt is the hard link's target; its size, still 7 bytes after the run, shows that
    // nothing was written through the link.
    const QString outside = folder + QStringLiteral("outside.txt");
    const struct {
        const char *name;
        std::function<bool(const QByteArray &)> plant;
        const char *reason;
    } cases[] = {
        {"FIFO", [](const QByteArray &p) { return ::mkfifo(p.constData(), 0600) == 0; }, "is a FIFO, not a regular file"},
        {"hard link", [&](const QByteArray &p) { return ::link(QFile::encodeName(outside).constData(), p.constData()) == 0; },
         "has 2 links; a work file has only one"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("outside") == 7);
        file.close();
        QFile::remove(errorFilePath());
        // The planted object takes the error file's name before the launcher runs without
        // arguments, a line that fails and so makes it write the error file.
        ASSERT_TRUE(c.plant(QFile::encodeName(errorFilePath())));
        QProcess launcher;
        launcher.start(folder + QStringLiteral("Ferryrun"), {});
        ASSERT_TRUE(launcher.waitForStarted());
        launcher.closeWriteChannel();
        // The limit only stops a launcher that hangs.
        ASSERT_TRUE(launcher.waitForFinished(20000)) << "the launcher hangs";
        EXPECT_EQ(launcher.exitCode(), 1);
        const QString reported = QString::fromUtf8(launcher.readAllStandardError());
        // The reason names the full error file path and what was found there, such as a link count
        // of 2 for the hard link.
        EXPECT_TRUE(reported.contains(QStringLiteral("The error file cannot be written: \"%1\" %2")
                                          .arg(errorFilePath(), QLatin1String(c.reason))))
            << reported.toStdString();
        EXPECT_EQ(QFile(outside).size(), 7);
        // Both files are removed so the next case plants onto a free name.
        QFile::remove(errorFilePath());
        QFile::remove(outside);
    }
}
