// The real directory helper programs, run the way the wizard runs them, over a
// test directory: their answer files byte for byte, and the Exchange login over them.
#include "dialog_test_support.h"
#include "hang_limit.h"
#include "planted_files.h"
#include "test_directory.h"

#include "platform/text/utf16_file.h"
#include "targets/dir_list_client.h"
#include "targets/exch_shell_client.h"
#include "targets/exchange_login_dialog.h"
#include "targets/mailbox_lister_client.h"
#include "targets/protocol/dir_list_protocol.h"
#include "targets/protocol/exch_shell_protocol.h"
#include "targets/protocol/helper_files.h"
#include "targets/protocol/mailbox_directory.h"
#include "test_env.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace testdirectory;

// Each answer field below is followed by this tag, and the whole line is ended with CRLF.
const QString T = kTreeTag;

class HelperPrograms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallSite();
        setup.programFolder = QStringLiteral(FERRY_PROGRAM_FOLDER);
    }

    // An unreadable or absent file yields "<missing>", so a failed comparison shows the file was
    // absent instead of comparing empty bytes.
    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    HelperSetup setup;
};

TEST_F(HelperPrograms, FerryDirListAnswersEachCommand)
{
    struct Case {
        QString user, password, command;
        QByteArray file;
    };
    // A wrong password still succeeds, with "false" as the answer. Passing a server key from the
    // server list as the command lists that server's mailboxes, and the Outlook version needs no
    // user or password.
    const Case cases[] = {
        {"ann@corp.example", kAnnPassword, kCheckCredentialCommand, "true\r\n"},
        {"ann@corp.example", "wrong", kCheckCredentialCommand, "false\r\n"},
        {"ann@corp.example", kAnnPassword, kGetExchServerListCommand,
         ("EX01" + T + "ex01-key" + T + "Version 15.1 (Build 2507.6)" + T + "corp.example" + T + "\r\n").toLatin1()},
        {"admin@corp.example", kAdminPassword, "ex01-key",
         ("EX01" + T + "Ann Lee" + T + "/o=Corp/cn=ann" + T + "ann@corp.example" + T + "\r\n").toLatin1()},
        {"", "", kGetOutlookVersionCommand, "16\r\n"},
    };
    for (const Case &c : cases) {
        const DirListReply reply = AskDirList(setup, "dc01.corp.example", c.user, c.password, c.command, nullptr);
        ASSERT_EQ(reply.outcome, HelperOutcome::Succeeded) << reply.error.toStdString();
        EXPECT_EQ(fileBytes(DirListAnswerPath().path), c.file) << c.command.toStdString();
    }

    // Asking for a server's mailboxes with a wrong password fails with exit code 4, and the error
    // carries the helper's own reason.
    const DirListReply refused = AskDirList(setup, "dc01.corp.example", "ann@corp.example", "wrong", "ex01-key", nullptr);
    EXPECT_EQ(refused.outcome, HelperOutcome::Failed);
    // The box tells the helper's own reason.
    EXPECT_EQ(refused.error,
              "The helper program \"FerryDirList\" ended with the error code 4: The user name or password is incorrect.");
}

TEST_F(HelperPrograms, QarnetExchMailboxWritesTheDomainsMailboxes)
{
    const MailboxListerReply reply =
        RunMailboxLister(setup, "dc01.corp.example", "admin@corp.example", kAdminPassword, nullptr);
    ASSERT_EQ(reply.outcome, HelperOutcome::Succeeded) << reply.error.toStdString();
    ASSERT_EQ(reply.directory->Servers().size(), 1u);
    EXPECT_EQ(reply.directory->Servers()[0]->m_mailboxes.size(), 2u);
    // The answer is UTF-16LE: one record for each mailbox in directory order, then a closing CRLF.
    EXPECT_EQ(fileBytes(MailboxAnswerPath().path),
              ferry::toUtf16Le(FormatMailboxRecord("CN=Ann Lee,CN=Users,DC=corp,DC=example", "EX01", "/o=Corp/cn=ann",
                                                   "ann@corp.example", "ann")
                               + FormatMailboxRecord("CN=Lukasz Nowak,CN=Users,DC=corp,DC=example", "EX01",
                                                     "/o=Corp/cn=lukasz", "lukasz@corp.example", "lukasz")
                               + "\r\n"));

    // An unknown controller makes the lister fail, with its reason as the whole error.
    const MailboxListerReply refused = RunMailboxLister(setup, "dc02.corp.example", "ann@corp.example", kAnnPassword, nullptr);
    EXPECT_EQ(refused.outcome, HelperOutcome::Failed);
    EXPECT_EQ(refused.error, "The domain controller dc02.corp.example cannot be reached");
}

TEST_F(HelperPrograms, FerryExchShellListsTheTenantForItsAdministrator)
{
    CShellObjectList records;
    CExchShellClient client(setup);
    client.SetRecordList(&records);
    QString error;
    ASSERT_EQ(client.GetAllMailboxes("admin@corpdemo.onmicrosoft.com", kTenantAdminPassword, error, nullptr),
              HelperOutcome::Succeeded)
        << error.toStdString();
    QStringList dns, names, classes, samNames, signInIds;
    client.SplitRecords(dns, names, classes, samNames, signInIds);
    EXPECT_EQ(names, QStringList{"Cy Young"});
    EXPECT_EQ(classes, QStringList{"user"});
    EXPECT_EQ(signInIds, QStringList{"cy@corpdemo.onmicrosoft.com"});

    // The error holds only the helper's reason, and the request file is removed even on failure.
    EXPECT_EQ(client.GetAllMailboxes("admin@corpdemo.onmicrosoft.com", "wrong", error, nullptr), HelperOutcome::Failed);
    EXPECT_EQ(error, "The user name or password is incorrect.");
    EXPECT_FALSE(QFile::exists(ExchShellFilePath().path));
}

TEST_F(HelperPrograms, ExchangeLoginValidatesAndLooksUpTheMailboxes)
{
    // Records the message boxes the dialog shows, so each step can check the newest text or that
    // none was added.
    ScriptedBoxes boxes;
    JobView job;
    CExchangeLoginDlg dialog(job);
    dialog.SetHelperSetup(setup);
    dialog.show();
    struct Step {
        QString server, user, password, message;
    };
    const Step steps[] = {
        {"dc01.corp.example", "admin@corp.example", "wrong", "The user name or password is incorrect."},
        {"dc02.corp.example", "admin@corp.example", kAdminPassword,
         "The domain controller dc02.corp.example cannot be reached"},
        {"dc01.corp.example", "admin@corp.example", kAdminPassword, ""},
    };
    for (const Step &step : steps) {
        dialog.m_domainController->setText(step.server);
        dialog.m_userName->setText(step.user);
        dialog.m_passwordEdit->setText(step.password);
        // The count before the click tells whether this step added a box.
        const qsizetype before = boxes.shown().size();
        dialog.m_validate->click();
        // Validation runs in the background, so the test waits until the dialog is no longer busy
        // before looking at the boxes.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsBusy(), ferrytest::kHangLimitMs);
        if (step.message.isEmpty())
            EXPECT_EQ(boxes.shown().size(), before);
        else
            EXPECT_EQ(boxes.texts().last(), step.message);
    }
    // The list shows the server's name "EX01", while the dialog keeps its key "ex01-key" as the
    // chosen server.
    EXPECT_EQ(dialog.m_exchangeServers->currentText(), "EX01");

    dialog.m_ok->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), ferrytest::kHangLimitMs);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_strExchangeServer, "ex01-key");
    // The version 16 comes from the "16\r\n" answer to the Outlook version command.
    EXPECT_EQ(dialog.m_nOutlookVersion, 16);
    ASSERT_TRUE(dialog.GetDirectory());
    EXPECT_EQ(dialog.GetDirectory()->Servers()[0]->m_mailboxes.size(), 2u);
}

// What the helpers answer with lives in private folders that another process
// of the user can put anything into. An answer is written under a new name and
// renamed into place: a FIFO under the answer's name holds nothing up, a hard
// or symbolic link of a file elsewhere is replaced, never written through.
TEST_F(HelperPrograms, AnAnswerReplacesWhatStandsUnderItsNameAndNeverWritesThroughIt)
{
    const QString outside = QDir(ferrytest::sandboxFolder()).filePath(QStringLiteral("outside-of-the-helpers.txt"));
    struct Helper {
        QString program;
        QString answer;
        QByteArray input;
        QByteArray written;
    };
    // Each helper is given its raw standard input and the exact bytes its answer must hold.
    const Helper helpers[] = {
        {kDirListProgramName, DirListAnswerPath().path,
         BuildDirListArguments("dc01.corp.example", "", "", kGetOutlookVersionCommand).toUtf8(), "16\r\n"},
        {kMailboxListerProgramName, MailboxAnswerPath().path,
         BuildMailboxListerParameters("dc01.corp.example", "admin@corp.example", kAdminPassword).toUtf8(),
         ferry::toUtf16Le(FormatMailboxRecord("CN=Ann Lee,CN=Users,DC=corp,DC=example", "EX01", "/o=Corp/cn=ann",
                                              "ann@corp.example", "ann")
                          + FormatMailboxRecord("CN=Lukasz Nowak,CN=Users,DC=corp,DC=example", "EX01",
                                                "/o=Corp/cn=lukasz", "lukasz@corp.example", "lukasz")
                          + "\r\n")},
    };
    const char *const kinds[] = {"FIFO", "hard link", "symbolic link"};
    // A short limit makes a helper blocked on a FIFO fail within 20 seconds.
    setup.timeLimit = std::chrono::seconds(20);
    for (const Helper &helper : helpers) {
        for (const char *kind : kinds) {
            SCOPED_TRACE((helper.program + u' ' + QLatin1String(kind)).toStdString());
            // The outside file is rewritten for every case, so a write-through in one case cannot
            // hide behind an earlier one.
            QFile::remove(outside);
            {
                QFile file(outside);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("outside bytes");
            }
            QFile::remove(helper.answer);
            const QByteArray answer = QFile::encodeName(helper.answer);
            const QByteArray target = QFile::encodeName(outside);
            // Compares pointers, which works because kind always points into the same kinds array.
            if (kind == kinds[0])
                ASSERT_EQ(::mkfifo(answer.constData(), 0600), 0);
            else if (kind == kinds[1])
                ASSERT_EQ(::link(target.constData(), answer.constData()), 0);
            else
                ASSERT_EQ(::symlink(target.constData(), answer.constData()), 0);
            // Run as the wizard runs it, without its removal of the old answer first.
            const HelperRunResult result = RunHelper(setup, HelperRun{helper.program, {}, helper.input}, nullptr);
            EXPECT_EQ(result.outcome, HelperOutcome::Succeeded) << result.error.toStdString();
            struct stat info {};
            // lstat examines the name itself rather than following a symbolic link. The name must
            // now be a single-link regular file with permission bits exactly 0600.
            ASSERT_EQ(::lstat(answer.constData(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(info.st_nlink, 1u);
            EXPECT_EQ(info.st_mode & 07777, 0600u);
            EXPECT_EQ(fileBytes(helper.answer), helper.written);
            EXPECT_EQ(fileBytes(outside), "outside bytes");
        }
    }
}

// The wizard removes an old answer before it starts a helper, but another
// process can link a file of its own under the name between that removal and
// the helper's answer. It never gets the answer written into its file.
TEST_F(HelperPrograms, ARacerThatLinksAFileUnderTheAnswersNameNeverGetsItWritten)
{
    const QString outside = QDir(ferrytest::sandboxFolder()).filePath(QStringLiteral("racer.txt"));
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the racer's own file");
    }
    const QByteArray target = QFile::encodeName(outside);
    const QByteArray answer = QFile::encodeName(DirListAnswerPath().path);
    // stop ends the racer's loop; linked counts how many times it managed to plant its link.
    std::atomic<bool> stop{false};
    std::atomic<int> linked{0};
    // Links the file under the name whenever the name is free, until told to stop.
    std::thread racer([&] {
        while (!stop.load())
            if (::link(target.constData(), answer.constData()) == 0)
                ++linked;
    });
    // Five runs give the racer several chances to plant a link between the removal and the answer.
    for (int run = 0; run < 5; ++run) {
        const DirListReply reply =
            AskDirList(setup, "dc01.corp.example", "", "", kGetOutlookVersionCommand, nullptr);
        EXPECT_EQ(reply.outcome, HelperOutcome::Succeeded) << reply.error.toStdString();
        // The answer "16\r\n" is read back as the line "16", which shows the answer came from the
        // helper and not from the racer's file.
        EXPECT_EQ(reply.lines, QStringList{"16"});
        EXPECT_EQ(fileBytes(outside), "the racer's own file") << "run " << run;
    }
    stop = true;
    racer.join();
    // At least one link must have been made, or the race was never actually run.
    EXPECT_GT(linked.load(), 0);
    // The racer may have left a link under the name after its last success.
    QFile::remove(DirListAnswerPath().path);
}

// FerryExchShell reads the request file the wizard wrote. What else stands
// under its name is refused at once, with the name, and nothing is answered.
TEST_F(HelperPrograms, FerryExchShellRefusesARequestFileThatIsNoWorkFile)
{
    const QString request = ExchShellFilePath().path;
    const QString outside = QDir(ferrytest::sandboxFolder()).filePath(QStringLiteral("outside-request.txt"));
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The outside file holds a well-formed request, so a refusal can only come from what
        // stands under the name, not from its contents.
        file.write("GET_ALL_MAILBOXES\r\r\n");
    }
    setup.timeLimit = std::chrono::seconds(20);
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "hard link");
        QFile::remove(request);
        const QByteArray name = QFile::encodeName(request);
        if (fifo)
            ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
        else
            ASSERT_EQ(::link(QFile::encodeName(outside).constData(), name.constData()), 0);
        // Only the command line naming the request file is passed; the helper reads the request
        // from the file, not from standard input.
        const HelperRunResult result =
            RunHelper(setup, HelperRun{kExchShellProgramName, {ExchShellCommandLine(kExchShellFileName)}, {}}, nullptr);
        EXPECT_EQ(result.outcome, HelperOutcome::Failed);
        const QString reason = fifo ? QStringLiteral("\"%1\" is a FIFO, not a regular file").arg(request)
                                    : QStringLiteral("\"%1\" has 2 links; a work file has only one").arg(request);
        // FerryExchShell reports request-file problems with exit code 2, and the client puts the
        // helper's text after its own prefix.
        EXPECT_EQ(result.error, QStringLiteral("The helper program \"FerryExchShell\" ended with the error code 2: The "
                                               "request file cannot be read: %1.")
                                    .arg(reason));
        EXPECT_EQ(fileBytes(outside), "GET_ALL_MAILBOXES\r\r\n");
        QFile::remove(request);
    }
}

// A request file past the request's bound is refused unread, with its size
// and the bound.
TEST_F(HelperPrograms, FerryExchShellRefusesARequestFileLargerThanARequestWithItsSize)
{
    const QString request = ExchShellFilePath().path;
    QFile::remove(request);
    {
        QFile file(request);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.write("GET_ALL_MAILBOXES\r\r\n"));
        // Grows the file to 64 << 20 = 67108864 bytes, far past the 1048576-byte (1 MiB) bound
        // that the error names.
        ASSERT_TRUE(file.resize(qint64(64) << 20));
    }
    // A larger limit allows time to create and remove the 64 MiB file.
    setup.timeLimit = std::chrono::seconds(60);
    const HelperRunResult result =
        RunHelper(setup, HelperRun{kExchShellProgramName, {ExchShellCommandLine(kExchShellFileName)}, {}}, nullptr);
    EXPECT_EQ(result.outcome, HelperOutcome::Failed);
    EXPECT_EQ(result.error, QStringLiteral("The helper program \"FerryExchShell\" ended with the error code 2: The request "
                                           "file cannot be read: \"%1\" holds 67108864 bytes, more than the 1048576 "
                                           "bytes a work file may hold.")
                                .arg(request));
    QFile::remove(request);
}

// Each helper reads the site's directory from the site file. Whatever another
// process of the user put under its name instead is refused at once: the
// helper ends with its reason and the name, and never waits on it.
TEST_F(HelperPrograms, EveryHelperRefusesASiteFileThatIsNoWorkFile)
{
    // The site file lives in the folder named by FERRYMAIL_SITE.
    const QString siteFile = qEnvironmentVariable("FERRYMAIL_SITE") + QStringLiteral("/site.json");
    const QString outside = QDir(ferrytest::sandboxFolder()).filePath(QStringLiteral("outside-site.json"));
    QFile::remove(outside);
    // The real site file is moved aside and becomes the target of every planted link, then is
    // moved back at the end.
    ASSERT_TRUE(QFile::rename(siteFile, outside));
    setup.timeLimit = std::chrono::seconds(60);
    // Builds the expected error prefix, where code 3 marks a site file failure; only the prefix is
    // checked, so the helper may add text after it.
    const auto error = [&](const QString &program, const ferrytest::PlantedFile &planted) {
        return QStringLiteral("The helper program \"%1\" ended with the error code 3: The site file cannot be read: "
                              "\"%2\" %3")
            .arg(program, siteFile, planted.reason);
    };
    // Each planted kind brings its own name, its plant step and the reason text the helpers must
    // give.
    for (const ferrytest::PlantedFile &planted : ferrytest::plantedFiles()) {
        SCOPED_TRACE(planted.name);
        QFile::remove(siteFile);
        ASSERT_TRUE(planted.plant(siteFile, outside));
        const DirListReply dirList =
            AskDirList(setup, "dc01.corp.example", "ann@corp.example", kAnnPassword, kCheckCredentialCommand, nullptr);
        EXPECT_EQ(dirList.outcome, HelperOutcome::Failed);
        EXPECT_TRUE(dirList.error.startsWith(error(kDirListProgramName, planted))) << dirList.error.toStdString();
        const MailboxListerReply lister =
            RunMailboxLister(setup, "dc01.corp.example", "admin@corp.example", kAdminPassword, nullptr);
        EXPECT_EQ(lister.outcome, HelperOutcome::Failed);
        EXPECT_TRUE(lister.error.startsWith(error(kMailboxListerProgramName, planted))) << lister.error.toStdString();
    }
    QFile::remove(siteFile);
    ASSERT_TRUE(QFile::rename(outside, siteFile));
}

} // namespace
