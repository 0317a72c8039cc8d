#pragma once

// The exchange with FerryExchShell, which lists the mailboxes of an Office 365
// tenant. Both directions go through one file, "USERQarnetOffice365.txt"
// (helper_files.h), one byte per character:
//
// Request, written by the wizard: "GET_ALL_MAILBOXES", the user ID, the
// password, each ending in CR CR LF, then the service endpoint address without
// line end. The helper's command line is the text
// "mb CREDENTIAL_VALIDATION_GIVEN_FILENAME USERQarnetOffice365.txt".
//
// Answer, written over the request by the helper: lines ending in LF (a CR
// before the LF is dropped on reading). "<<NEW_MAILBOX>>" starts a record,
// "<<key>>value" adds a pair to it, empty lines are skipped, and a non-empty
// line before the first record marker makes the answer an error: that line and
// all after it, joined without separators, are the text to show.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

inline const QString kGetAllMailboxesRequest = QStringLiteral("GET_ALL_MAILBOXES");
inline const QString kExchShellMode = QStringLiteral("mb");
inline const QString kExchShellGivenFileSwitch = QStringLiteral("CREDENTIAL_VALIDATION_GIVEN_FILENAME");
inline const QString kNewMailboxMarker = QStringLiteral("<<NEW_MAILBOX>>");
// The Office 365 remote administration endpoint named in every request.
inline const QString kOffice365Endpoint = QStringLiteral("https://outlook.office365.com/powershell-liveid/");

// The most a request file may hold: its four lines take a few hundred bytes,
// and a user ID and a password of a line edit's 32,767 characters each take
// 64 KiB. A larger file is refused unread, with its size and this bound.
inline constexpr qint64 kExchShellRequestSizeLimit = qint64(1) << 20;

// The helper's command line: mode, switch and file name, separated by blanks.
QString ExchShellCommandLine(const QString &fileName);
// The file name that a command line names; nothing for another command line.
std::optional<QString> ExchShellFileFromCommandLine(const QString &commandLine);

struct ExchShellRequest {
    QString request;
    QString userId;
    QString password;
    QString endpoint;
};

// The request file's bytes; nothing when a text holds a character that one
// byte cannot carry (the request would name other credentials) or a line end.
std::optional<QByteArray> BuildExchShellRequest(const QString &userId, const QString &password);
// The helper's reading of a request file; nothing when it is not one.
std::optional<ExchShellRequest> ParseExchShellRequest(const QByteArray &bytes);

// One answer record: its keys and values in the order of the answer.
class CShellObjectRecord
{
public:
    // Adds an answer line "<<key>>value": leading "<" characters are removed,
    // the key ends at the first ">>" (which must not be at the start) without
    // its trailing ">" characters, the value follows without its leading ">"
    // characters. A line not beginning "<<", or with an empty key or value,
    // adds nothing.
    void AddLine(const QString &line);

    QStringList m_lstKeys;
    QStringList m_lstValues;
};

// The records of one answer.
class CShellObjectList
{
public:
    void DeleteAll() { m_records.clear(); }
    void Append(std::unique_ptr<CShellObjectRecord> record) { m_records.push_back(std::move(record)); }
    const std::vector<std::unique_ptr<CShellObjectRecord>> &Records() const { return m_records; }

private:
    std::vector<std::unique_ptr<CShellObjectRecord>> m_records;
};

// Reads an answer into the list (emptied first). Returns the error text of an
// error answer, "" otherwise. Records without any pair are not kept.
QString ParseExchShellAnswer(const QByteArray &bytes, CShellObjectList &records);

// One answer record's lines: the marker and one "<<key>>value" line per pair.
QString FormatExchShellRecord(const QList<std::pair<QString, QString>> &pairs);
