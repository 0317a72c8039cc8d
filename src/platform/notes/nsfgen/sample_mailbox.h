#pragma once

// Realistic sample Notes mailboxes for the demonstration site, the tests of the
// layers above and the benchmarks: mails of every body form, calendar entries,
// contacts, tasks, journal entries and groups, filed in the system folders, user
// folders three levels deep and views shown and hidden.

#include <QString>

namespace nsfgen {

struct MailboxOptions {
    QString owner = QStringLiteral("John Doe");          // common name of the mailbox owner
    QString ownerAddress = QStringLiteral("jdoe@acme.example");
    QString title;                                         // "" = "<owner>'s mail"
    int extraDocuments = 0;        // mails added after the sample set, for large databases
    qint64 attachmentBytes = 0;    // mean attachment bytes per extra mail with one (0 = none)
    int attachmentEvery = 2;       // every k-th extra mail has an attachment
    int bodyBytes = 0;             // body text of each extra mail (0 = two short lines)
    bool edgeCases = false;        // add the mails and the meeting whose texts and dates lie at the edges
    quint32 seed = 1;
    // Also mails that cannot be saved whole (each saved with a loss the log names).
    bool withLosses = false;
};

// Writes the mailbox; raises std::runtime_error when it cannot be written.
void writeMailbox(const QString &filePath, const MailboxOptions &options);

// Writes a whole site into folder: site.json, a local sample mailbox, one Domino
// server with two mail databases and the demonstration Exchange and Office 365
// directory (see docs/notes-site.md).
void writeSite(const QString &folder);

} // namespace nsfgen
