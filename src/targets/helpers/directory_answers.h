#pragma once

// What the three directory helper programs answer, computed from the site's
// directory (platform/outlook/directory.h) and the user's Outlook profiles.
// The programs' mains (FerryDirList, QarnetExchMailbox, FerryExchShell) only
// read their input and write these answers.
//
// Every listing needs a login the directory accepts, and lists what that
// account may open: all mailboxes of the servers it administers, else its own.
//
// An answer cannot hold every text: an entry whose texts hold a character the
// answer file cannot carry (beyond U+00FF in the one-byte files), a line end,
// or the answer format's own syntax (the field tag of FerryDirList, "<<" and
// ">>" of FerryExchShell, the record tags of QarnetExchMailbox) is left out of
// the answer and named on the helper's standard error, never written with a
// changed text: a directory value can neither forge nor shift an answer.

#include "platform/outlook/directory.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A helper's exit: 0 when it answered. Other codes tell the wizard the helper
// failed; the message goes to standard error.
struct HelperExit {
    int code = 0;
    QString message;
};

// FerryDirList: the answer lines for the argument string read from standard
// input, or the failure.
struct DirListResult {
    HelperExit exit;
    QStringList lines;
    QStringList leftOut; // names that the answer file cannot hold
};
DirListResult AnswerDirList(const outlook::Directory &directory, const QString &argumentString);

// QarnetExchMailbox: the answer's first line for the parameter text.
struct MailboxListerResult {
    HelperExit exit;
    QString line; // records, or the sentence that tells why there are none
    QStringList leftOut;
};
MailboxListerResult AnswerMailboxLister(const outlook::Directory &directory, const QString &parameters);

// FerryExchShell: the answer text for a request file's bytes.
struct ExchShellResult {
    HelperExit exit;
    QString answer;
    QStringList leftOut;
};
ExchShellResult AnswerExchShell(const outlook::Directory &directory, const QByteArray &request);
