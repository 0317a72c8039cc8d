/*
 * Fills the item list with one row per entry of the open view folder. For each entry it fetches
 * and opens the document, then reads the sender, subject, date, size and attachments, with the
 * first column and the date chosen by the document's kind. Entries whose document cannot be
 * fetched or opened are skipped. Each row carries its note ID as data. A stop request ends the
 * loop between entries.
 */
#include "notes/notes_source.h"

#include "notes/closed_on_exit.h"
#include "notes/item_classification.h"
#include "notes/item_readers.h"
#include "notes/name_cleanup.h"
#include "notes/notes_strings.h"
#include "notes/wizard_controls.h"

namespace {

// Opens the document; a document that cannot be opened as it is stored is tried
// once more with its MIME content raw. False when neither works.
bool OpenForListing(LNDocument &document)
{
    // Only a thrown status leads to the raw MIME attempt; a non-error-free status that is returned
    // gives false at once.
    try {
        return document.Open(0) == LNNOERROR;
    } catch (const LNStatusError &) {
    }
    try {
        return document.Open(LNNOTEOPENFLAGS_RAW_MIME) == LNNOERROR;
    } catch (const LNStatusError &) {
        return false;
    }
}

// Errors throw out of this helper, so the caller's loop does not catch them.
QString CreationDateText(const LNDocument &document)
{
    LNDatetime created;
    ThrowIfNotesError(document.GetCreated(&created));
    LNString text;
    ThrowIfNotesError(created.GetText(&text));
    return ToCString(text);
}


} // namespace

void CNotesSource::FillItemList(IItemList &itemList)
{
    if (StopRequested())
        return;
    // With count 96, the bar reads 1 after the first entry (1*100/100) and 96 after the last. The
    // extra 4 keeps it short of 100 while listing.
    const LNINT count = m_viewFolder.GetEntryCount();
    for (LNINT i = 0; i < count && !StopRequested(); ++i) {
        if (m_pWaitDlg && m_pWaitDlg->HasWindow())
            if (IProgressBar *bar = m_pWaitDlg->GetProgressCtrl())
                bar->SetPos(int(quint32(i + 1) * 100u / quint32(count + 4)));

        const LNVFEntry entry = m_viewFolder[i];
        LNDocument document;
        try {
            ThrowIfNotesError(entry.GetDocument(&document));
        } catch (const LNStatusError &) {
            continue; // a row without a document
        }
        const NOTEID noteId = entry.GetNoteID();
        // Read before the document is opened. It is the date shown when no sent date exists.
        const QString created = CreationDateText(document);
        if (!OpenForListing(document))
            continue;
        // The document is closed on every way out of this iteration, including a continue.
        ClosedOnExit<LNDocument> opened(document);

        QString subject = ReadTextItem(QStringLiteral("Subject"), document);
        QString sender = NotesNameToCommonName(ReadTextItem(QStringLiteral("From"), document));
        const QString internetSender =
            NotesNameToCommonName(BlankControlChars(ReadTextItem(QStringLiteral("INetFrom"), document)));
        // A non-empty Internet sender replaces the Notes sender.
        if (!internetSender.isEmpty())
            sender = internetSender;
        const QString attachments = ListAttachments(document, nullptr, nullptr);
        QString date = ReadSentDateText(document);
        if (date.isEmpty())
            date = created;
        const QString size = QString::number(document.GetSize());

        const shared::ItemKind kind = ClassifyItem(document);
        // Each case adds the row first, because the SetLastRowText calls below write to whichever
        // row was added last.
        switch (kind) {
        case shared::ItemCalendar:
        case shared::ItemTask:
            itemList.AddRow(sender, kind);
            date = ReadDateListItem(QStringLiteral("STARTDATETIME"), document);
            break;
        case shared::ItemJournal:
            itemList.AddRow(sender, kind);
            date = ReadDateListItem(QStringLiteral("TimeCreated"), document);
            if (date.isEmpty())
                date = ReadDateListItem(QStringLiteral("DiaryDate"), document);
            break;
        // A contact shows its own summaries in the first column, the subject and the date, in
        // place of the mail fields.
        case shared::ItemContact: {
            const ContactFields contact = ReadContactFields(document, nullptr, nullptr);
            subject = contact.MakeContactSummary2();
            date = contact.MakeContactSummary3();
            itemList.AddRow(contact.MakeContactSummary(), kind);
            break;
        }
        case shared::ItemMail:
        case shared::ItemDistList:
            itemList.AddRow(sender, kind);
            break;
        }
        itemList.SetLastRowText(1, subject);
        itemList.SetLastRowText(2, date);
        itemList.SetLastRowText(3, size);
        itemList.SetLastRowData(noteId);
        // Column 4 is set only when the document has attachments.
        if (!attachments.isEmpty())
            itemList.SetLastRowText(4, attachments);
    }
}
