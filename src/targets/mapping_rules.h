#pragma once

// The rules of the mapping dialog that need no window: the mapping CSV, the
// names of PST targets and the automatic matching of target mailboxes.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// ---- Mapping CSV ----
// No header, lines ending in CR LF, fields separated by ",": three per line for
// PST targets, six for mailbox targets. A field holding a comma, a double quote
// or a line end is written in double quotes, its quotes doubled, so that it
// reads back whole (platform/text/csv_file.h reads the file). The file is one
// byte per character, unless a character needs more than one byte or those
// bytes would read as UTF-8 (some above 127, and valid UTF-8 throughout) and
// so come back as other names: such a file is written as UTF-8 after a
// byte-order mark, which reads back as it was.

// The file's bytes: every field trimmed.
QByteArray MappingCsvBytes(const QList<QStringList> &rows);

// ---- PST targets ----

// The file name of a source path: the text after its last "/" or "\" (local
// paths use "/", Domino database paths "\").
QString SourceFileName(const QString &path);

// The PST target of a source in a folder: the source's file name with every
// ".nsf" and ".NSF" replaced by ".pst".
QString PstTargetPath(const QString &folder, const QString &sourcePath);

// The path itself when no file of that path exists and it is not taken yet;
// otherwise, for n = 1, 2, ..., the path in the same folder whose file name
// drops every ".pst" and ends "(n).pst".
QString UniquePstPath(const QString &path, const QSet<QString> &taken);

// ---- Automatic matching ----

// The first listed Exchange mailbox whose name equals the source mailbox,
// ignoring case.
std::optional<qsizetype> FindExchangeMailbox(const QString &sourceMailbox, const QStringList &names);

// The last Office 365 record that matches the source mailbox: a user (class
// "user" or "inetOrgPerson", ignoring case) with a name and a sign-in ID, whose
// name or the local part of whose sign-in ID (before its "@") equals the source
// mailbox, ignoring case.
std::optional<qsizetype> FindOffice365Mailbox(const QString &sourceMailbox, const QStringList &names,
                                              const QStringList &classes, const QStringList &signInIds);
