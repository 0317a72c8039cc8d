#include "export/item_writer.h"

#include "export/attachment_detach.h"
#include "export/item_record.h"
#include "platform/text/utf16_file.h"
#include "shared/work_files.h"

#include <QFile>

ItemWriteResult WriteItem(const RecordContent &content, const ItemWriteContext &context)
{
    const QString w = context.workFolder;
    const QString recordPath = w + shared::kItemRecordFile.toString();
    const QString listPath = w + shared::kAttachmentListFile.toString();
    QFile::remove(recordPath);
    QFile::remove(listPath);
    // A header left by an earlier item must not become this item's header.
    QFile::remove(w + shared::kHeaderFile.toString());

    ItemWriteResult result;
    if (!content.filterDate.isEmpty() && context.inDateRanges && !context.inDateRanges(content.filterDate)) {
        result.status = ItemWriteStatus::Skipped;
        result.error = QStringLiteral("its date %1 lies outside the date ranges of the job.").arg(content.filterDate);
        return result;
    }

    const QString list = context.detachAttachments ? context.detachAttachments(w) : QString();
    QString error;
    if (!list.isEmpty() && !ferry::writeUtf16File(listPath, list, ferry::WriteMode::Truncate, &error)) {
        DeleteDetachedFiles(list, w);
        result.error = QStringLiteral("The attachment list could not be written: %1").arg(error);
        return result;
    }
    if (!ferry::writeUtf16File(recordPath, ItemRecordText(content.fixedLines, content.itemLines),
                               ferry::WriteMode::Truncate, &error)) {
        DeleteDetachedFiles(list, w);
        result.error = QStringLiteral("The item record could not be written: %1").arg(error);
        return result;
    }
    if (content.writesHeader && !content.itemLines.isEmpty()) {
        // The engine makes a header of its own when it finds none, so a header
        // that cannot be written does not stop the item.
        WriteHeaderFile(w + shared::kHeaderFile.toString(), content.headerDate, content.headerFrom, content.headerTo);
    }

    const SaveItemAnswer answer = context.sendSaveItem ? context.sendSaveItem(w, listPath, QString()) : SaveItemAnswer();
    DeleteDetachedFiles(list, w);
    if (answer.saved) {
        result.status = ItemWriteStatus::Saved;
        result.losses = answer.reasons;
    } else {
        result.status = ItemWriteStatus::NotSaved;
        result.error = answer.reasons.isEmpty()
            ? QStringLiteral("The engine did not save the item.")
            : QStringLiteral("The engine did not save the item: ") + answer.reasons.join(QStringLiteral("; "));
    }
    return result;
}
