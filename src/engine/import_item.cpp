// CFenraOutlookHandler::ImportItem, command 1126: the item record of the work
// folder decides the kind, and the kind's saver adds the item to the current
// folder. Every file of the item is read from the engine's own work folder; the
// folder the command names is not used, and an attachment list elsewhere is
// refused.
#include "engine/error_text.h"
#include "engine/import_log.h"
#include "engine/item_record_reader.h"
#include "engine/outlook_handler.h"
#include "engine/work_folder_files.h"
#include "platform/outlook/dispids.h"

#include <QScopeGuard>

using outlook::DispatchRef;

namespace {

using Saver = int (CFenraOutlookHandler::*)(const DispatchRef &, const QString &, const ItemRecordFields &, QString &);

// One row per item kind: the type number from the item record, its saver, and the step markers
// written before the call, after a success and after a failure.
struct SaverOfType {
    int type;
    Saver saver;
    const char *before;
    const char *after;
    const char *failed; // nullptr: none
};

// Rows are searched in order and the first row with a matching type decides, so a second row with
// the same type would never be reached.
const SaverOfType kSavers[] = {
    {0, &CFenraOutlookHandler::SaveEmailItem, "SaveEmailItem_1", "SaveEmailItem_2", nullptr},
    {1, &CFenraOutlookHandler::SaveCalenderItem, "SaveCalenderItem", "SaveCalenderItem_1", "SaveCalenderItem_catch"},
    {2, &CFenraOutlookHandler::SaveTaskItem, "SaveTaskItem", "SaveTaskItem_1", "SaveTaskItem_catch"},
    {3, &CFenraOutlookHandler::SaveContactItem, "SaveContactItem_0", "SaveContactItem_1", "SaveContactItem_catch"},
    {6, &CFenraOutlookHandler::SaveDistListItem, "SaveDistListItem_0", "SaveDistListItem_1", "SaveDistListItem_catch"},
    {4, &CFenraOutlookHandler::SaveJournalItem, "SaveJournalItem_0", "SaveJournalItem_1", "SaveJournalItem_catch"},
    {5, &CFenraOutlookHandler::SaveNoteItem, "SaveNoteItem_0", "SaveNoteItem_1", "SaveJournalItem_catch"},
};

} // namespace

// The two unnamed folder arguments are ignored, and every file is read from WorkFolder. Returns
// true only when the kind's saver returned a nonzero value.
bool CFenraOutlookHandler::ImportItem(const DispatchRef &currentFolder, const QString &, const QString &,
                                      const QString &attachmentListPath, QString &errorText)
{
    const auto step = [this](const char *marker) { WriteStepMarker(m_objLogManager, QLatin1String(marker)); };
    step("ImportItem_1");
    if (!currentFolder) {
        errorText = QStringLiteral("no target folder is open");
        return false;
    }
    QString folderError;
    const QString folder = WorkFolder(&folderError);
    if (folder.isEmpty()) {
        errorText = QStringLiteral("the work folder cannot be used: ") + folderError;
        return false;
    }
    // An empty list path is kept as it is. A list path outside the work folder is logged as an
    // item loss and cleared, and the save then goes on without that list.
    if (attachmentListPath.isEmpty() || IsWorkFolderPath(folder, attachmentListPath)) {
        m_strAttachmentListPath = attachmentListPath;
    } else {
        m_objLogManager.WriteItemLoss(
            QStringLiteral("Refused : the attachment list \"%1\" is not a file of the work folder"), attachmentListPath);
        m_strAttachmentListPath.clear();
    }
    // The guard clears the list path on every return, so a later command never sees this item's
    // list.
    const auto clearListPath = qScopeGuard([this] { m_strAttachmentListPath.clear(); });

    DispatchRef items;
    // Guarded turns any raised failure into errorText instead of letting it leave the command.
    if (!Guarded([&] { items = currentFolder.getProperty(outlook::dispid::folder::Items).toDispatch(); }, &errorText))
        return false;
    if (!items) {
        errorText = QStringLiteral("the target folder gave no item collection");
        return false;
    }
    ItemRecordFields fields;
    QString readError;
    if (!ReadItemRecord(folder, fields, &readError)) {
        errorText = QStringLiteral("the item record cannot be read: ") + readError;
        return false;
    }
    for (const SaverOfType &entry : kSavers) {
        if (entry.type != fields.m_nItemType)
            continue;
        step(entry.before);
        // A saver returns 0 on failure and leaves its reason in errorText; any other value counts
        // as saved. For example, a contact record (type 3) writes SaveContactItem_0, then
        // SaveContactItem_1 when SaveContactItem returns 1.
        if ((this->*entry.saver)(items, folder, fields, errorText) != 0) {
            step(entry.after);
            return true;
        }
        // The email row has no failure marker, so a failed email save writes only its before
        // marker.
        if (entry.failed)
            step(entry.failed);
        return false;
    }
    // Reached when m_nItemType matches no row, for example 7 or -1.
    errorText = QStringLiteral("the item record names no item kind on its first line");
    return false;
}
