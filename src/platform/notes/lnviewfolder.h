#pragma once

// Folders and views of a database with their ordered entries. A row without a
// document (a category row) has a note id with NOTEID_CATEGORY set and no document.
// A document row whose stored note id is no valid note id (not an integer, or out
// of the range of note ids) has the note id 0 and refuses its document.

#include "platform/notes/lnnote.h"

class LNDocument;

class LNVFEntry {
public:
    LNVFEntry() = default;
    NOTEID GetNoteID() const { return m_noteId; }
    LNBOOL IsCategory() const { return (m_noteId & NOTEID_CATEGORY) ? 1 : 0; }
    // The entry's document (not opened); LNERR_ENTRY_NOT_DOCUMENT for a category row,
    // LNERR_ENTRY_DAMAGED for a row whose note id is not valid.
    LNSTATUS GetDocument(LNDocument *document) const;

private:
    friend class LNViewFolder;
    std::shared_ptr<notesrt::NoteImpl> m_view;
    NOTEID m_noteId = 0;
    bool m_damaged = false;
};

class LNViewFolder : public LNNote {
public:
    LNViewFolder() = default;
    // Reads the entries.
    LNSTATUS Open(LNNOTEOPENFLAGS flags = LNNOTEOPENFLAGS_DEFAULT);
    LNBOOL IsFolder() const;
    // Name as stored, "\" between levels. Known without opening.
    LNString GetName() const;
    // Number of entries (rows with and without documents); the folder must be open.
    LNINT GetEntryCount() const;
    // Entry `index` (0-based) in the stored order; the folder must be open.
    LNVFEntry operator[](LNINT index) const;

private:
    friend class LNDatabase;
};

class LNViewFolderArray {
public:
    LNINT GetCount() const { return LNINT(m_items.size()); }
    LNViewFolder operator[](LNINT index) const;

private:
    friend class LNDatabase;
    QList<LNViewFolder> m_items;
};
