#pragma once

// The texts to which the helpers' argument, request and answer layouts give a
// meaning: line ends, the field tag of FerryDirList, the "<<" and ">>" of the
// FerryExchShell answer and the record tags of the QarnetExchMailbox answer.
// A value that holds one would be read as more than a value (a field, a line or
// a record of its own), so such a value is never written into one of them.

#include <QString>
#include <QStringList>

// Line ends and the field tag.
const QStringList &DirListSyntax();
// Line ends, "<<" and ">>".
const QStringList &ExchShellAnswerSyntax();
// Line ends and the five record tags.
const QStringList &MailboxAnswerSyntax();

// True when the text holds one of the texts of the list.
bool HoldsSyntax(const QString &text, const QStringList &syntax);
// True when the text holds a text of any of the three lists.
bool HoldsHelperSyntax(const QString &text);
