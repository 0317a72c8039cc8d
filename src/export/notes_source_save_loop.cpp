// CNotesSource::SaveFolderItems and SaveEmail: the documents of one Notes folder,
// converted, classified, written and sent one at a time.

#include "export/item_writer.h"
#include "notes/item_classification.h"
#include "notes/item_read_losses.h"
#include "notes/main_frame_link.h"
#include "notes/notes_source.h"
#include "notes/notes_strings.h"
#include "notes/wizard_controls.h"
#include "platform/folders/user_folders.h"
#include "platform/text/utf8_text.h"


namespace {

// "Saving item 3 of folder "($Inbox)" (note id 0x1C): ", item i counted from 0.
QString ItemLogPrefix(LNINT i, const QString &folderName, NOTEID noteId)
{
    return QStringLiteral("Saving item %1 of folder \"%2\" (note id 0x%3): ")
        .arg(i + 1)
        .arg(folderName, QString::number(noteId, 16).toUpper());
}

} // namespace

int CNotesSource::SaveFolderItems(const QString &folderPath, const QString &refusal)
{
    if (folderPath.isEmpty())
        return 0;
    const QString viewName = folderPath.endsWith(u'\\') ? folderPath.chopped(1) : folderPath;
    // The folders are found by their names as the listing showed them, without
    // opening any; of two folders with one name, each call takes the next one not
    // saved yet, as the listing named each of them once.
    const LNINT count = m_viewFolders.GetCount();
    for (LNINT i = 0; i < count; ++i) {
        if (m_savedFolders.contains(i) || ToCString(m_viewFolders[i].GetName()) != viewName)
            continue;
        m_savedFolders.insert(i);
        return SaveFolderAt(i, folderPath, refusal);
    }
    return 1;
}

int CNotesSource::SaveFolderAt(LNINT index, const QString &listKey, const QString &refusal)
{
    LNViewFolder entry = m_viewFolders[index];
    TextFaults faults;
    const QString name = ToCString(entry.GetName(), &faults);
    // The folder goes by the letters of its name before the cut one, as listed.
    if (faults.cut)
        WriteLossLog(QStringLiteral("Saving folder \"%1\": its name is damaged: it is saved as far as it is stored.").arg(name));
    if (faults.mixed)
        WriteLossLog(QStringLiteral("Saving folder \"%1\": its name is not UTF-8: %2.")
                         .arg(name, ferry::readingWords(ferry::TextReading::Mixed)));
    try {
        try {
            m_nLastStatus = entry.Open();
        } catch (const LNStatusError &error) {
            m_nLastStatus = error.GetStatus();
        }
        if (m_nLastStatus != 0) {
            WriteLossLog(QStringLiteral("Saving folder \"%1\": the folder cannot be read, none of its items is saved: %2")
                             .arg(name, NotesErrorText(m_nLastStatus)));
            SetErrorText(QStringLiteral("Error while parsing folders"));
            return 0;
        }
        // A folder kind already saved from this source file is not saved twice;
        // a refused folder saves nothing, so a later folder of its kind still may.
        const auto skipFor = [&](const QStringList *list, int &saved) {
            if (!list || !list->contains(listKey))
                return false;
            if (saved)
                return true;
            if (entry.GetEntryCount() > 0 && refusal.isEmpty() && !EngineEnded())
                saved = 1;
            return false;
        };
        bool skip = skipFor(m_pContactFolders, m_bContactsSaved);
        skip = skip || skipFor(m_pCalendarFolders, m_bCalendarSaved);
        skip = skip || skipFor(m_pTaskFolders, m_bTasksSaved);
        if (skip) {
            WriteLossLog(QStringLiteral("Saving folder \"%1\": skipped, a folder of its kind was saved from this file "
                                        "already (%2 items)")
                             .arg(name)
                             .arg(entry.GetEntryCount()));
            entry.Close();
            return 1;
        }
        if (!refusal.isEmpty())
            WriteLossLog(QStringLiteral("Saving folder \"%1\": none of its items is saved: %2").arg(name, refusal));
        m_viewFolder = entry;
        SaveEmail(refusal);
        m_nLastStatus = m_viewFolder.Close();
        ThrowIfNotesError(m_nLastStatus);
        return 1;
    } catch (const LNStatusError &) {
        SetErrorText(QStringLiteral("Error while parsing folders"));
        return 0;
    }
}

void CNotesSource::SaveEmail(const QString &refusal)
{
    if (StopRequested())
        return;
    if (m_pStepProgress)
        m_pStepProgress->SetPos(0);
    // The work folder is resolved and checked once for the folder's documents.
    const ferry::FolderResult work = ferry::workFolder();
    m_workFiles.setFolder(work.path);
    const QString w = work.path;
    const QString folderName = ToCString(m_viewFolder.GetName());
    const LNINT n = m_viewFolder.GetEntryCount();
    for (LNINT i = 0; i < n; ++i) {
        if (StopRequested())
            break;
        if (m_pItemProgress) {
            m_pItemProgress->SetText(QStringLiteral("Saving Item %1 of %2 ...").arg(i + 1).arg(n));
            m_pItemProgress->SetPos(int((i + 1) * 100 / n));
        }
        if (m_pStepProgress)
            m_pStepProgress->SetPos(0);
        // A document that cannot be had, opened or written is counted as failed and
        // logged with its folder, note id and reason; a row without a document (a
        // category row) is no item and stays silent.
        NOTEID noteId = 0;
        const auto fail = [&](const QString &reason) {
            ++m_nItemsFailed;
            WriteLossLog(ItemLogPrefix(i, folderName, noteId) + reason);
        };
        // A document is closed when its step ends, whatever became of it.
        const auto finishDocument = [this](LNDocument &document) {
            try {
                document.Close();
            } catch (const LNStatusError &) {
            }
            if (m_pStepProgress)
                m_pStepProgress->SetPos(100);
        };
        LNDocument document;
        try {
            const LNVFEntry entry = m_viewFolder[i];
            if (entry.IsCategory())
                continue;
            noteId = entry.GetNoteID();
            m_noteId = noteId;
            ThrowIfNotesError(entry.GetDocument(&document));
        } catch (const LNStatusError &error) {
            fail(QStringLiteral("the document cannot be read: ") + NotesErrorText(error.GetStatus()));
            continue;
        }
        m_document = document;
        // A document whose creation date cannot be read has none: the previous
        // document's must not stand in for it.
        m_strCreatedDate.clear();
        try {
            LNDatetime created;
            LNString createdText;
            if (document.GetCreated(&created) == 0 && created.GetText(&createdText) == 0)
                m_strCreatedDate = ToCString(createdText);
        } catch (const LNStatusError &) {
        }
        LNSTATUS status = 0;
        try {
            status = document.Open();
        } catch (const LNStatusError &) {
            try {
                status = document.Open(LNNOTEOPENFLAGS(0x201));
            } catch (const LNStatusError &error) {
                status = error.GetStatus();
            }
        }
        if (status != 0) {
            fail(QStringLiteral("the document cannot be opened: ") + NotesErrorText(status));
            continue;
        }
        // After the engine's end nothing goes to it: the rest of the file is
        // counted here and logged in one line once the file ends.
        const bool engineEnded = refusal.isEmpty() && EngineEnded();
        if (!refusal.isEmpty() || engineEnded) {
            // Every document the job would have saved is not saved, with the
            // reason; one whose kind cannot be read counts as such a document.
            bool saved = true;
            try {
                saved = SavesKind(ClassifyItem(document));
            } catch (const std::exception &) {
            }
            if (saved) {
                ++m_nItemsNotSaved;
                if (engineEnded)
                    ++m_nItemsLeftAtEngineEnd;
                else
                    WriteLossLog(ItemLogPrefix(i, folderName, noteId) + refusal);
            }
            finishDocument(document);
            continue;
        }
        if (w.isEmpty()) {
            const QString why = work.error;
            fail(why.isEmpty() ? QStringLiteral("the work folder cannot be used.")
                               : QStringLiteral("the work folder cannot be used: ") + why);
            finishDocument(document);
            continue;
        }
        const QString failurePrefix = ItemLogPrefix(i, folderName, noteId);
        m_itemLosses.clear();
        try {
            ItemReadLosses readLosses;
            int flags = 0;
            QString reserved, text, html;
            const int damagedBefore = DamagedRichTextCount();
            if (!ConvertBody(m_noteId, document, &flags, &reserved, &text, &html, 0))
                m_itemLosses.append(m_strBodyFileError.isEmpty()
                                        ? QStringLiteral("The body could not be converted.")
                                        : QStringLiteral("The body could not be converted: ") + m_strBodyFileError);
            if (DamagedRichTextCount() != damagedBefore)
                m_itemLosses.append(QStringLiteral("The rich-text body is damaged: it is saved as far as it could be read."));
            if (m_pMainFrame) {
                m_pRangeStartDates = m_pMainFrame->GetRangeStartDates();
                m_pRangeEndDates = m_pMainFrame->GetRangeEndDates();
            }
            if (const std::optional<ItemWriteResult> result = WriteRecordOfKind(document)) {
                m_itemLosses << readLosses.Reasons();
                CountItemResult(*result, failurePrefix);
            }
        } catch (const std::exception &error) {
            // One document that cannot be written does not end the folder.
            ++m_nItemsFailed;
            WriteLossLog(failurePrefix + QString::fromLocal8Bit(error.what()));
        }
        RemoveItemWorkFiles();
        finishDocument(document);
    }
}

bool CNotesSource::SavesKind(int kind) const
{
    const auto allowed = [this](int (INotesMainFrame::*isSave)() const) {
        return m_pMainFrame && (m_pMainFrame->*isSave)() != 0;
    };
    switch (kind) {
    case shared::ItemMail:
        return allowed(&INotesMainFrame::IsSaveMails);
    case shared::ItemCalendar:
        return allowed(&INotesMainFrame::IsSaveCalendars);
    case shared::ItemContact:
        return allowed(&INotesMainFrame::IsSaveContacts);
    case shared::ItemTask:
        return allowed(&INotesMainFrame::IsSaveTasks);
    case shared::ItemJournal:
    case shared::ItemDistList:
        return true;
    }
    return false;
}

std::optional<ItemWriteResult> CNotesSource::WriteRecordOfKind(LNDocument document)
{
    const int kind = ClassifyItem(document);
    if (!SavesKind(kind))
        return std::nullopt;
    switch (kind) {
    case shared::ItemMail:
        return WriteMailRecord(document);
    case shared::ItemCalendar:
        return WriteCalendarRecord(document);
    case shared::ItemContact:
        return WriteContactRecord(document);
    case shared::ItemTask:
        return WriteTaskRecord(document);
    case shared::ItemJournal:
        return WriteJournalRecord(document);
    case shared::ItemDistList:
        return WriteDistListRecord(document);
    }
    return std::nullopt;
}

void CNotesSource::CountItemResult(const ItemWriteResult &result, const QString &failurePrefix)
{
    switch (result.status) {
    case ItemWriteStatus::Saved:
        ++m_nItemsSaved;
        // What the document lost on its way to the engine, then what the engine left out.
        m_itemLosses << result.losses;
        if (!m_itemLosses.isEmpty()) {
            ++m_nItemsSavedWithLoss;
            for (const QString &loss : std::as_const(m_itemLosses))
                WriteLossLog(failurePrefix + QStringLiteral("saved with a loss: ") + loss);
        }
        break;
    case ItemWriteStatus::Skipped:
        ++m_nItemsSkipped;
        WriteLossLog(failurePrefix + QStringLiteral("skipped: ") + result.error);
        break;
    case ItemWriteStatus::NotSaved:
        ++m_nItemsNotSaved;
        WriteLossLog(failurePrefix + result.error);
        break;
    case ItemWriteStatus::Failed:
        ++m_nItemsFailed;
        WriteLossLog(failurePrefix + result.error);
        break;
    }
}
