// The Exchange login dialog over stand-in directory helpers.
#include "dialog_test_support.h"
#include "hang_limit.h"
#include "stand_in_helpers.h"

#include "platform/text/utf16_file.h"
#include "targets/exchange_login_dialog.h"
#include "targets/protocol/dir_list_protocol.h"
#include "targets/protocol/helper_files.h"
#include "targets/protocol/mailbox_directory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ferry::MessageAnswer;
using ferry::MessageIcon;

// The same field tag that closes each field of a helper's answer line.
const QString T = kTreeTag;

class ExchangeLoginDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A profile is set beforehand so that the OK tests can see it cleared.
        job.SetExistingProfile("left from an earlier run");
        dialog.SetHelperSetup(helpers.setup());
        dialog.show();
    }

    // FerryDirList answers each command with the given file contents (a
    // command without an entry gets no answer).
    void answer(const QMap<QString, QByteArray> &answers, const QByteArray &mailboxes = QByteArray())
    {
        // Each entry becomes a script line that copies its file to the FerryDirList answer path
        // when the command plus the tag is asked for. The mailbox lister always copies the
        // mailboxes file, which is empty unless given.
        QStringList script;
        for (auto it = answers.begin(); it != answers.end(); ++it) {
            helpers.write(it.key(), it.value());
            script << "when " + it.key() + T + " copy " + helpers.path(it.key()) + " " + DirListAnswerPath().path;
        }
        helpers.install(kDirListProgramName, script);
        helpers.write("mailboxes", mailboxes);
        helpers.install(kMailboxListerProgramName,
                        {"copy " + helpers.path("mailboxes") + " " + MailboxAnswerPath().path});
    }

    void fill(const QString &server, const QString &user, const QString &password)
    {
        dialog.m_domainController->setText(server);
        dialog.m_userName->setText(user);
        dialog.m_passwordEdit->setText(password);
    }

    void validate()
    {
        dialog.m_validate->click();
        // Waits for the helper run started by Validate, bounded by the hang limit.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsBusy(), ferrytest::kHangLimitMs);
    }

    QStringList comboTexts(const QComboBox *combo) const
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts.append(combo->itemText(i));
        return texts;
    }

    // EX02 comes before EX01 so that the tests can see the dialog sort the server names.
    static QByteArray serverList() { return ("EX02" + T + "key-2" + T + "\nEX01" + T + "key-1" + T + "\n").toLatin1(); }
    static QByteArray oneMailbox()
    {
        // The mailbox record is stored as UTF-16LE, the encoding the lister answer is read in.
        return ferry::toUtf16Le(FormatMailboxRecord("CN=Ann", "EX01", "/o=Corp/cn=ann", "ann@corp.example", "ann"));
    }

    ScriptedBoxes boxes;
    StandInHelpers helpers;
    JobView job;
    CExchangeLoginDlg dialog{job};
};

TEST_F(ExchangeLoginDialog, ValidateChecksItsFieldsFirst)
{
    struct Step {
        QString server, user, password, message;
    };
    // Each row breaks exactly one check, in the order the checks run. Validate then shows an
    // information box and starts no helper.
    const Step steps[] = {
        {"", "a@b", "pw", "Please specify the Domain Controller Name\\IP containing Exchange Server."},
        {"dc 01", "a@b", "pw", "Please specify valid Domain Controller Name\\IP containing Exchange Server."},
        {"dc01", "", "pw", "Please specify the user name."},
        {"dc01", "a@b", "", "Please specify the Password."},
        {"dc01", "CORP\\admin", "pw", "Please enter username in valid format i.e. \"administrator@domain.com\"."},
    };
    for (const Step &step : steps) {
        fill(step.server, step.user, step.password);
        dialog.m_validate->click();
        EXPECT_FALSE(dialog.IsBusy());
        EXPECT_EQ(boxes.shown().last().text, step.message);
        EXPECT_EQ(boxes.shown().last().icon, MessageIcon::Information);
    }
}

TEST_F(ExchangeLoginDialog, TheHelpersLayoutsCannotStandInTheServerOrUserName)
{
    // Each would shift the fields of a helper's arguments or answers.
    const QString texts[] = {T, "\n", "\r", "<<", ">>", kUserDnTag, kAccountNameTag};
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        // Each separator is tried inside the server name and then inside the user name, pressing
        // Validate and then OK. The last four boxes follow that order: server on Validate, server
        // on OK, user on Validate, user on OK.
        const std::pair<QString, QString> fields[] = {{"dc01" + text + "x", "a@b"}, {"dc01", "a" + text + "@b"}};
        for (const auto &[server, user] : fields) {
            fill(server, user, "pw");
            dialog.m_validate->click();
            EXPECT_FALSE(dialog.IsBusy());
            dialog.m_ok->click();
        }
        EXPECT_EQ(boxes.texts().mid(boxes.texts().size() - 4),
                  QStringList({"Please specify valid Domain Controller Name\\IP containing Exchange Server.",
                               "Please enter Exchange Server name or IP address.",
                               "Please enter username in valid format i.e. \"administrator@domain.com\".",
                               "Please enter Exchange Server user name with domain."}));
    }
    EXPECT_TRUE(dialog.isVisible());
}

TEST(ExchangeLoginValidate, AnswersOfTheCredentialCheck)
{
    struct Case {
        const char *name;
        QByteArray credential; // empty: no answer
        QByteArray servers;
        QStringList combo;
        QString message; // "" = none
        MessageIcon icon;
    };
    // The credential answer is trimmed, so " true \n" counts as true. An empty server list is a
    // message of its own rather than an unreadable answer.
    const Case cases[] = {
        { "good", "true\r\n", ("EX02" + T + "key-2" + T + "\nEX01" + T + "key-1" + T + "\n").toLatin1(),
            { "EX01", "EX02" }, "", MessageIcon::None },
        { "no server", " true \n", "", {},
            "Unable to find any Exchange Server on the provided domain. Please try again.", MessageIcon::None },
        { "bad password", "false\n", "", {}, "The user name or password is incorrect.", MessageIcon::Information },
        { "unreachable", "The server is not operational.\r\n", "", {}, "The server is not operational.",
            MessageIcon::None },
        { "no answer", "", "", {}, "The helper program \"FerryDirList\" left no answer.", MessageIcon::Information },
        { "unreadable server list", "true\n", "EX01 without tags\n", {},
            "The answer of the helper program \"FerryDirList\" cannot be read.", MessageIcon::Information },
    };
    for (const Case &c : cases) {
        ScriptedBoxes boxes;
        StandInHelpers helpers;
        QStringList script;
        if (!c.credential.isEmpty()) {
            helpers.write("credential", c.credential);
            script << "when CheckCredential copy " + helpers.path("credential") + " " + DirListAnswerPath().path;
        }
        helpers.write("servers", c.servers);
        script << "when GetExchServerList copy " + helpers.path("servers") + " " + DirListAnswerPath().path;
        helpers.install(kDirListProgramName, script);

        JobView job;
        CExchangeLoginDlg dialog(job);
        dialog.SetHelperSetup(helpers.setup());
        dialog.show();
        dialog.m_domainController->setText("dc01");
        dialog.m_userName->setText("admin@corp.example");
        dialog.m_passwordEdit->setText("secret");
        dialog.m_validate->click();
        // OK is disabled while the check runs and enabled again once it ends, whatever the answer.
        EXPECT_FALSE(dialog.m_ok->isEnabled()) << c.name;
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsBusy(), ferrytest::kHangLimitMs);
        EXPECT_TRUE(dialog.m_ok->isEnabled()) << c.name;

        QStringList combo;
        for (int i = 0; i < dialog.m_exchangeServers->count(); ++i)
            combo << dialog.m_exchangeServers->itemText(i);
        EXPECT_EQ(combo, c.combo) << c.name;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes.shown().isEmpty()) << c.name;
            // The server names are sorted and the first becomes current. GetServerKey maps a
            // listed name back to its key.
            EXPECT_EQ(dialog.m_exchangeServers->currentText(), "EX01") << c.name;
            EXPECT_EQ(dialog.GetServerKey("EX02"), "key-2");
        } else {
            ASSERT_EQ(boxes.shown().size(), 1) << c.name;
            EXPECT_EQ(boxes.shown()[0].text, c.message) << c.name;
            EXPECT_EQ(boxes.shown()[0].icon, c.icon) << c.name;
        }
        // No message may ever contain the password.
        EXPECT_FALSE(boxes.texts().join(' ').contains("secret")) << c.name;
    }
}

TEST_F(ExchangeLoginDialog, ExistingProfilesArePreselectedByTheBareUserName)
{
    // Names in braces are dropped, the rest are trimmed and sorted in code-point order, so upper
    // case comes first. The user name is given with a domain prefix and an @ suffix.
    answer({{"GetProfileList",
             ("Outlook" + T + "\n{6A3F}-cache{}" + T + "\n  admin profile  " + T + "\nAdmin Backup" + T + "\n")
                 .toLatin1()}});
    fill("dc01", "CORP\\admin@corp.example", "secret");
    dialog.m_useExistingProfile->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsBusy(), ferrytest::kHangLimitMs);
    EXPECT_TRUE(dialog.m_profiles->isEnabled());
    EXPECT_EQ(comboTexts(dialog.m_profiles), QStringList({"Admin Backup", "Outlook", "admin profile"}));
    EXPECT_EQ(dialog.m_profiles->currentText(), "admin profile");
    EXPECT_TRUE(boxes.shown().isEmpty());

    // A second click unticks the box and disables the profile list.
    dialog.m_useExistingProfile->click();
    EXPECT_FALSE(dialog.m_profiles->isEnabled());
}

TEST_F(ExchangeLoginDialog, AProfileListOfCacheNamesOnlyIsNoProfile)
{
    // A list holding only a brace name counts as no profile at all.
    answer({{"GetProfileList", ("{A}" + T + "\n").toLatin1()}});
    fill("dc01", "admin@corp.example", "secret");
    dialog.m_useExistingProfile->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsBusy(), ferrytest::kHangLimitMs);
    EXPECT_EQ(boxes.texts(), QStringList{"No profile exist, Please configure the profile firstly."});
}

TEST_F(ExchangeLoginDialog, OkChecksInOrderAndAlwaysClearsTheExistingProfile)
{
    dialog.m_ok->click();
    EXPECT_EQ(boxes.texts(), QStringList{"Please enter Exchange Server name or IP address."});
    // The existing profile is cleared even though OK failed.
    EXPECT_EQ(job.m_strExistingProfile, "");

    const std::pair<const char *, const char *> steps[] = {
        {"admin", "Please enter Exchange Server user name with domain."},
        {"admin@corp.example", "Please validate username and password."},
    };
    for (const auto &[user, message] : steps) {
        fill("dc01", user, "secret");
        dialog.m_ok->click();
        EXPECT_EQ(boxes.texts().last(), message);
    }
    // With the password empty, the password message comes before the validation reminder, so
    // emptiness is checked first.
    fill("dc01", "admin@corp.example", "");
    dialog.m_ok->click();
    EXPECT_EQ(boxes.texts().last(), "Please enter password.");
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ExchangeLoginDialog, OkRunsTheMailboxLookUpAndLeavesTheResults)
{
    answer({{"CheckCredential", "true\n"}, {"GetExchServerList", serverList()}, {"GetOutlookVersion", "16\n"}},
           oneMailbox());
    fill("dc01", "admin@corp.example", "secret");
    validate();
    // Choosing EX02 leaves its key, not its name, in m_strExchangeServer. The two ticked boxes
    // become job flags of 1.
    dialog.m_exchangeServers->setCurrentText("EX02");
    dialog.m_saveEx2013Box->click();
    dialog.m_manualConfigBox->click();
    dialog.m_ok->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), ferrytest::kHangLimitMs);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(dialog.m_strServer, "dc01");
    EXPECT_EQ(dialog.m_strUser, "admin@corp.example");
    EXPECT_EQ(dialog.m_strPassword, "secret");
    EXPECT_EQ(dialog.m_strExchangeServer, "key-2");
    EXPECT_EQ(dialog.m_nOutlookVersion, 16);
    EXPECT_EQ(job.m_bExchange2013, 1);
    EXPECT_EQ(job.m_bManualProfile, 1);
    ASSERT_TRUE(dialog.GetDirectory());
    EXPECT_EQ(dialog.GetDirectory()->Servers()[0]->m_mailboxes[0].m_strEmail, "ann@corp.example");
    // The lister must receive exactly the parameters that BuildMailboxListerParameters makes from
    // the three fields.
    EXPECT_EQ(helpers.recordedInput(kMailboxListerProgramName),
              BuildMailboxListerParameters("dc01", "admin@corp.example", "secret").toUtf8());
}

TEST_F(ExchangeLoginDialog, OutlookVersion6NeedsAnExistingProfile)
{
    // Version 6 makes OK stop with one message before the lister runs.
    answer({{"CheckCredential", "true\n"},
            {"GetExchServerList", serverList()},
            {"GetOutlookVersion", "6\n"},
            {"GetProfileList", ("admin" + T + "\n").toLatin1()}},
           oneMailbox());
    fill("dc01", "admin@corp.example", "secret");
    validate();
    dialog.m_ok->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsBusy(), ferrytest::kHangLimitMs);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QString::fromUtf8("Please select \u201cUse existing profile\u201d")));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(helpers.ran(kMailboxListerProgramName));

    // Ticking the box loads the single profile "admin". OK then proceeds and stores that profile
    // in the job.
    dialog.m_useExistingProfile->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsBusy(), ferrytest::kHangLimitMs);
    dialog.m_ok->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), ferrytest::kHangLimitMs);
    EXPECT_EQ(job.m_strExistingProfile, "admin");
}

TEST_F(ExchangeLoginDialog, AFailedMailboxLookUpKeepsTheDialogOpen)
{
    // The lister answers a plain sentence instead of records. It is shown as the only message, and
    // the dialog stays open with OK enabled.
    answer({{"CheckCredential", "true\n"}, {"GetExchServerList", serverList()}, {"GetOutlookVersion", "16\n"}},
           ferry::toUtf16Le(QStringLiteral("Access to the directory was denied.")));
    fill("dc01", "admin@corp.example", "secret");
    validate();
    dialog.m_ok->click();
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown().isEmpty(), ferrytest::kHangLimitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsBusy(), ferrytest::kHangLimitMs);
    EXPECT_EQ(boxes.texts(), QStringList{"Access to the directory was denied."});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.m_ok->isEnabled());
}

TEST_F(ExchangeLoginDialog, CancelAsksAndClosingStopsARunningHelper)
{
    answer({{"CheckCredential", "true\n"}, {"GetExchServerList", serverList()}});
    fill("dc01", "admin@corp.example", "secret");
    validate();
    // The reinstalled helper never ends, so the run that OK starts stays busy.
    helpers.install(kDirListProgramName, {"hang"});

    // A No keeps the dialog open and its fields filled.
    boxes.answer(MessageAnswer::No);
    dialog.m_cancel->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.m_userName->text(), "admin@corp.example");

    dialog.m_ok->click();
    EXPECT_TRUE(dialog.IsBusy());
    boxes.answer(MessageAnswer::Yes);
    // A Yes while busy closes the dialog as rejected and ends the running helper. Both Cancels ask
    // the same question.
    dialog.m_cancel->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.IsBusy());
    EXPECT_EQ(boxes.texts(), QStringList({"Do you want to skip saving of current file?",
                                          "Do you want to skip saving of current file?"}));
}

} // namespace
