/*
 * Answers the requests of the directory helpers from an outlook::Directory. AnswerDirList parses
 * an argument string. It answers the credential check, the profile list and the Outlook version
 * without a login; the server list and a server's mailboxes need an accepted login.
 * AnswerMailboxLister and AnswerExchShell first check the login, then list openable mailboxes:
 * on-premises ones of the account's domain, or Office 365 ones. An entry whose fields the answer
 * cannot carry is named in leftOut instead of being written. A failure is a HelperExit: 2 for
 * unreadable input, 3 for a profile store error, 4 for a refused login and 5 for an unknown server
 * key.
 */
#include "targets/helpers/directory_answers.h"

#include "platform/outlook/profile_store.h"
#include "platform/text/one_byte_text.h"
#include "targets/protocol/dir_list_protocol.h"
#include "targets/protocol/exch_shell_protocol.h"
#include "targets/protocol/helper_syntax.h"
#include "targets/protocol/leading_integer.h"
#include "targets/protocol/mailbox_directory.h"

#include <QUrl>

using outlook::CredentialCheck;
using outlook::Directory;
using outlook::DirectoryAccount;
using outlook::DirectoryMailbox;

namespace {

// Given when the directory rejects the login, or fails without a message of its own.
const QString kRejectedText = QStringLiteral("The user name or password is incorrect.");

// OneByte answers must keep every character in one byte; Utf16 answers hold any character, so only
// their syntax is checked.
enum class Room { OneByte, Utf16 };

// True when the answer can carry every text as it stands: no character it
// cannot hold, none of its syntax (targets/protocol/helper_syntax.h).
bool answerCanHold(const QStringList &texts, const QStringList &syntax, Room room)
{
    for (const QString &text : texts) {
        // When the one-byte conversion reports the text as cut, it would not be written as it
        // stands, so the whole entry is refused.
        if (room == Room::OneByte && ferry::toOneBytePerChar(text).cut)
            return false;
        if (HoldsSyntax(text, syntax))
            return false;
    }
    return true;
}

// The account of an accepted login; otherwise *refusal tells why not.
const DirectoryAccount *acceptedAccount(const Directory &directory, const QString &host, const QString &user,
                                        const QString &password, QString *refusal)
{
    // A login counts only when it is Accepted and comes with an account. Rejected, or any other
    // status with an empty message, gives kRejectedText. Otherwise the directory's own message is
    // the refusal.
    const CredentialCheck check = directory.checkCredentials(host, user, password);
    if (check.status == CredentialCheck::Accepted && check.account)
        return check.account;
    *refusal = check.status == CredentialCheck::Rejected || check.message.isEmpty() ? kRejectedText : check.message;
    return nullptr;
}

// The mailboxes of the servers that the account may open, in directory order.
QList<const DirectoryMailbox *> openableMailboxes(const Directory &directory, const DirectoryAccount &account,
                                                  bool office365)
{
    QList<const DirectoryMailbox *> mailboxes;
    // The office365 flag must match exactly, so one call lists either only on-premises or only
    // Office 365 mailboxes.
    for (const DirectoryMailbox &mailbox : directory.mailboxes())
        if (mailbox.office365 == office365 && directory.mayOpen(account, mailbox))
            mailboxes.append(&mailbox);
    return mailboxes;
}

// Appends the line of the fields, or names the entry as left out when the
// answer file cannot hold them.
void appendListed(DirListResult &result, const QStringList &fields, const QString &name)
{
    // Either all the fields go in as one line or only the name is kept; a partial line is never
    // written.
    if (answerCanHold(fields, DirListSyntax(), Room::OneByte))
        result.lines.append(JoinTagFields(fields));
    else
        result.leftOut.append(name);
}

HelperExit failure(int code, const QString &message)
{
    return HelperExit{code, message};
}

} // namespace

DirListResult AnswerDirList(const Directory &directory, const QString &argumentString)
{
    DirListResult result;
    const std::optional<DirListArguments> arguments = ParseDirListArguments(argumentString);
    if (!arguments) {
        result.exit = failure(2, QStringLiteral("The argument string on standard input cannot be read."));
        return result;
    }
    const QString &command = arguments->command;
    // The check always answers one line: "true", "false", or the directory's message for any other
    // status. A rejected login is an answer here, not an exit code.
    if (command == kCheckCredentialCommand) {
        const CredentialCheck check =
            directory.checkCredentials(arguments->server, arguments->user, arguments->password);
        result.lines = {check.status == CredentialCheck::Accepted   ? QStringLiteral("true")
                            : check.status == CredentialCheck::Rejected ? QStringLiteral("false")
                                                                         : check.message};
        return result;
    }
    if (command == kGetProfileListCommand) {
        QString error;
        const QStringList names = outlook::profileNames(&error);
        // Any error from the profile store ends the run with code 3, even if some names were read.
        // Each name is then checked on its own as a one-field line.
        if (!error.isEmpty()) {
            result.exit = failure(3, error);
            return result;
        }
        for (const QString &name : names)
            appendListed(result, {name}, name);
        return result;
    }
    if (command == kGetOutlookVersionCommand) {
        result.lines = {QString::number(LeadingInteger(directory.outlookVersion()))};
        return result;
    }

    // Every remaining command needs an accepted login; a refused one ends with code 4 and the
    // refusal.
    QString refusal;
    const DirectoryAccount *account =
        acceptedAccount(directory, arguments->server, arguments->user, arguments->password, &refusal);
    if (!account) {
        result.exit = failure(4, refusal);
        return result;
    }
    if (command == kGetExchServerListCommand) {
        // Only servers of the account's own domain are listed, and Office 365 servers are skipped.
        for (const outlook::DirectoryServer *server : directory.serversOfDomain(account->domain)) {
            if (server->office365)
                continue;
            appendListed(result, {server->displayName, server->key, server->version, server->domain},
                         server->displayName);
        }
        return result;
    }
    // Any other command is taken as a server key; an unknown key or an Office 365 server ends with
    // code 5.
    const outlook::DirectoryServer *server = directory.findServer(command);
    if (!server || server->office365) {
        result.exit = failure(5, QStringLiteral("No Exchange server has the key \"%1\".").arg(command));
        return result;
    }
    // Only the mailboxes of that server the account may open are listed.
    for (const DirectoryMailbox *mailbox : directory.mailboxesOfServer(command)) {
        if (directory.mayOpen(*account, *mailbox))
            appendListed(result, {mailbox->server, mailbox->displayName, mailbox->legacyDN, mailbox->address},
                         mailbox->displayName);
    }
    return result;
}

MailboxListerResult AnswerMailboxLister(const Directory &directory, const QString &text)
{
    MailboxListerResult result;
    const std::optional<MailboxListerParameters> parameters = ParseMailboxListerParameters(text);
    // A parsed text with another request is treated like unreadable input.
    if (!parameters || parameters->request != kMailboxListerRequest) {
        result.exit = failure(2, QStringLiteral("The parameters on standard input cannot be read."));
        return result;
    }
    QString refusal;
    const DirectoryAccount *account =
        acceptedAccount(directory, parameters->server, parameters->user, parameters->password, &refusal);
    if (!account) {
        // Here a refused login is not an exit code: the refusal becomes the whole answer line.
        result.line = refusal;
        return result;
    }
    for (const DirectoryMailbox *mailbox : openableMailboxes(directory, *account, false)) {
        const outlook::DirectoryServer *server = directory.findServer(mailbox->server);
        // The server lookup keeps only mailboxes whose server is known and lies in the account's
        // domain, compared case-insensitively.
        if (!server || server->domain.compare(account->domain, Qt::CaseInsensitive) != 0)
            continue;
        const QStringList values = {mailbox->distinguishedName, mailbox->server, mailbox->legacyDN, mailbox->address,
                                    mailbox->samAccountName};
        // The records are appended to one line text, with UTF-16 room.
        if (answerCanHold(values, MailboxAnswerSyntax(), Room::Utf16))
            result.line += FormatMailboxRecord(values[0], values[1], values[2], values[3], values[4]);
        else
            result.leftOut.append(mailbox->displayName);
    }
    // The message also stands when mailboxes were found but all of them were left out.
    if (result.line.isEmpty())
        result.line = QStringLiteral("No mailbox of the domain %1 can be opened with this login.").arg(account->domain);
    return result;
}

ExchShellResult AnswerExchShell(const Directory &directory, const QByteArray &bytes)
{
    ExchShellResult result;
    const std::optional<ExchShellRequest> request = ParseExchShellRequest(bytes);
    if (!request) {
        result.exit = failure(2, QStringLiteral("The request file cannot be read."));
        return result;
    }
    const QUrl endpoint(request->endpoint);
    const QString host = endpoint.host().isEmpty() ? request->endpoint : endpoint.host();
    QString refusal;
    const DirectoryAccount *account =
        acceptedAccount(directory, host, request->userId, request->password, &refusal);
    if (!account) {
        // The refusal, ended by a newline, is the answer itself, with no exit code.
        result.answer = refusal + u'\n';
        return result;
    }
    for (const DirectoryMailbox *mailbox : openableMailboxes(directory, *account, true)) {
        // A mailbox without an address signs in with its account instead.
        const QString signIn = mailbox->address.isEmpty() ? mailbox->account : mailbox->address;
        const QList<std::pair<QString, QString>> pairs = {
            {QStringLiteral("DistinguishedName"), mailbox->distinguishedName},
            {QStringLiteral("Name"), mailbox->displayName},
            {QStringLiteral("ObjectClass"), QStringLiteral("top person organizationalPerson user")},
            {QStringLiteral("SamAccountName"), mailbox->samAccountName},
            {QStringLiteral("MicrosoftOnlineServicesID"), signIn},
            {QStringLiteral("DisplayName"), mailbox->displayName},
        };
        // The values are gathered in the pairs' order so that each one is checked before the
        // record is formatted.
        QStringList values;
        for (const auto &pair : pairs)
            values.append(pair.second);
        if (answerCanHold(values, ExchShellAnswerSyntax(), Room::OneByte))
            result.answer += FormatExchShellRecord(pairs);
        else
            result.leftOut.append(mailbox->displayName);
    }
    // Also given when every openable mailbox was left out.
    if (result.answer.isEmpty())
        result.answer = QStringLiteral("No mailbox of the tenant can be opened with this login.\n");
    return result;
}
