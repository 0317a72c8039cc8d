// The text layouts that the wizard and the directory helpers exchange.
#include "qt_printers.h"

#include "platform/text/utf16_file.h"
#include "targets/protocol/dir_list_protocol.h"
#include "targets/protocol/exch_shell_protocol.h"
#include "targets/protocol/helper_files.h"
#include "targets/protocol/mailbox_directory.h"

#include <gtest/gtest.h>

namespace {

// Checks the text layouts traded with the helper programs. These are the tag-separated
// directory-list arguments and answer files, the mailbox records that fill a CDirMailboxList, the
// quote-separated mailbox lister parameters, and the shell helper's CR CR LF request and its
// <<key>>value answer lines. Each test builds input with a Format or Build function or by hand,
// runs the matching Parse or Read function, and compares the fields it yields. Refused input shows
// as an empty optional or an empty list. T holds kTreeTag so cases read as text joined by the tag.
const QString T = kTreeTag;

// A field is the text in front of each tag, so a line with n tags has n fields and text after the
// last tag is dropped.
TEST(DirListProtocol, FieldsAreTheTextsInFrontOfEachTag)
{
    struct Case {
        QString line;
        QStringList fields;
    };
    // T + T gives two empty fields: empty text before a tag still counts as a field.
    const Case cases[] = {
        {"a" + T + "b" + T + "c" + T + "d" + T, {"a", "b", "c", "d"}},
        {"a" + T + "b", {"a"}}, // text after the last tag is no field
        {"no tag at all", {}},
        {T + T, {"", ""}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CountTagFields(c.line), c.fields.size()) << c.line.toStdString();
        for (int i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(GetTagField(c.line, i), c.fields[i]) << c.line.toStdString();
        // An index beyond the field count must come back as an empty QString rather than the
        // trailing text.
        EXPECT_EQ(GetTagField(c.line, int(c.fields.size()) + 1), QString());
    }
}

// The password holds both the tag and a double quote, yet parsing gives it back whole. The parser
// must take server, user and command by position and leave what lies between as the password.
TEST(DirListProtocol, ArgumentStringKeepsAPasswordThatHoldsTheTag)
{
    const QString text = BuildDirListArguments("dc01", "admin@corp.example", "p" + T + "w\"d", "GetProfileList");
    EXPECT_EQ(text, "dc01" + T + "admin@corp.example" + T + "p" + T + "w\"d" + T + "GetProfileList" + T);
    const auto parsed = ParseDirListArguments(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->server, "dc01");
    EXPECT_EQ(parsed->user, "admin@corp.example");
    EXPECT_EQ(parsed->password, "p" + T + "w\"d");
    EXPECT_EQ(parsed->command, "GetProfileList");

    // Three tags are too few for four parts, whether or not text follows the last one.
    EXPECT_FALSE(ParseDirListArguments("a" + T + "b" + T + "c" + T + "d"));
    EXPECT_FALSE(ParseDirListArguments("a" + T + "b" + T + "c" + T));
}

// Only the first line is read, trimmed of blanks and line ends. Only lower-case true or false
// counts as an answer; anything else, TRUE included, comes back as error text, and bytes beyond
// ASCII come back as Latin-1 text.
TEST(DirListProtocol, CredentialAndVersionAnswers)
{
    struct Case {
        QByteArray file;
        CredentialAnswer answer;
        QString errorText;
    };
    const Case cases[] = {
        {"true\r\n", CredentialAnswer::Accepted, ""},
        {"  true \nignored\n", CredentialAnswer::Accepted, ""},
        {"false", CredentialAnswer::Rejected, ""},
        {"TRUE\n", CredentialAnswer::ErrorText, "TRUE"},
        {"The server is not operational.\r\n", CredentialAnswer::ErrorText, "The server is not operational."},
        {"\xe9t\xe9\n", CredentialAnswer::ErrorText, QString::fromLatin1("\xe9t\xe9")},
    };
    for (const Case &c : cases) {
        // A fresh QString each round, so Accepted and Rejected are checked to leave it empty.
        QString error;
        EXPECT_EQ(ReadCredentialAnswer(AnswerFileLines(c.file), &error), c.answer) << c.file.toStdString();
        EXPECT_EQ(error, c.errorText);
    }

    // The version is the leading integer after blanks: 15abc gives 15, a minus sign is kept, and
    // text without digits or an empty file gives 0.
    const std::pair<QByteArray, int> versions[] = {{"16\r\n", 16}, {" 6 ", 6}, {"15abc", 15}, {"abc", 0}, {"", 0},
                                                   {"-3", -3}};
    for (const auto &[file, version] : versions)
        EXPECT_EQ(ReadOutlookVersion(AnswerFileLines(file)), version) << file.toStdString();
}

TEST(DirListProtocol, ListingsEndAtTheFirstEmptyLineAndRefuseLinesWithoutTheirFields)
{
    // The first line has leading blanks and extra fields, the second only name and key. An empty
    // line then ends the listing, so EX03 after it is never read.
    const QByteArray servers = ("  EX01" + T + "key-1" + T + "2019" + T + "Mailbox" + T + "  \r\n" + "EX02" + T
                                + "key-2" + T + "\r\n\r\nEX03" + T + "key-3" + T + "\r\n")
                                   .toLatin1();
    const auto list = ReadExchangeServerList(AnswerFileLines(servers));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->names, QStringList({"EX01", "EX02"}));
    EXPECT_EQ(list->keys, QStringList({"key-1", "key-2"}));
    // A server line without its key field makes the whole listing fail rather than being skipped.
    EXPECT_FALSE(ReadExchangeServerList(AnswerFileLines(("EX01" + T + "\n").toLatin1())));
    // No lines at all is a valid, empty listing.
    EXPECT_EQ(ReadExchangeServerList({})->names, QStringList());

    // Each profile line needs a tag; the name is its first field and further fields are ignored.
    const auto profiles = ReadProfileList(AnswerFileLines(("Outlook" + T + "\nadmin" + T + "x" + T + "\n").toLatin1()));
    ASSERT_TRUE(profiles);
    EXPECT_EQ(*profiles, QStringList({"Outlook", "admin"}));
    EXPECT_FALSE(ReadProfileList(AnswerFileLines("Outlook\n")));

    // Mailbox fields are a leading 0, name, legacy DN and email. The name keeps its blanks, unlike
    // server names.
    const QByteArray mailboxLines =
        ("0" + T + " Ann " + T + "/o=Corp/cn=ann" + T + "ann@corp.example" + T + "\n").toLatin1();
    const auto mailboxes = ReadExchangeMailboxList(AnswerFileLines(mailboxLines));
    ASSERT_TRUE(mailboxes);
    EXPECT_EQ(mailboxes->names, QStringList({" Ann "}));
    EXPECT_EQ(mailboxes->legacyDns, QStringList({"/o=Corp/cn=ann"}));
    EXPECT_EQ(mailboxes->emails, QStringList({"ann@corp.example"}));
    // Three fields are refused, since the email is the fourth.
    EXPECT_FALSE(ReadExchangeMailboxList(AnswerFileLines(("0" + T + "Ann" + T + "dn" + T + "\n").toLatin1())));
}

// Shortens FormatMailboxRecord calls: user DN, server, mailbox DN, email, account name, in that
// order.
QString record(const QString &dn, const QString &server, const QString &mailboxDn, const QString &email,
               const QString &account)
{
    return FormatMailboxRecord(dn, server, mailboxDn, email, account);
}

// Records whose servers differ only in case and trailing blanks share one entry, named EX01 here
// from both ex01 and EX01 with blanks. Servers keep first-seen order, and mailboxes keep arrival
// order within a server.
TEST(MailboxDirectory, ServersDifferingInCaseAndBlanksAreOneEntry)
{
    CDirMailboxList directory;
    const QString line = record("CN=Ann", "ex01", "/o=Corp/cn=ann", "ann@corp.example", "ann")
        + record("CN=Bob", "EX01  ", "/o=Corp/cn=bob", "bob@corp.example", "bob")
        + record("CN=Cy", "ex02", "/o=Corp/cn=cy", "cy@corp.example", "cy");
    // The count is of records, not servers: three records fall into two servers.
    EXPECT_EQ(ParseMailboxAnswerLine(line, directory), 3);
    ASSERT_EQ(directory.Servers().size(), 2u);
    const CExchangeServerEntry &first = *directory.Servers()[0];
    EXPECT_EQ(first.m_strName, "EX01");
    ASSERT_EQ(first.m_mailboxes.size(), 2u);
    EXPECT_EQ(first.m_mailboxes[1].m_strDn, "CN=Bob");
    EXPECT_EQ(first.m_mailboxes[1].m_strMailboxDn, "/o=Corp/cn=bob");
    EXPECT_EQ(first.m_mailboxes[1].m_strEmail, "bob@corp.example");
    EXPECT_EQ(first.m_mailboxes[1].m_strSamAccountName, "bob");
    EXPECT_EQ(directory.Servers()[1]->m_mailboxes[0].m_strSamAccountName, "cy");
}

TEST(MailboxDirectory, RecordRules)
{
    struct Case {
        const char *name;
        QString line;
        int records;
        QString firstDn;
    };
    const QString ann = record("CN=Ann", "EX01", "/o=Corp/cn=ann", "ann@corp.example", "ann");
    // A plain sentence gives no record. An empty mailbox DN stops parsing, so Bob is not counted
    // and the Ann after him is not read. A leading user DN needs no tag in front. A line opening
    // with the server tag lacks the user DN and yields nothing.
    const Case cases[] = {
        {"a sentence", "Unable to reach the domain controller.", 0, ""},
        {"empty mailbox DN ends the directory", ann + record("CN=Bob", "EX01", "", "b@c", "bob") + ann, 1, "CN=Ann"},
        {"the first user DN tag is not required",
         "CN=Ann" + kServerNameTag + "EX01" + kMailboxDnTag + "dn" + kEmailTag + "a@b" + kAccountNameTag + "ann", 1,
         "CN=Ann"},
        {"a server tag at the start counts as missing", kServerNameTag + "EX01" + kMailboxDnTag + "dn" + kEmailTag, 0,
         ""},
        {"a carriage return stays in the last value", ann + "\r", 1, "CN=Ann"},
    };
    for (const Case &c : cases) {
        CDirMailboxList directory;
        EXPECT_EQ(ParseMailboxAnswerLine(c.line, directory), c.records) << c.name;
        if (c.records > 0) {
            EXPECT_EQ(directory.Servers()[0]->m_mailboxes[0].m_strDn, c.firstDn) << c.name;
        }
    }
    // The trailing carriage return lands in the account name, the record's last field.
    CDirMailboxList directory;
    ParseMailboxAnswerLine(ann + "\r", directory);
    EXPECT_EQ(directory.Servers()[0]->m_mailboxes[0].m_strSamAccountName, "ann\r");
}

TEST(MailboxDirectory, AnswerFileAndParameters)
{
    const QString line = record("CN=Zoë", "EX01", "/o=Corp/cn=zoe", "zoe@corp.example", "zoe");
    // The answer file is read as UTF-16LE and only the text before the first line feed is
    // returned. The ë checks that a character beyond ASCII survives.
    EXPECT_EQ(MailboxAnswerFirstLine(ferry::toUtf16Le(line + "\nsecond line")), line);

    // Request, two zeros, server, user and password are joined by double quotes with the password
    // last, so quotes inside the password are read back with the rest of the line.
    const QString parameters = BuildMailboxListerParameters("dc01", "admin@corp.example", "pa\"ss\"");
    EXPECT_EQ(parameters, "Gety Domain Mailbox\"0\"0\"dc01\"admin@corp.example\"pa\"ss\"");
    const auto parsed = ParseMailboxListerParameters(parameters);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->request, kMailboxListerRequest);
    EXPECT_EQ(parsed->server, "dc01");
    EXPECT_EQ(parsed->user, "admin@corp.example");
    EXPECT_EQ(parsed->password, "pa\"ss\"");
    // Ending after the server leaves user and password missing, so parsing fails.
    EXPECT_FALSE(ParseMailboxListerParameters("Gety Domain Mailbox\"0\"0\"dc01"));
}

TEST(ExchShellProtocol, RequestLayout)
{
    // The password holds a character beyond ASCII that one byte per character can still carry.
    const QString password = QString::fromLatin1("S\xe9") + "cret";
    const auto bytes = BuildExchShellRequest("admin@tenant.example", password);
    ASSERT_TRUE(bytes);
    // Command, user ID and password each end with CR CR LF, followed by the endpoint with no line
    // end, all one byte per character.
    EXPECT_EQ(*bytes, QByteArray("GET_ALL_MAILBOXES\r\r\nadmin@tenant.example\r\r\nS\xe9") + "cret\r\r\n"
                          + kOffice365Endpoint.toLatin1());
    const auto parsed = ParseExchShellRequest(*bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->userId, "admin@tenant.example");
    EXPECT_EQ(parsed->password, password);
    EXPECT_EQ(parsed->endpoint, kOffice365Endpoint);

    // A password one byte per character cannot carry, or a user ID whose line feed would add a
    // line, makes the build return nothing.
    EXPECT_FALSE(BuildExchShellRequest("admin@tenant.example", QString::fromUtf8("密码")));
    EXPECT_FALSE(BuildExchShellRequest("admin@tenant.example\nGET_ALL_MAILBOXES", "x"));
    // A request that stops before the endpoint is refused.
    EXPECT_FALSE(ParseExchShellRequest("GET_ALL_MAILBOXES\r\r\nuser\r\r\n"));

    // The command line is fixed words and then the file name. Reading it back yields the name only
    // when those words match.
    EXPECT_EQ(
        ExchShellCommandLine(kExchShellFileName), "mb CREDENTIAL_VALIDATION_GIVEN_FILENAME USERQarnetOffice365.txt");
    EXPECT_EQ(ExchShellFileFromCommandLine(ExchShellCommandLine("a.txt")), QString("a.txt"));
    EXPECT_FALSE(ExchShellFileFromCommandLine("mb OTHER a.txt"));
}

TEST(ExchShellProtocol, PairLines)
{
    struct Case {
        QString line;
        QString key;
        QString value;
    };
    // Brackets beyond the two on each side of the key belong to neither key nor value, while a '>'
    // after the value is kept. Lines with an empty key, an empty value or a broken frame add
    // nothing.
    const Case cases[] = {
        {"<<Name>>Ann", "Name", "Ann"},
        {"<<<Name>>>>Ann>", "Name", "Ann>"},
        {"<<Name>>", "", ""},        // empty value: dropped
        {"<<Name Ann", "", ""},      // no ">>"
        {"Name>>Ann", "", ""},       // not beginning "<<"
        {"<<>>Ann", "", ""},         // ">>" at the start
        {"<<ObjectClass>>top person user", "ObjectClass", "top person user"},
    };
    for (const Case &c : cases) {
        // A new record each case, so a dropped line shows as an empty key list.
        CShellObjectRecord record;
        record.AddLine(c.line);
        if (c.key.isEmpty()) {
            EXPECT_TRUE(record.m_lstKeys.isEmpty()) << c.line.toStdString();
            continue;
        }
        EXPECT_EQ(record.m_lstKeys, QStringList{c.key}) << c.line.toStdString();
        EXPECT_EQ(record.m_lstValues, QStringList{c.value}) << c.line.toStdString();
    }
}

TEST(ExchShellProtocol, AnswerRecordsAndErrors)
{
    CShellObjectList records;
    // Marker lines with no pairs between or after them add no record.
    EXPECT_EQ(ParseExchShellAnswer("<<NEW_MAILBOX>>\r\n\r\n<<NEW_MAILBOX>>\n", records), QString());
    EXPECT_TRUE(records.Records().empty());

    // A record whose only pair has an empty value adds nothing, and the last record counts without
    // a closing marker. A leading empty line is skipped, and LF and CR LF both end lines.
    const QByteArray answer = ("\n" + FormatExchShellRecord({{"Name", "Ann"}, {"DisplayName", "Ann Lee"}})
                               + FormatExchShellRecord({{"Name", ""}}) + "<<NEW_MAILBOX>>\n<<Name>>Bob\r\n")
                                  .toLatin1();
    // The same list is reused; only the records from this answer remain.
    EXPECT_EQ(ParseExchShellAnswer(answer, records), QString());
    ASSERT_EQ(records.Records().size(), 2u);
    EXPECT_EQ(records.Records()[0]->m_lstValues, QStringList({"Ann", "Ann Lee"}));
    EXPECT_EQ(records.Records()[1]->m_lstValues, QStringList({"Bob"}));

    // Lines that are not pairs make an error. The error text is those lines joined with no
    // separator after the leading empty line and line ends are dropped, including the marker after
    // them. The list ends empty.
    EXPECT_EQ(ParseExchShellAnswer("\nThe user name or password is incorrect.\r\nPlease retry.\n<<NEW_MAILBOX>>\n",
                                   records),
              "The user name or password is incorrect.Please retry.<<NEW_MAILBOX>>");
    EXPECT_TRUE(records.Records().empty());
}

} // namespace
