#pragma once

// The attachments of a new item from the work folder. A list (the attachment list
// "Attchment.txt" or an image list) is UTF-16LE text without byte-order mark,
// one entry per line ended by CR LF:
//
//   <stored file name> TAB <name shown to the user>
//
// (docs/work-files.md); a line without a TAB names a file shown under its own
// name. The stored name must be a plain file name of the work folder: any other
// is refused and logged. Every listed file is attached by value, unless the item
// holds it already (SaveMissingAttachments), and deleted.

#include "platform/outlook/dispatch.h"

#include <QList>
#include <QString>
#include <QStringList>

class CLogManager;

// Adds the files of the list as attachments at the rendering positions base + 1,
// base + 2, ... (one for each file that exists) and deletes them. A file that
// cannot be added is logged with its name.
void SaveAttachment(const outlook::DispatchRef &attachments, int base, const QString &listPath, const QString &folder,
                    CLogManager *log);

// The same for an image list, whose entries are first cleaned: "_csv" and then
// "csv_" become "csv", and blanks at the ends are dropped.
void SaveImageAttachment(const outlook::DispatchRef &attachments, int base, const QString &listPath,
                         const QString &folder, CLogManager *log);

// The attachment list after the import of a MIME message, which brought the
// attachments of its own parts: a listed file whose shown name and bytes are
// those of an attachment of the item is that attachment and is only deleted
// (each attachment of the item stands for one entry at most); every other
// listed file is added, without a rendering position as the import's own, and
// deleted. Names are the same when they differ only in letter case or Unicode
// normalisation. An attachment whose name GMime cut at an encoded NUL, which the
// shown name begins with, is the file of the same bytes too (when no attachment
// of the whole name is), and takes the shown name.
void SaveMissingAttachments(const outlook::DispatchRef &item, const QString &listPath, const QString &folder,
                            CLogManager *log);

// The stored file names of the list's entries, in order; none when there is no list.
QStringList ListedFileNames(const QString &listPath);

// Removes the item's first attachment when the item's import made it (imported
// is the number of attachments the item had right after its import, 0 without
// one) and its name marks it as a stray body part: it begins with "ATT0", or with
// "untitled attachment" in any case. An attachment of a list is never removed,
// whatever its name.
void ReplaceEmlAttachments(const outlook::DispatchRef &item, int imported);

// The number of the item's attachments; 0 when it cannot be read.
int AttachmentCount(const outlook::DispatchRef &item);

// The file names of the attachments and their positions (from 1), in order.
void CollectAttachmentNames(const outlook::DispatchRef &attachments, QStringList &names, QList<int> &positions);
