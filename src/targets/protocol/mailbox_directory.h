#pragma once

// The exchange with QarnetExchMailbox, which lists the mailboxes of a domain,
// and the directory of Exchange servers and mailboxes built from its answer.
//
// The wizard hands the helper one parameter text: six fields separated by the
// double-quote character, "Gety Domain Mailbox", "0", "0", the domain
// controller, the user name with domain and the password, nothing quoted.
//
// The helper answers in "ADMailbox.dat" (helper_files.h): UTF-16LE, of which
// only the first line counts. The line is a run of records of five tagged
// values each, in this order: the user object's distinguished name, the
// Exchange server's name, the mailbox's distinguished name, its e-mail address
// and the account name; the next record begins right after the last value.

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

inline const QString kMailboxListerRequest = QStringLiteral("Gety Domain Mailbox");

inline const QString kUserDnTag = QStringLiteral("<LPTDNLP>");
inline const QString kServerNameTag = QStringLiteral("<LPTSNLP>");
inline const QString kMailboxDnTag = QStringLiteral("<LPTMBDNLP>");
inline const QString kEmailTag = QStringLiteral("<LPTMBEADD>");
inline const QString kAccountNameTag = QStringLiteral("<LPTSAMACNAME>");

QString BuildMailboxListerParameters(const QString &server, const QString &user, const QString &password);

struct MailboxListerParameters {
    QString request;
    QString server;
    QString user;
    QString password;
};

// The helper's reading of the parameter text: the first five fields end at the
// first five double quotes and the password is the rest, so a password that
// holds a double quote stays whole. Nothing when there are fewer than five.
std::optional<MailboxListerParameters> ParseMailboxListerParameters(const QString &text);

// One mailbox of the directory.
struct CDirMailboxEntry {
    QString m_strSamAccountName;
    QString m_strDn;
    QString m_strEmail;
    QString m_strMailboxDn;
};

// One Exchange server with its mailboxes, in the order of the answer.
struct CExchangeServerEntry {
    QString m_strName; // upper case, without white space at either end
    std::vector<CDirMailboxEntry> m_mailboxes;
};

// The servers of one answer, in order of first appearance.
class CDirMailboxList
{
public:
    // The entry whose upper-cased name equals the name upper-cased; a new entry
    // at the end when there is none.
    CExchangeServerEntry *FindOrAddServer(const QString &name);

    const std::vector<std::unique_ptr<CExchangeServerEntry>> &Servers() const { return m_servers; }

private:
    std::vector<std::unique_ptr<CExchangeServerEntry>> m_servers;
};

// The first line of an answer file: its 16-bit units up to the first line
// feed. A carriage return before it stays part of the last value.
QString MailboxAnswerFirstLine(QByteArrayView bytes);

// Adds the records of an answer line to the directory and returns how many it
// read. A tag counts only from the third character of the rest of the line on;
// the user DN tag of a record is removed where present but not required. The
// reading stops at the first record without user DN, server or mailbox DN.
int ParseMailboxAnswerLine(const QString &line, CDirMailboxList &directory);

// One record of an answer line.
QString FormatMailboxRecord(const QString &userDn, const QString &serverName, const QString &mailboxDn,
                            const QString &email, const QString &accountName);
