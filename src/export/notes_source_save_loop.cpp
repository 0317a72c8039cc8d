// CNotesSource::SaveFolderItems and SaveEmail: the documents of one Notes folder,
// converted, classified, written and sent one at a time.

#include "export/folder_tool.h"
#include "export/item_writer.h"
#include "notes/item_classification.h"
#include "notes/main_frame_link.h"
#include "notes/notes_source.h"
#include "notes/notes_strings.h"
#include "notes/wizard_controls.h"

#include <QFile>

namespace {

// Files of one item, deleted after every document. The header and the MIME body
// go too, so neither is taken for the next item's.
const char16_t *const kItemFiles[] = {u"11comtextjj.txt", u"Attchment.txt", u"ch111.rtf", u"ch333.html",
                                      u"ch2111.rtf", u"ch1110.rtf", u"ch1111.rtf", u"TextFile1.txt",
                                      u"ch111.html", u"ssaa.txt", u"EmlFile.Eml", u"aasesedd.eml"};

} // namespace

int CNotesSource::SaveFolderItems(const QString &folderPath)
{
    if (folderPath.isEmpty())
        return 0;
    const QString key = folderPath;
    const QString viewName = folderPath.endsWith(u'\\') ? folderPath.chopped(1) : folderPath;
    try {
        if (!m_database.ViewFolderExists(ToLNString(viewName)))
            return 1;
        const LNINT count = m_viewFolders.GetCount();
        for (LNINT i = 0; i < count; ++i) {
            LNViewFolder entry = m_viewFolders[i];
            try {
                m_nLastStatus = entry.Open();
            } catch (const LNStatusError &) {
                continue;
            }
            if (m_nLastStatus != 0)
                continue;
            if (ToCString(entry.GetName()) != viewName) {
                entry.Close();
                continue;
            }
            // A folder kind already saved from this source file is not saved twice.
            const auto skipFor = [&](const QStringList *list, int &saved) {
                if (!list || !list->contains(key))
                    return false;
                if (saved)
                    return true;
                if (entry.GetEntryCount() > 0)
                    saved = 1;
                return false;
            };
            bool skip = skipFor(m_pContactFolders, m_bContactsSaved);
            skip = skip || skipFor(m_pCalendarFolders, m_bCalendarSaved);
            skip = skip || skipFor(m_pTaskFolders, m_bTasksSaved);
            if (skip) {
                entry.Close();
                continue;
            }
            m_viewFolder = entry;
            SaveEmail();
            m_nLastStatus = m_viewFolder.Close();
            ThrowIfNotesError(m_nLastStatus);
            break;
        }
        return 1;
    } catch (const LNStatusError &) {
        SetErrorText(QStringLiteral("Error while parsing folders"));
        return 0;
    }
}

void CNotesSource::SaveEmail()
{
    if (StopRequested())
        return;
    if (m_pStepProgress)
        m_pStepProgress->SetPos(0);
    const QString w = GetWorkFolder();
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
        LNDocument document;
        try {
            const LNVFEntry entry = m_viewFolder[i];
            if (entry.GetDocument(&document) != 0)
                continue;
            m_noteId = entry.GetNoteID();
        } catch (const LNStatusError &) {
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
        if (status != 0)
            continue;
        if (w.isEmpty() || !CFolderTool().CreateFolderPath(w)) {
            if (m_pStepProgress)
                m_pStepProgress->SetPos(100);
            continue;
        }
        const QString failurePrefix = QStringLiteral("Saving item %1 of folder \"%2\": ")
                                          .arg(i + 1)
                                          .arg(ToCString(m_viewFolder.GetName()));
        try {
            int flags = 0;
            QString reserved, text, html;
            ConvertBody(m_noteId, document, &flags, &reserved, &text, &html, 0);
            if (m_pMainFrame) {
                m_pRangeStartDates = m_pMainFrame->GetRangeStartDates();
                m_pRangeEndDates = m_pMainFrame->GetRangeEndDates();
            }
            if (const std::optional<ItemWriteResult> result = WriteRecordOfKind(document))
                CountItemResult(*result, failurePrefix);
        } catch (const std::exception &error) {
            // One document that cannot be written does not end the folder.
            ++m_nItemsFailed;
            WriteLog(failurePrefix + QString::fromLocal8Bit(error.what()));
        }
        try {
            document.Close();
        } catch (const LNStatusError &) {
        }
        for (const char16_t *name : kItemFiles)
            QFile::remove(w + QString::fromUtf16(name));
        if (m_pStepProgress)
            m_pStepProgress->SetPos(100);
    }
}

std::optional<ItemWriteResult> CNotesSource::WriteRecordOfKind(LNDocument document)
{
    const auto allowed = [this](int (INotesMainFrame::*isSave)() const) {
        return m_pMainFrame && (m_pMainFrame->*isSave)() != 0;
    };
    switch (ClassifyItem(document)) {
    case shared::ItemMail:
        if (allowed(&INotesMainFrame::IsSaveMails))
            return WriteMailRecord(document);
        break;
    case shared::ItemCalendar:
        if (allowed(&INotesMainFrame::IsSaveCalendars))
            return WriteCalendarRecord(document);
        break;
    case shared::ItemContact:
        if (allowed(&INotesMainFrame::IsSaveContacts))
            return WriteContactRecord(document);
        break;
    case shared::ItemTask:
        if (allowed(&INotesMainFrame::IsSaveTasks))
            return WriteTaskRecord(document);
        break;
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
        break;
    case ItemWriteStatus::Skipped:
        break;
    case ItemWriteStatus::NotSaved:
        ++m_nItemsNotSaved;
        WriteLog(failurePrefix + result.error);
        break;
    case ItemWriteStatus::Failed:
        ++m_nItemsFailed;
        WriteLog(failurePrefix + result.error);
        break;
    }
}
