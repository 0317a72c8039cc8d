#pragma once

// The rules of the mapping dialog that need no window: the mapping CSV, the
// names of PST targets and the automatic matching of target mailboxes.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// ---- Mapping CSV ----
// One byte per character, lines ending in CR LF, no header, fields separated by
// ",": three per line for PST targets, six for mailbox targets. A field holding
// a comma or a double quote is written in double quotes, its quotes doubled, so
// a path with a comma survives export and import; files without quotes read as
// they always did.

// The file's bytes: every field trimmed. Nothing, with *badField set, when a
// field holds a character that one byte cannot carry (it would come back as
// another name) or a CR or LF (it would split its row on import).
std::optional<QByteArray> MappingCsvBytes(const QList<QStringList> &rows, QString *badField);

// The fields of one line as read (nothing trimmed); an empty line has none.
QStringList MappingCsvFields(const QString &line);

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
