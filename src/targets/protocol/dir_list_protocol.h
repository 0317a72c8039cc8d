#pragma once

// The exchange with FerryDirList, which answers questions about the domain's
// directory and the local Outlook installation: whether credentials are good,
// the domain's Exchange servers, the Outlook profiles, the Outlook version and
// the mailboxes of one Exchange server.
//
// The wizard hands the helper one argument string: the domain controller, the
// user name with domain, the password and the command, each followed by the
// field tag. The command is one of the four names below or, for a mailbox list,
// the key of an Exchange server as the server list gave it.
//
// The helper answers in "Temp_GetTarObjList.txt" (helper_files.h): one byte
// per character, lines ending in LF (a CR before the LF is dropped on reading).
// The fields of an answer line are the texts in front of each tag; text after
// the last tag is no field, and a line without a tag has none.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

inline const QString kTreeTag = QStringLiteral("<TREE_STARTSTOP_TAG>");

inline const QString kCheckCredentialCommand = QStringLiteral("CheckCredential");
inline const QString kGetExchServerListCommand = QStringLiteral("GetExchServerList");
inline const QString kGetProfileListCommand = QStringLiteral("GetProfileList");
inline const QString kGetOutlookVersionCommand = QStringLiteral("GetOutlookVersion");

// Each part followed by the tag, nothing quoted.
QString BuildDirListArguments(const QString &server, const QString &user, const QString &password,
                              const QString &command);

struct DirListArguments {
    QString server;
    QString user;
    QString password;
    QString command;
};

// The helper's reading of an argument string. The server and the user are the
// first two fields and the command the last; the password is everything in
// between, so a password that holds the tag text cannot shift the command.
// Nothing when the text does not end with a tag or holds fewer than four.
std::optional<DirListArguments> ParseDirListArguments(const QString &text);

// Number of tags in the line.
int CountTagFields(const QString &line);
// Field n of the line ("" for a line without a tag, or when there is no field n).
QString GetTagField(const QString &line, int n);
// The fields, each followed by the tag.
QString JoinTagFields(const QStringList &fields);

// Every line of an answer file.
QStringList AnswerFileLines(QByteArrayView bytes);

// The answer to "CheckCredential": its first line, trimmed, is "true", "false"
// or an error text to show.
enum class CredentialAnswer { Accepted, Rejected, ErrorText };
CredentialAnswer ReadCredentialAnswer(const QStringList &lines, QString *errorText);

// The answer to "GetOutlookVersion": the integer at the start of the first line.
int ReadOutlookVersion(const QStringList &lines);

// The listing answers hold one line per entry up to the first empty line or the
// end of the file. A line that lacks a field the wizard reads makes the answer
// unreadable: nothing is returned.

struct ExchangeServerList {
    QStringList names; // field 0: the server's display name
    QStringList keys;  // field 1: the key that asks for the server's mailboxes
};
// The first line is taken trimmed, the others as they are.
std::optional<ExchangeServerList> ReadExchangeServerList(const QStringList &lines);

// Field 0 of every line; the first line trimmed.
std::optional<QStringList> ReadProfileList(const QStringList &lines);

struct ExchangeMailboxList {
    QStringList names;     // field 1
    QStringList legacyDns; // field 2
    QStringList emails;    // field 3
};
// No line is trimmed.
std::optional<ExchangeMailboxList> ReadExchangeMailboxList(const QStringList &lines);
