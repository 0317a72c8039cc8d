// The record writers of CNotesSource: each reads its kind's values from the
// document and runs the item-writing steps (item_writer.h).

#include "export/date_range_filter.h"
#include "export/engine_client.h"
#include "export/item_record.h"
#include "export/item_writer.h"
#include "export/notes_source_record_values.h"
#include "export/record_contents.h"
#include "notes/item_readers.h"
#include "notes/main_frame_link.h"
#include "notes/name_cleanup.h"
#include "notes/notes_source.h"
#include "notes/notes_strings.h"
#include "shared/engine_messages.h"

#include <optional>

// The range lists are read when the test runs, so it uses whatever SaveEmail last copied from the
// main frame before the document's write.
bool CNotesSource::IsInDateRanges(const QString &date) const
{
    return IsDateInAnyRange(m_pRangeStartDates, m_pRangeEndDates, date);
}

// The three flags let only one contacts, calendar and tasks folder be saved per source file, and
// clearing m_savedFolders lets SaveFolderItems match every listed folder again for the new file.
void CNotesSource::StartSourceFile()
{
    m_bContactsSaved = 0;
    m_bCalendarSaved = 0;
    m_bTasksSaved = 0;
    m_savedFolders.clear();
    // Each file's lines may go into a session log of their own: a refused
    // program log is named there again.
    m_strProgramLogFailure.clear();
}

// Zeroes the six counters that SaveEmail and CountItemResult raise, so the next totals start from
// nothing.
void CNotesSource::ClearSaveCounts()
{
    m_nItemsSaved = 0;
    m_nItemsNotSaved = 0;
    m_nItemsFailed = 0;
    m_nItemsSavedWithLoss = 0;
    m_nItemsSkipped = 0;
    m_nItemsLeftAtEngineEnd = 0;
}

bool CNotesSource::EngineEnded() const
{
    // With no client this is false, so SaveEmail still tries each document and sendSaveItem
    // answers that no target is open.
    return m_pEngineClient && m_pEngineClient->HasEngineEnded();
}

void CNotesSource::WriteEngineEndLine()
{
    // Nothing is written when no document was held back after the engine's end; seven held back
    // give "The remaining 7 item(s) of the file are not saved: " and the engine's end text.
    if (m_nItemsLeftAtEngineEnd == 0 || !m_pEngineClient)
        return;
    WriteLossLog(QStringLiteral("The remaining %1 item(s) of the file are not saved: %2")
                     .arg(m_nItemsLeftAtEngineEnd)
                     .arg(m_pEngineClient->GetEngineEnd()));
}

ItemWriteContext CNotesSource::MakeItemWriteContext(const LNDocument &document)
{
    // The context's callbacks capture this and the document by reference, so the context must not
    // outlive the write call that received the document.
    ItemWriteContext context;
    context.workFolder = ItemWorkFolder();
    context.inDateRanges = [this](const QString &date) { return IsInDateRanges(date); };
    // The attachment list is cleared before each detach so only this document's attachments are
    // returned.
    context.detachAttachments = [this, &document](const QString &) {
        m_strAttachmentList.clear();
        DetachAttachments(document);
        return m_strAttachmentList;
    };
    context.sendSaveItem = [this](const QString &w, const QString &list, const QString &reserved) {
        if (!m_pEngineClient)
            return SaveItemAnswer{false, {QStringLiteral("no target is open")}};
        const int answer = m_pEngineClient->SendSaveItem(w, list, reserved);
        // Saved gives true with no reasons; SaveItemNotSaved gives false with the engine's
        // reasons; any other answer gives true together with the engine's reasons.
        if (answer == shared::SaveItemSaved)
            return SaveItemAnswer{true, {}};
        return SaveItemAnswer{answer != shared::SaveItemNotSaved, m_pEngineClient->GetEngineReasons()};
    };
    return context;
}

namespace {

ItemWriteResult NoWorkFolder()
{
    // Only the error is set; the status keeps ItemWriteResult's default.
    ItemWriteResult result;
    result.error = QStringLiteral("The work folder cannot be used.");
    return result;
}

// Writes the record made by makeContent, which reads the document only once the
// work folder is known to be usable and gives nothing for a record that is
// skipped, for the reason given.
template <typename MakeContent>
ItemWriteResult WriteRecord(const ItemWriteContext &context, const QString &skipReason, MakeContent makeContent)
{
    // The folder is checked first so that no document is read when there is nowhere to write its
    // files.
    if (context.workFolder.isEmpty())
        return NoWorkFolder();
    // Only the calendar and contact writers return nothing, so the empty skip reasons of the other
    // writers are never logged.
    const std::optional<RecordContent> content = makeContent();
    if (!content) {
        ItemWriteResult skipped;
        skipped.status = ItemWriteStatus::Skipped;
        skipped.error = skipReason;
        return skipped;
    }
    return WriteItem(*content, context);
}

} // namespace

ItemWriteResult CNotesSource::WriteMailRecord(LNDocument document)
{
    return WriteRecord(MakeItemWriteContext(document), QString(), [&]() -> std::optional<RecordContent> {
        // m_strCreatedDate is cleared by SaveEmail for each document, so a document without a
        // readable creation date passes an empty one.
        return MailRecordContent(ReadMailRecordValues(document, m_bMarkUnread, m_strCreatedDate));
    });
}

ItemWriteResult CNotesSource::WriteCalendarRecord(LNDocument document)
{
    return WriteRecord(MakeItemWriteContext(document), QStringLiteral("the calendar entry has no start date."),
                       [&]() -> std::optional<RecordContent> {
        const CalendarRecordValues values = ReadCalendarRecordValues(document, m_bMarkUnread);
        // An entry without a start date has no date to test or write, so it is skipped.
        if (values.start.isEmpty())
            return std::nullopt;
        return CalendarRecordContent(values);
    });
}

ItemWriteResult CNotesSource::WriteContactRecord(LNDocument document)
{
    ItemWriteContext context = MakeItemWriteContext(document);
    // The attachment that the "Photo" item names goes as the contact's picture.
    QString photo;
    // photo is captured by reference and filled inside makeContent, which WriteRecord runs before
    // WriteItem, so any detach made during WriteItem already knows the "Photo" attachment's name.
    context.detachAttachments = [this, &document, &photo](const QString &) {
        m_strAttachmentList.clear();
        DetachAttachments(document, photo);
        return m_strAttachmentList;
    };
    return WriteRecord(context, QStringLiteral("the contact has no date."), [&]() -> std::optional<RecordContent> {
        const ContactRecordValues values = ReadContactRecordValues(document, m_bMarkUnread);
        photo = values.fields.m_strPhoto;
        // A contact is dated by the day of the run; without that date it is not written.
        if (values.date.isEmpty())
            return std::nullopt;
        return ContactRecordContent(values);
    });
}

ItemWriteResult CNotesSource::WriteTaskRecord(LNDocument document)
{
    return WriteRecord(MakeItemWriteContext(document), QString(), [&]() -> std::optional<RecordContent> {
        return TaskRecordContent(ReadTaskRecordValues(document, m_bMarkUnread));
    });
}

ItemWriteResult CNotesSource::WriteJournalRecord(LNDocument document)
{
    return WriteRecord(MakeItemWriteContext(document), QString(), [&]() -> std::optional<RecordContent> {
        return JournalRecordContent(ReadJournalRecordValues(document, m_bMarkUnread));
    });
}

ItemWriteResult CNotesSource::WriteDistListRecord(LNDocument document)
{
    return WriteRecord(MakeItemWriteContext(document), QString(), [&]() -> std::optional<RecordContent> {
        // Each ";"-separated member entry is passed through NotesNameToAbbreviated before its
        // lines are written.
        return DistListRecordContent(ReadDistListRecordValues(document, m_bMarkUnread), NotesNameToAbbreviated);
    });
}
