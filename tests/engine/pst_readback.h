#pragma once

// Reading a PST file back with programs nobody here wrote: pffexport (every item
// with its text, its property values, recipients and attachments) and readpst
// (mail as mbox, appointments as iCalendar, contacts as vCards).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace enginetest {

// True when both readers are installed.
bool haveReaders();

// The property values of one item as pffexport dumps them (ItemValues.txt):
// ordinary properties by tag (id and type), named ones by the number or the name
// pffexport maps them to.
struct ItemValues {
    QMap<quint32, QByteArray> byTag;
    QMap<QString, QByteArray> named; // "0x8215", "Keywords"

    std::optional<QByteArray> value(quint32 tag) const;
    // A UTF-16 text (type 001F), or nothing.
    std::optional<QString> text(quint32 tag) const;
    std::optional<QByteArray> namedValue(const QString &name) const;
    // The texts of a multi-valued text (type 101F).
    QStringList namedTexts(const QString &name) const;
};

// One item of pffexport's export.
struct ExportedItem {
    QString folder;     // path below the top of the file, levels joined by "/"
    QString kind;       // "Message", "Appointment", "Contact", "Task", "Activity", "DistributionList", ...
    QString summary;    // the kind's text file (OutlookHeaders.txt, Appointment.txt, Contact.txt ...)
    QString recipients; // Recipients.txt
    QByteArray plainBody, htmlBody, rtfBody; // Message.txt, Message.html, Message.rtf
    QMultiMap<QString, QByteArray> attachments; // file name (without pffexport's "N_") and bytes, every file of a name
    ItemValues values;

    // The value of a "Name:\t\tvalue" line of the summary, or "".
    QString field(const QString &name) const;
    QString subject() const { return field(QStringLiteral("Subject")); }
};

// Every item of the file; the export is made in workFolder.
QList<ExportedItem> exportItems(const QString &pstPath, const QString &workFolder);

// The first of the items whose subject property (0x0037) is that text; null when
// none is.
const ExportedItem *itemWithSubject(const QList<ExportedItem> &items, const QString &subject);

// The "Name: value" fields of each recipient pffexport lists for the item, by name.
QList<QMap<QString, QString>> recipientFields(const ExportedItem &item);

// "Display name <address> type" of each recipient pffexport lists for the item.
QStringList recipientsOf(const ExportedItem &item);

// What readpst made of the file (-j 0 -r: one process; with more it forks and
// can drop items): the number of items of each folder it went through (done and
// skipped, by folder name) and the text of its output files by path below the
// output folder ("Top/Calendar/calendar").
struct ReadpstOutput {
    QMap<QString, int> itemsByFolder;
    QMap<QString, QByteArray> files;

    // The text of every output file whose path ends in the suffix.
    QByteArray filesEndingIn(const QString &suffix) const;
};
ReadpstOutput readpst(const QString &pstPath, const QString &workFolder);

} // namespace enginetest
