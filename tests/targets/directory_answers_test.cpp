// What the directory helper programs answer from the site's directory.
#include "qt_printers.h"
#include "test_directory.h"

#include "platform/outlook/profile_store.h"
#include "targets/helpers/directory_answers.h"
#include "targets/protocol/dir_list_protocol.h"
#include "targets/protocol/exch_shell_protocol.h"
#include "targets/protocol/mailbox_directory.h"
#include "platform/text/utf16_file.h"

#include <gtest/gtest.h>

namespace {

using namespace testdirectory;

// Every expected answer line below is built as field, T, field, T, so T closes each field, the
// last one included.
const QString T = kTreeTag;

DirListResult ask(const QString &server, const QString &user, const QString &password, const QString &command)
{
    // The arguments go through BuildDirListArguments and then the parsing in AnswerDirList, so
    // each case covers both the encoding and the answer.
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
    // Every row expects exit code 0 and a single line: "true" or "false" for the login, or a
    // sentence naming the server when it cannot be reached or found. A server fault is reported in
    // the line, not in the exit code.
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
        // The server and user are streamed with a failed check so the failing row can be told
        // apart.
        EXPECT_EQ(result.lines, QStringList{c.answer}) << c.server << " " << c.user;
    }
}

TEST(DirListAnswers, ServersAndMailboxesNeedAnAcceptedLogin)
{
    // Listing servers gives one line per server: name, key, version text and domain, each closed
    // by T.
    EXPECT_EQ(ask("dc01.corp.example", "ann@corp.example", kAnnPassword, kGetExchServerListCommand).lines,
              QStringList{"EX01" + T + "ex01-key" + T + "Version 15.1 (Build 2507.6)" + T + "corp.example" + T});

    // The command here is the server key taken from the listing above. The administrator gets one
    // line per mailbox of that server, and the one directory entry that cannot be listed is named
    // in leftOut instead of being dropped silently.
    const DirListResult all = ask("dc01.corp.example", "admin@corp.example", kAdminPassword, "ex01-key");
    EXPECT_EQ(all.lines, QStringList{"EX01" + T + "Ann Lee" + T + "/o=Corp/cn=ann" + T + "ann@corp.example" + T});
    EXPECT_EQ(all.leftOut, QStringList{kLukasz});

    // This non-administrator asks by server name instead of key and gets no lines, yet leftOut
    // still names the same entry.
    const DirListResult own = ask("dc01.corp.example", "lukasz@corp.example", "lukasz-Pa55", "EX01");
    EXPECT_TRUE(own.lines.isEmpty());
    EXPECT_EQ(own.leftOut, QStringList{kLukasz});

    struct Failure {
        QString user, password, command;
        int code;
    };
    // With a rejected password, both commands exit with 4. An accepted login with an unknown
    // server name exits with 5.
    const Failure failures[] = {
        {"ann@corp.example", "wrong", kGetExchServerListCommand, 4},
        {"admin@corp.example", "wrong", "ex01-key", 4},
        {"admin@corp.example", kAdminPassword, "EX99", 5},
    };
    for (const Failure &f : failures) {
        const DirListResult result = ask("dc01.corp.example", f.user, f.password, f.command);
        EXPECT_EQ(result.exit.code, f.code) << f.command.toStdString();
        EXPECT_TRUE(result.lines.isEmpty());
        // In every failure no line is written, and the exit message must never echo the password
        // that was sent.
        EXPECT_FALSE(result.exit.message.contains(f.password));
    }
    // Arguments not built by BuildDirListArguments are refused with exit code 2.
    EXPECT_EQ(AnswerDirList(*directory(), "no tags").exit.code, 2);
}

TEST(DirListAnswers, OutlookVersionAndProfiles)
{
    // The version command needs no server or credentials and answers one line with the major
    // version.
    EXPECT_EQ(ask("", "", "", kGetOutlookVersionCommand).lines, QStringList{"16"});

    QString error;
    // The profile store is rewritten through update so that the listing below reads exactly these
    // two profiles; error carries the reason if the store cannot be written.
    ASSERT_TRUE(outlook::ProfileStore::update(
        [](QList<outlook::ProfileRecord> &profiles) {
            profiles = {outlook::ProfileRecord{"1", "Outlook", {}}, outlook::ProfileRecord{"2", kLukasz, {}}};
            return true;
        },
        &error))
        << error.toStdString();
    const DirListResult profiles = ask("", "", "", kGetProfileListCommand);
    // Only the first profile is listed. The second carries the same value that was left out of the
    // mailbox listing, and it is named in leftOut.
    EXPECT_EQ(profiles.lines, QStringList{"Outlook" + T});
    EXPECT_EQ(profiles.leftOut, QStringList{kLukasz});
}

TEST(MailboxListerAnswers, RecordsOfTheDomainOrWhyThereAreNone)
{
    const auto answer = [](const QString &server, const QString &user, const QString &password) {
        return AnswerMailboxLister(*directory(), BuildMailboxListerParameters(server, user, password));
    };
    // The administrator's answer line parses to a count of 2 and the plain user's line to 1, and
    // all records sit under a single server.
    const MailboxListerResult admin = answer("dc01.corp.example", "admin@corp.example", kAdminPassword);
    CDirMailboxList list;
    EXPECT_EQ(ParseMailboxAnswerLine(admin.line, list), 2);
    ASSERT_EQ(list.Servers().size(), 1u);
    // Each of the four members is checked separately, so a shift between the line's fields would
    // show up here.
    const CDirMailboxEntry &ann = list.Servers()[0]->m_mailboxes[0];
    EXPECT_EQ(ann.m_strDn, "CN=Ann Lee,CN=Users,DC=corp,DC=example");
    EXPECT_EQ(ann.m_strMailboxDn, "/o=Corp/cn=ann");
    EXPECT_EQ(ann.m_strEmail, "ann@corp.example");
    EXPECT_EQ(ann.m_strSamAccountName, "ann");

    CDirMailboxList own;
    EXPECT_EQ(ParseMailboxAnswerLine(answer("dc01.corp.example", "ann@corp.example", kAnnPassword).line, own), 1);

    // A rejected login or an unreachable controller puts the error sentence in the answer line
    // itself, in place of records.
    EXPECT_EQ(answer("dc01.corp.example", "ann@corp.example", "wrong").line, "The user name or password is incorrect.");
    EXPECT_EQ(answer("dc02.corp.example", "ann@corp.example", kAnnPassword).line,
              "The domain controller dc02.corp.example cannot be reached");
    // A parameter string not built by BuildMailboxListerParameters is refused with exit code 2.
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
    // ParseExchShellAnswer returns an empty string on success and the error text otherwise; the
    // answer is read as Latin-1 bytes.
    EXPECT_EQ(ParseExchShellAnswer(admin.answer.toLatin1(), records), QString());
    ASSERT_EQ(records.Records().size(), 1u);
    // The record keeps its five keys in a fixed order, matched one to one by the values below.
    EXPECT_EQ(records.Records()[0]->m_lstKeys,
              QStringList({"Name", "ObjectClass", "SamAccountName", "MicrosoftOnlineServicesID", "DisplayName"}));
    EXPECT_EQ(records.Records()[0]->m_lstValues,
              QStringList({"Cy Young", "top person organizationalPerson user", "cy", "cy@corpdemo.onmicrosoft.com",
                           "Cy Young"}));

    // A wrong password, and an account that does not belong to the tenant, both parse to the
    // incorrect-password sentence.
    EXPECT_EQ(ParseExchShellAnswer(answer("admin@corpdemo.onmicrosoft.com", "wrong").answer.toLatin1(), records),
              "The user name or password is incorrect.");
    EXPECT_EQ(ParseExchShellAnswer(answer("ann@corp.example", kAnnPassword).answer.toLatin1(), records),
              "The user name or password is incorrect.");
    // A request not made by BuildExchShellRequest is refused with exit code 2.
    EXPECT_EQ(AnswerExchShell(*directory(), "GET_ALL_MAILBOXES\r\r\n").exit.code, 2);
}

// A directory whose values hold the answers' own syntax: none may forge or
// shift an answer; each such entry is left out and named.
TEST(HostileDirectoryValues, EntriesThatWouldForgeAnAnswerAreLeftOutAndNamed)
{
    const auto mailbox = [](const QString &name, const QString &dn, const QString &legacyDN) {
        // Every field except the display name, DN and legacy DN is fixed, so the added entries
        // differ only in the values under test.
        return QJsonObject{{"displayName", name},       {"address", "x@corp.example"}, {"legacyDN", legacyDN},
                           {"distinguishedName", dn},   {"samAccountName", "x"},       {"account", "x@corp.example"},
                           {"server", "EX01"},          {"store", "exchange/x.pst"}};
    };
    const QString dn = "CN=X,DC=corp,DC=example";
    // Each value either holds a separator used by the answers (the field tag, a line break, a
    // carriage return, the server-name tag, record markers, double arrows) or is a plain label
    // naming an entry whose DN is the hostile part.
    const QString tagInName = "Tag" + T + "Shift", breakInName = "Line\nBreak", breakInDn = "Dn Break",
                  tagInDn = "Dn Tag", crInLegacyDn = "Legacy CR";
    const QString forgedRecord = "Inj\n<<NEW_MAILBOX>>\n<<Name>>Fake", arrows = "Cy >> Young";
    // The shared site JSON gets five extra on-premises and two extra tenant mailboxes, and a new
    // directory is built from it.
    QJsonObject json = exchange();
    QJsonArray mailboxes = json["mailboxes"].toArray();
    mailboxes.append(mailbox(tagInName, dn, "/o=Corp/cn=t"));
    mailboxes.append(mailbox(breakInName, dn, "/o=Corp/cn=b"));
    mailboxes.append(mailbox(breakInDn, "CN=X\n,DC=corp", "/o=Corp/cn=d"));
    mailboxes.append(mailbox(tagInDn, "CN=X" + kServerNameTag + "EX99", "/o=Corp/cn=g"));
    mailboxes.append(mailbox(crInLegacyDn, dn, "/o=Corp/cn=c\r"));
    json["mailboxes"] = mailboxes;
    QJsonObject tenant = json["office365"].toObject();
    QJsonArray tenantMailboxes = tenant["mailboxes"].toArray();
    for (const QString &name : {forgedRecord, arrows})
        tenantMailboxes.append(QJsonObject{{"signInId", "inj@corpdemo.onmicrosoft.com"}, {"displayName", name},
                                           {"store", "office365/inj.pst"}});
    tenant["mailboxes"] = tenantMailboxes;
    json["office365"] = tenant;
    QString error;
    const auto site = outlook::Directory::fromJson(json, ferrytest::sandboxFolder(), "16.0.4266.1001", &error);
    ASSERT_TRUE(site) << error.toStdString();

    // FerryDirList: one line per listed mailbox, each with its four fields.
    const DirListResult listing = AnswerDirList(
        *site, BuildDirListArguments("dc01.corp.example", "admin@corp.example", kAdminPassword, "ex01-key"));
    ASSERT_EQ(listing.exit.code, 0);
    const std::optional<ExchangeMailboxList> read = ReadExchangeMailboxList(listing.lines);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->names, QStringList({"Ann Lee", breakInDn, tagInDn}));
    // The two entries whose only hostile value is the DN are still listed, because the DN is not
    // one of this answer's four fields. Entries with the tag or a break in the name, or a carriage
    // return in the legacy DN, are left out after the base site's own left-out entry.
    EXPECT_EQ(listing.leftOut, QStringList({kLukasz, tagInName, breakInName, crInLegacyDn}));

    // QarnetExchMailbox: every record of the line is read, none cut short.
    const MailboxListerResult lister =
        AnswerMailboxLister(*site, BuildMailboxListerParameters("dc01.corp.example", "admin@corp.example", kAdminPassword));
    CDirMailboxList list;
    // The line is round-tripped through UTF-16LE and MailboxAnswerFirstLine, so an embedded line
    // break would split it here. The 2 base records plus the two entries with a hostile display
    // name give 4.
    EXPECT_EQ(ParseMailboxAnswerLine(MailboxAnswerFirstLine(ferry::toUtf16Le(lister.line)), list), 4);
    ASSERT_EQ(list.Servers().size(), 1u);
    EXPECT_EQ(list.Servers()[0]->m_strName, "EX01");
    // This answer carries DNs, so the three entries with a hostile DN or legacy DN are left out.
    // Because every record stays under the one server, the server-name tag in a DN made no server
    // of its own.
    EXPECT_EQ(lister.leftOut, QStringList({breakInDn, tagInDn, crInLegacyDn}));

    // FerryExchShell: no forged record.
    const ExchShellResult shell =
        AnswerExchShell(*site, *BuildExchShellRequest("admin@corpdemo.onmicrosoft.com", kTenantAdminPassword));
    CShellObjectList records;
    EXPECT_EQ(ParseExchShellAnswer(shell.answer.toLatin1(), records), QString());
    ASSERT_EQ(records.Records().size(), 1u);
    EXPECT_EQ(records.Records()[0]->m_lstValues.first(), "Cy Young");
    // Both hostile tenant display names are left out and named, so the shell answer keeps only the
    // original record.
    EXPECT_EQ(shell.leftOut, QStringList({forgedRecord, arrows}));

    // A profile name holding the field tag.
    ASSERT_TRUE(outlook::ProfileStore::update(
        [&](QList<outlook::ProfileRecord> &profiles) {
            profiles = {outlook::ProfileRecord{"1", "Outlook", {}}, outlook::ProfileRecord{"2", tagInName, {}}};
            return true;
        },
        &error))
        << error.toStdString();
    const DirListResult profiles = AnswerDirList(*site, BuildDirListArguments("", "", "", kGetProfileListCommand));
    EXPECT_EQ(profiles.lines, QStringList{"Outlook" + T});
    // Profile names pass the same check: the one holding the tag is left out and named, and the
    // other is still listed.
    EXPECT_EQ(profiles.leftOut, QStringList{tagInName});
}

} // namespace
