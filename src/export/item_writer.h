#pragma once

// The steps every record writer runs for one document once it has its record
// content: the date filter, the attachments, the attachment list, the item
// record, the header file, the save-item command and the removal of the files
// the item put into the work folder.

#include "export/record_contents.h"

#include <QString>
#include <QStringList>

#include <functional>

enum class ItemWriteStatus {
    Saved,     // the engine saved the item
    Skipped,   // outside the date ranges (or no start, for a calendar entry): nothing sent
    NotSaved,  // sent, but the engine did not save it
    Failed,    // a file could not be written: nothing sent
};

struct ItemWriteResult {
    ItemWriteStatus status = ItemWriteStatus::Failed;
    QString error;       // for Failed and NotSaved: what went wrong; for Skipped: why
    QStringList losses;  // for Saved: what the engine left out of the item, one reason each
};

// The engine's answer to the save-item command.
struct SaveItemAnswer {
    bool saved = false;
    // Saved: what the item lost on its way into the target (none: saved whole);
    // not saved: why.
    QStringList reasons;
};

struct ItemWriteContext {
    QString workFolder;  // ends in "/"
    // True when the date lies in one of the job's ranges (or the job has none).
    std::function<bool(const QString &date)> inDateRanges;
    // Detaches the document's attachments into the work folder; the list text.
    std::function<QString(const QString &workFolder)> detachAttachments;
    // The save-item command: work folder, attachment list path, reserved path.
    std::function<SaveItemAnswer(const QString &, const QString &, const QString &)> sendSaveItem;
};

ItemWriteResult WriteItem(const RecordContent &content, const ItemWriteContext &context);
