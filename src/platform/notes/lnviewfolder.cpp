/*
 * Gives access to the entries of a view or folder that are held by a shared note implementation.
 * Open reads the note. GetEntryCount and operator[] then read its stored entries under the note's
 * mutex, and both refuse while openCount is zero. Each entry keeps a pointer to that note and a
 * note id, so GetDocument can later load the document through the note's database and connection.
 * Failures are reported through finish, and the call returns 0, an empty string or a default
 * entry.
 */
#include "platform/notes/lnviewfolder.h"

#include "platform/notes/impl.h"
#include "platform/notes/internal.h"

using namespace notesrt;

LNSTATUS LNVFEntry::GetDocument(LNDocument *document) const
{
    if (!document)
        return finish(LNERR_INVALID_ARGUMENT);
    if (!m_view)
        return finish(LNERR_NULL_OBJECT);
    // The fault check runs before the entry's own state is examined, so an injected failure is
    // reported instead of the damaged or category result.
    if (const LNSTATUS f = m_view->db->fault("LNVFEntry::GetDocument", m_noteId))
        return finish(f);
    if (m_damaged)
        return finish(LNERR_ENTRY_DAMAGED);
    if (m_noteId & NOTEID_CATEGORY)
        return finish(LNERR_ENTRY_NOT_DOCUMENT);
    if (const LNSTATUS status = loadDocument(m_view->db, m_view->connection, m_noteId, &document->m_note))
        return finish(status);
    return LNNOERROR;
}

LNSTATUS LNViewFolder::Open(LNNOTEOPENFLAGS flags)
{
    return openNote(flags, "LNViewFolder::Open");
}

LNBOOL LNViewFolder::IsFolder() const
{
    return m_note && m_note->isFolder ? 1 : 0;
}

LNString LNViewFolder::GetName() const
{
    if (!m_note) {
        finish(LNERR_NULL_OBJECT);
        return {};
    }
    return LNString(m_note->viewFolderName);
}

LNINT LNViewFolder::GetEntryCount() const
{
    if (!m_note) {
        finish(LNERR_NULL_OBJECT);
        return 0;
    }
    std::lock_guard lock(m_note->mutex);
    if (m_note->openCount == 0) {
        finish(LNERR_NOTE_NOT_OPEN);
        return 0;
    }
    return LNINT(m_note->entries.size());
}

LNVFEntry LNViewFolder::operator[](LNINT index) const
{
    LNVFEntry entry;
    if (!m_note) {
        finish(LNERR_NULL_OBJECT);
        return entry;
    }
    std::lock_guard lock(m_note->mutex);
    if (m_note->openCount == 0) {
        finish(LNERR_NOTE_NOT_OPEN);
        return entry;
    }
    if (index < 0 || index >= m_note->entries.size()) {
        finish(LNERR_INDEX_OUT_OF_RANGE);
        return entry;
    }
    const StoredEntry &stored = m_note->entries.at(index);
    entry.m_view = m_note;
    // A category row's id is its row index with NOTEID_CATEGORY set, so row 3 gives
    // NOTEID_CATEGORY | 3. A document row with an invalid stored id keeps note id 0 and is marked
    // damaged.
    if (!stored.document)
        entry.m_noteId = NOTEID_CATEGORY | NOTEID(index);
    else if (isDocumentNoteId(stored.noteId))
        entry.m_noteId = NOTEID(stored.noteId);
    else
        entry.m_damaged = true;
    return entry;
}

LNViewFolder LNViewFolderArray::operator[](LNINT index) const
{
    return elementAt<LNViewFolder>(m_items, index);
}
