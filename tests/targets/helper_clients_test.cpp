// Running the directory helpers: what they are given, and every way a helper
// can fail the wizard.
#include "stand_in_helpers.h"

#include "planted_fifo_watch.h"
#include "test_env.h"

#include "platform/text/utf16_file.h"
#include "platform/window/window_endpoint.h"
#include "targets/dir_list_client.h"
#include "targets/exch_shell_client.h"
#include "targets/mailbox_lister_client.h"
#include "targets/protocol/dir_list_protocol.h"
#include "targets/protocol/helper_files.h"

#include <QFile>
#include <QTest>

#include <functional>
#include <future>

namespace {

using namespace std::chrono_literals;

const QString kPassword = QString::fromUtf8("Pa55 wörd\"<TREE");
const QString T = kTreeTag;

QString answerPath()
{
    return DirListAnswerPath().path;
}

TEST(DirListClient, ArgumentStringGoesToStandardInputAndTheAnswerIsRead)
{
    StandInHelpers helpers;
    // Only the line ending is dropped: "  true \r\n" is read as the single line "  true ", and its
    // leading and trailing spaces are kept.
    helpers.write("answer", "  true \r\n");
    helpers.install(kDirListProgramName, {"copy " + helpers.path("answer") + " " + answerPath()});

    const DirListReply reply =
        AskDirList(helpers.setup(), "dc01", "admin@corp.example", kPassword, kCheckCredentialCommand, nullptr);
    ASSERT_EQ(reply.outcome, HelperOutcome::Succeeded) << reply.error.toStdString();
    EXPECT_EQ(reply.lines, QStringList{"  true "});
    // The recorded standard input must equal the built argument string, and the command line must
    // stay empty, so the password reaches the helper only through its input.
    EXPECT_EQ(helpers.recordedInput(kDirListProgramName),
              BuildDirListArguments("dc01", "admin@corp.example", kPassword, kCheckCredentialCommand).toUtf8());
    EXPECT_EQ(helpers.recordedArguments(kDirListProgramName), QByteArray());
}

TEST(DirListClient, EveryFailureIsReportedAndAnOldAnswerIsNeverRead)
{
    struct Case {
        const char *name;
        bool installed;
        QStringList script;
        std::chrono::milliseconds limit;
        const char *error;
    };
    // Only the hanging case gets a 300 ms limit, so the test does not wait out a long timeout; the
    // empty script leaves the answer file untouched.
    const Case cases[] = {
        {"missing program", false, {}, 30s, "could not be started"},
        {"non-zero exit", true, {"exit 3"}, 30s, "ended with the error code 3"},
        {"killed by a signal", true, {"crash"}, 30s, "ended abnormally"},
        {"no answer", true, {}, 30s, "left no answer"},
        {"hangs", true, {"hang"}, 300ms, "did not finish in time"},
    };
    for (const Case &c : cases) {
        StandInHelpers helpers;
        if (c.installed)
            helpers.install(kDirListProgramName, c.script);
        // A plausible old "true" answer is planted before each run. The client must remove it
        // before starting the helper, since the later checks demand no lines and no file left at
        // that path.
        QFile stale(answerPath());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("true\r\n");
        stale.close();

        const DirListReply reply = AskDirList(helpers.setup(c.limit), "dc01", "admin@corp.example", kPassword,
                                              kCheckCredentialCommand, nullptr);
        // Every failure must also name the program and must never echo the password.
        EXPECT_EQ(reply.outcome, HelperOutcome::Failed) << c.name;
        EXPECT_TRUE(reply.error.contains(QLatin1String(c.error))) << c.name << ": " << reply.error.toStdString();
        EXPECT_TRUE(reply.error.contains(kDirListProgramName)) << c.name;
        EXPECT_FALSE(reply.error.contains(kPassword)) << c.name;
        EXPECT_TRUE(reply.lines.isEmpty()) << c.name;
        EXPECT_FALSE(QFile::exists(answerPath())) << c.name;
    }
}

TEST(DirListClient, CancelStopsAHangingHelper)
{
    StandInHelpers helpers;
    helpers.install(kDirListProgramName, {"hang"});
    // The flag is already raised when the call begins, so the outcome must be Cancelled rather
    // than the Failed a timeout would give.
    const std::atomic<bool> cancel{true};
    const DirListReply reply =
        AskDirList(helpers.setup(), "dc01", "admin@corp.example", kPassword, kGetProfileListCommand, &cancel);
    EXPECT_EQ(reply.outcome, HelperOutcome::Cancelled);
}

class MailboxListerClient : public ::testing::Test
{
protected:
    MailboxListerReply run(const std::atomic<bool> *cancel = nullptr)
    {
        return RunMailboxLister(helpers.setup(), "dc01", "admin@corp.example", kPassword, cancel);
    }
    void answerWith(const QString &firstLine)
    {
        helpers.write("answer", ferry::toUtf16Le(firstLine + "\r\nignored"));
        helpers.install(kMailboxListerProgramName,
                        {"copy " + helpers.path("answer") + " " + MailboxAnswerPath().path});
    }

    StandInHelpers helpers;
};

TEST_F(MailboxListerClient, ParametersGoToStandardInputAndTheDirectoryIsBuilt)
{
    // One record for server "ex01" yields exactly one server, whose name is upper-cased to "EX01".
    answerWith(FormatMailboxRecord("CN=Ann", "ex01", "/o=Corp/cn=ann", "ann@corp.example", "ann"));
    const MailboxListerReply reply = run();
    ASSERT_EQ(reply.outcome, HelperOutcome::Succeeded) << reply.error.toStdString();
    ASSERT_EQ(reply.directory->Servers().size(), 1u);
    EXPECT_EQ(reply.directory->Servers()[0]->m_strName, "EX01");
    EXPECT_EQ(helpers.recordedInput(kMailboxListerProgramName),
              BuildMailboxListerParameters("dc01", "admin@corp.example", kPassword).toUtf8());
    EXPECT_EQ(helpers.recordedArguments(kMailboxListerProgramName), QByteArray());
}

TEST_F(MailboxListerClient, AnAnswerWithoutRecordsIsTheHelpersErrorText)
{
    // A first line that is not a record is passed back verbatim as the error.
    answerWith("The specified domain either does not exist or could not be contacted.");
    const MailboxListerReply reply = run();
    EXPECT_EQ(reply.outcome, HelperOutcome::Failed);
    EXPECT_EQ(reply.error, "The specified domain either does not exist or could not be contacted.");

    // An empty answer is not echoed but reported as "found no mailbox".
    answerWith("");
    EXPECT_TRUE(run().error.contains("found no mailbox"));

    // Reinstalling replaces the copy script, so this run exits with code 1 and never writes an
    // answer.
    helpers.install(kMailboxListerProgramName, {"exit 1"});
    EXPECT_TRUE(run().error.contains("ended with the error code 1"));
}

// The mailbox creator's window, which closes on WM_CLOSE or refuses to.
class CreatorWindow : public ferry::window::WindowHandler
{
public:
    // Opens a window under the mailbox creator's title, so the lister client finds it as if the
    // creator program were running.
    explicit CreatorWindow(bool closes) : m_closes(closes)
    {
        QString error;
        m_window = ferry::window::WindowEndpoint::open(*this, kMailboxCreatorWindowTitle, &error);
        EXPECT_TRUE(m_window) << error.toStdString();
    }
    // Copy-data messages are not part of this test and are answered with 0.
    qint64 onCopyData(const ferry::window::WindowRef &, quint64, const QByteArray &) override { return 0; }
    // The window only goes away if m_closes is set; otherwise the close request is ignored and the
    // window stays open.
    void onClose() override
    {
        if (m_closes)
            m_window.release()->deleteLater();
    }

private:
    bool m_closes;
    std::unique_ptr<ferry::window::WindowEndpoint> m_window;
};

TEST_F(MailboxListerClient, TheMailboxCreatorIsClosedFirst)
{
    answerWith(FormatMailboxRecord("CN=Ann", "ex01", "/o=Corp/cn=ann", "ann@corp.example", "ann"));
    for (const bool closes : {true, false}) {
        // Removes the lister's argument record from the previous iteration before this one starts.
        QFile::remove(helpers.path(kMailboxListerProgramName + ".args"));
        CreatorWindow creator(closes);
        // The client runs on a second thread, because QTRY_VERIFY_WITH_TIMEOUT processes events on
        // this thread, and that is what lets the window see and handle the close request.
        auto reply = std::async(std::launch::async, [this] { return run(); });
        QTRY_VERIFY_WITH_TIMEOUT(reply.wait_for(0s) == std::future_status::ready, 30000);
        const MailboxListerReply result = reply.get();
        if (closes) {
            EXPECT_EQ(result.outcome, HelperOutcome::Succeeded) << result.error.toStdString();
        } else {
            EXPECT_EQ(result.outcome, HelperOutcome::Failed);
            EXPECT_TRUE(result.error.contains("mailbox creator program is still open"));
            // When the creator refuses to close, the lister must fail without ever being started.
            EXPECT_FALSE(helpers.ran(kMailboxListerProgramName));
        }
    }
}

class ExchShellClient : public ::testing::Test
{
protected:
    // Passes only "Pa55", the first four characters of the password, so the tests can search the
    // error and the request for that exact text.
    HelperOutcome run(QString &error)
    {
        CExchShellClient client(helpers.setup());
        client.SetRecordList(&records);
        return client.GetAllMailboxes("admin@tenant.example", kPassword.left(4), error, nullptr);
    }
    // The same file carries the request in and the answer back, which is why the scripts copy the
    // answer onto this path.
    QString requestPath() const { return ExchShellFilePath().path; }

    StandInHelpers helpers;
    CShellObjectList records;
};

TEST_F(ExchShellClient, RequestIsPrivateAndRemovedAndTheAnswerRead)
{
    helpers.write("answer", FormatExchShellRecord({{"Name", "Ann"},
                                                    {"ObjectClass", "top person organizationalPerson user"},
                                                    {"MicrosoftOnlineServicesID", "ann@tenant.example"}})
                                .toLatin1());
    helpers.install(kExchShellProgramName,
                    {"snapshot " + requestPath(), "copy " + helpers.path("answer") + " " + requestPath()});
    QString error;
    ASSERT_EQ(run(error), HelperOutcome::Succeeded) << error.toStdString();
    // The request must match the built one byte for byte and be readable by its owner only (mode
    // 600).
    EXPECT_EQ(helpers.snapshot(kExchShellProgramName), *BuildExchShellRequest("admin@tenant.example", "Pa55"));
    EXPECT_EQ(helpers.snapshotMode(kExchShellProgramName), "600");
    EXPECT_EQ(helpers.recordedArguments(kExchShellProgramName),
              "mb CREDENTIAL_VALIDATION_GIVEN_FILENAME USERQarnetOffice365.txt\n");
    // The request file must be gone after a successful run, even though it held the answer.
    EXPECT_FALSE(QFile::exists(requestPath()));

    // A second client, built without a setup, splits the records the first run put into the shared
    // list.
    CExchShellClient client;
    client.SetRecordList(&records);
    QStringList dns, names, classes, samNames, signInIds;
    EXPECT_TRUE(client.SplitRecords(dns, names, classes, samNames, signInIds));
    EXPECT_EQ(names, QStringList{"Ann"});
    // The object class "top person organizationalPerson user" reduces to its last word, "user".
    EXPECT_EQ(classes, QStringList{"user"});
    // The record has no distinguished name, so its entry is an empty string.
    EXPECT_EQ(dns, QStringList{""});
    EXPECT_EQ(signInIds, QStringList{"ann@tenant.example"});
}

TEST_F(ExchShellClient, FailuresNeverShowTheRequestAndAlwaysRemoveIt)
{
    struct Case {
        const char *name;
        QStringList script;
        const char *error;
    };
    // With no script the request is left unchanged, and that counts as no answer. The error
    // answer's lines are joined without the line breaks, so "Access is denied.\r\nCheck the
    // account.\r\n" becomes "Access is denied.Check the account.".
    const Case cases[] = {
        { "request left as it was", {}, "left no answer" },
        { "non-zero exit", { "exit 2" }, "ended with the error code 2" },
        { "error answer", { "copy " + helpers.path("error") + " " + requestPath() },
            "Access is denied.Check the account." },
    };
    // Written once before the loop; the third case's script copies this file over the request.
    helpers.write("error", "Access is denied.\r\nCheck the account.\r\n");
    for (const Case &c : cases) {
        helpers.install(kExchShellProgramName, c.script);
        QString error;
        EXPECT_EQ(run(error), HelperOutcome::Failed) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << c.name << ": " << error.toStdString();
        EXPECT_FALSE(error.contains("Pa55")) << c.name;
        EXPECT_FALSE(QFile::exists(requestPath())) << c.name;
        // A failed run must leave the shared record list empty.
        EXPECT_TRUE(records.Records().empty()) << c.name;
    }
}

// Another process of the user may put a FIFO (whose read would hold the
// worker until a writer came and went) or a hard link of a file elsewhere under
// the name of a helper's answer. Each client reads its answer as a work file:
// the run fails at once with a message naming the file, and the file
// elsewhere is left as it was.
TEST(HelperAnswerFiles, AFifoOrAHardLinkUnderTheAnswersNameIsRefusedWithItsName)
{
    // A file outside the helpers' folders, holding a valid-looking answer, that a hard link can
    // point to.
    const QString outside = ferrytest::sandboxFolder() + QStringLiteral("/outside-answer.txt");
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("true\r\n");
    }
    struct Client {
        QString program;
        QString answer;
        std::function<QString(const HelperSetup &)> run; // the run's error
    };
    const Client clients[] = {
        {kDirListProgramName, DirListAnswerPath().path,
         [](const HelperSetup &setup) {
             return AskDirList(setup, "dc01", "admin@corp.example", kPassword, kCheckCredentialCommand, nullptr).error;
         }},
        {kMailboxListerProgramName, MailboxAnswerPath().path,
         [](const HelperSetup &setup) {
             return RunMailboxLister(setup, "dc01", "admin@corp.example", kPassword, nullptr).error;
         }},
        {kExchShellProgramName, ExchShellFilePath().path,
         [](const HelperSetup &setup) {
             CShellObjectList records;
             CExchShellClient client(setup);
             client.SetRecordList(&records);
             QString error;
             client.GetAllMailboxes("admin@tenant.example", "Pa55", error, nullptr);
             return error;
         }},
    };
    for (const Client &client : clients) {
        for (const bool fifo : {true, false}) {
            SCOPED_TRACE((client.program + (fifo ? " FIFO" : " hard link")).toStdString());
            StandInHelpers helpers;
            helpers.install(client.program, {fifo ? "fifo " + client.answer : "link " + outside + " " + client.answer});
            QString error;
            // The run must end within 20 seconds. Otherwise the client was blocked opening or
            // reading the FIFO.
            EXPECT_TRUE(ferrytest::runsWithin(std::chrono::seconds(20), {client.answer},
                                              [&] { error = client.run(helpers.setup()); }))
                << "the client waited for the FIFO";
            // A hard link to the outside file gives the name two links, hence "has 2 links".
            const QString reason = fifo ? QStringLiteral("\"%1\" is a FIFO, not a regular file").arg(client.answer)
                                        : QStringLiteral("\"%1\" has 2 links; a work file has only one").arg(client.answer);
            EXPECT_EQ(error, QStringLiteral("The answer of the helper program \"%1\" cannot be read: %2.")
                                 .arg(client.program, reason));
            EXPECT_FALSE(error.contains("Pa55"));
            // Clears the planted name so the next client or kind starts without it.
            QFile::remove(client.answer);
        }
    }
    // The outside file must still hold exactly what was written, so no client wrote through the
    // link.
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "true\r\n");
}

} // namespace
