#pragma once

// The documents of a Notes database as the migration tests expect them in the
// target: read straight from the database through the Notes class library.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace enginetest {

struct SourceDocument {
    QString form;    // "Memo", "Appointment", "Person", "Task", "JournalEntry", "Group"
    QString subject; // "Subject", or for a group its "ListName"
    QMultiMap<QString, QByteArray> attachments; // every file of a name
};

// The documents of every folder and view of the database, by its name ("($Inbox)",
// "Projects\2019"), in entry order; category rows are no documents.
QMap<QString, QList<SourceDocument>> readSourceFolders(const QString &path, const QString &server = QString());

} // namespace enginetest
