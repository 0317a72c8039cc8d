#include "export/item_writer.h"

#include "export/attachment_detach.h"
#include "export/item_record.h"
#include "platform/text/utf16_work_file.h"
#include "shared/work_files.h"

#include <QFile>
#include <QScopeGuard>

ItemWriteResult WriteItem(const RecordContent &content, const ItemWriteContext &context)
{
    const QString w = context.workFolder;
    ItemWriteResult result;
    if (!content.filterDate.isEmpty() && context.inDateRanges && !context.inDateRanges(content.filterDate)) {
        result.status = ItemWriteStatus::Skipped;
        result.error = QStringLiteral("its date %1 lies outside the date ranges of the job.").arg(content.filterDate);
        return result;
    }

    // The files of the item go again once the engine has had them, or once the
    // item fails: the detached attachments, the attachment list, the record and
    // the header, which for a record with item lines the engine writes itself
    // when it finds none. So no file of this item is taken for the next one.
    const QString recordPath = w + shared::kItemRecordFile.toString();
    const QString listPath = w + shared::kAttachmentListFile.toString();
    QString list;
    bool recordWritten = false;
    const auto removeItemFiles = qScopeGuard([&] {
        DeleteDetachedFiles(list, w);
        if (!list.isEmpty())
            QFile::remove(listPath);
        if (recordWritten)
            QFile::remove(recordPath);
        if (!content.itemLines.isEmpty())
            QFile::remove(w + shared::kHeaderFile.toString());
    });

    list = context.detachAttachments ? context.detachAttachments(w) : QString();
    // The files are work files: a FIFO, a device or a link under their names is
    // refused at once, and the reason names the file.
    ferry::WorkFileError error;
    if (!list.isEmpty() && !ferry::writeUtf16WorkFile(listPath, list, ferry::WorkFileMode::Replace, &error)) {
        result.error = QStringLiteral("The attachment list could not be written: %1").arg(error.reason);
        return result;
    }
    recordWritten = true;
    if (!ferry::writeUtf16WorkFile(recordPath, ItemRecordText(content.fixedLines, content.itemLines),
                                   ferry::WorkFileMode::Replace, &error)) {
        result.error = QStringLiteral("The item record could not be written: %1").arg(error.reason);
        return result;
    }
    if (content.writesHeader && !content.itemLines.isEmpty()) {
        // The engine makes a header of its own when it finds none, so a header
        // that cannot be written does not stop the item.
        WriteHeaderFile(w + shared::kHeaderFile.toString(), content.headerDate, content.headerFrom, content.headerTo);
    }

    const SaveItemAnswer answer = context.sendSaveItem ? context.sendSaveItem(w, listPath, QString()) : SaveItemAnswer();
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
