// What the directory helper programs answer from the site's directory.
#include "qt_printers.h"
#include "test_directory.h"

#include "platform/outlook/profile_store.h"
#include "targets/helpers/directory_answers.h"
#include "targets/protocol/dir_list_protocol.h"
#include "targets/protocol/exch_shell_protocol.h"
#include "targets/protocol/mailbox_directory.h"

#include <gtest/gtest.h>

namespace {

using namespace testdirectory;

const QString T = kTreeTag;

DirListResult ask(const QString &server, const QString &user, const QString &password, const QString &command)
{
    return AnswerDirList(*directory(), BuildDirListArguments(server, user, password, command));
}

TEST(DirListAnswers, CredentialCheck)
{
    struct Case {
        const char *server;
        const char *user;
        QString password;
        QString answer;
    };
    const Case cases[] = {
        {"dc01.corp.example", "ann@corp.example", kAnnPassword, "true"},
        {"192.0.2.10", "CORP\\ann", kAnnPassword, "true"},
        {"dc01.corp.example", "ann@corp.example", "wrong", "false"},
        {"dc02.corp.example", "ann@corp.example", kAnnPassword, "The domain controller dc02.corp.example cannot be reached"},
        {"dc09.corp.example", "ann@corp.example", kAnnPassword, "The server dc09.corp.example cannot be found"},
    };
    for (const Case &c : cases) {
        const DirListResult result = ask(c.server, c.user, c.password, kCheckCredentialCommand);
        EXPECT_EQ(result.exit.code, 0);
        EXPECT_EQ(result.lines, QStringList{c.answer}) << c.server << " " << c.user;
    }
}

TEST(DirListAnswers, ServersAndMailboxesNeedAnAcceptedLogin)
{
    EXPECT_EQ(ask("dc01.corp.example", "ann@corp.example", kAnnPassword, kGetExchServerListCommand).lines,
              QStringList{"EX01" + T + "ex01-key" + T + "Version 15.1 (Build 2507.6)" + T + "corp.example" + T});

    const DirListResult all = ask("dc01.corp.example", "admin@corp.example", kAdminPassword, "ex01-key");
    EXPECT_EQ(all.lines, QStringList{"EX01" + T + "Ann Lee" + T + "/o=Corp/cn=ann" + T + "ann@corp.example" + T});
    EXPECT_EQ(all.leftOut, QStringList{kLukasz});

    const DirListResult own = ask("dc01.corp.example", "lukasz@corp.example", "lukasz-Pa55", "EX01");
    EXPECT_TRUE(own.lines.isEmpty());
    EXPECT_EQ(own.leftOut, QStringList{kLukasz});

    struct Failure {
        QString user, password, command;
        int code;
    };
    const Failure failures[] = {
        {"ann@corp.example", "wrong", kGetExchServerListCommand, 4},
        {"admin@corp.example", "wrong", "ex01-key", 4},
        {"admin@corp.example", kAdminPassword, "EX99", 5},
    };
    for (const Failure &f : failures) {
        const DirListResult result = ask("dc01.corp.example", f.user, f.password, f.command);
        EXPECT_EQ(result.exit.code, f.code) << f.command.toStdString();
        EXPECT_TRUE(result.lines.isEmpty());
        EXPECT_FALSE(result.exit.message.contains(f.password));
    }
    EXPECT_EQ(AnswerDirList(*directory(), "no tags").exit.code, 2);
}

TEST(DirListAnswers, OutlookVersionAndProfiles)
{
    EXPECT_EQ(ask("", "", "", kGetOutlookVersionCommand).lines, QStringList{"16"});

    QString error;
    ASSERT_TRUE(outlook::ProfileStore::update(
        [](QList<outlook::ProfileRecord> &profiles) {
            profiles = {outlook::ProfileRecord{"1", "Outlook", {}}, outlook::ProfileRecord{"2", kLukasz, {}}};
            return true;
        },
        &error))
        << error.toStdString();
    const DirListResult profiles = ask("", "", "", kGetProfileListCommand);
    EXPECT_EQ(profiles.lines, QStringList{"Outlook" + T});
    EXPECT_EQ(profiles.leftOut, QStringList{kLukasz});
}

TEST(MailboxListerAnswers, RecordsOfTheDomainOrWhyThereAreNone)
{
    const auto answer = [](const QString &server, const QString &user, const QString &password) {
        return AnswerMailboxLister(*directory(), BuildMailboxListerParameters(server, user, password));
    };
    const MailboxListerResult admin = answer("dc01.corp.example", "admin@corp.example", kAdminPassword);
    CDirMailboxList list;
    EXPECT_EQ(ParseMailboxAnswerLine(admin.line, list), 2);
    ASSERT_EQ(list.Servers().size(), 1u);
    const CDirMailboxEntry &ann = list.Servers()[0]->m_mailboxes[0];
    EXPECT_EQ(ann.m_strDn, "CN=Ann Lee,CN=Users,DC=corp,DC=example");
    EXPECT_EQ(ann.m_strMailboxDn, "/o=Corp/cn=ann");
    EXPECT_EQ(ann.m_strEmail, "ann@corp.example");
    EXPECT_EQ(ann.m_strSamAccountName, "ann");

    CDirMailboxList own;
    EXPECT_EQ(ParseMailboxAnswerLine(answer("dc01.corp.example", "ann@corp.example", kAnnPassword).line, own), 1);

    EXPECT_EQ(answer("dc01.corp.example", "ann@corp.example", "wrong").line, "The user name or password is incorrect.");
    EXPECT_EQ(answer("dc02.corp.example", "ann@corp.example", kAnnPassword).line,
              "The domain controller dc02.corp.example cannot be reached");
    EXPECT_EQ(AnswerMailboxLister(*directory(), "Other\"0\"0\"dc01\"a@b\"pw").exit.code, 2);
}

TEST(ExchShellAnswers, TenantMailboxesForItsAdministrator)
{
    const auto answer = [](const QString &user, const QString &password) {
        return AnswerExchShell(*directory(), *BuildExchShellRequest(user, password));
    };
    const ExchShellResult admin = answer("admin@corpdemo.onmicrosoft.com", kTenantAdminPassword);
    EXPECT_EQ(admin.exit.code, 0);
    CShellObjectList records;
    EXPECT_EQ(ParseExchShellAnswer(admin.answer.toLatin1(), records), QString());
    ASSERT_EQ(records.Records().size(), 1u);
    EXPECT_EQ(records.Records()[0]->m_lstKeys,
              QStringList({"Name", "ObjectClass", "SamAccountName", "MicrosoftOnlineServicesID", "DisplayName"}));
    EXPECT_EQ(records.Records()[0]->m_lstValues,
              QStringList({"Cy Young", "top person organizationalPerson user", "cy", "cy@corpdemo.onmicrosoft.com",
                           "Cy Young"}));

    EXPECT_EQ(ParseExchShellAnswer(answer("admin@corpdemo.onmicrosoft.com", "wrong").answer.toLatin1(), records),
              "The user name or password is incorrect.");
    EXPECT_EQ(ParseExchShellAnswer(answer("ann@corp.example", kAnnPassword).answer.toLatin1(), records),
              "The user name or password is incorrect.");
    EXPECT_EQ(AnswerExchShell(*directory(), "GET_ALL_MAILBOXES\r\r\n").exit.code, 2);
}

} // namespace
