#pragma once

// Notes of a database: documents (and, through LNViewFolder, folders and views),
// their items and attachments. Objects are handles: copies refer to the same note,
// so opening one copy opens them all; each Open is matched by one Close.

#include "platform/notes/lnitem.h"

#include <memory>

namespace notesrt {
struct NoteImpl;
struct AttachmentImpl;
}

class LNAttachment {
public:
    LNAttachment() = default;
    LNBOOL IsNull() const { return m_data ? 0 : 1; }
    // The file name as stored in the note, byte for byte.
    LNString GetAttachmentName() const;
    // Size in bytes (2^31 - 1 for larger files).
    LNINT GetFileSize() const;
    // Writes the attachment's bytes to the file at path (replacing it), read from the
    // database piece by piece. A failure leaves no partial file.
    LNSTATUS Detach(const LNString &path) const;

private:
    friend class LNNote;
    std::shared_ptr<notesrt::AttachmentImpl> m_data;
};

class LNAttachmentArray {
public:
    LNINT GetCount() const { return LNINT(m_items.size()); }
    LNAttachment operator[](LNINT index) const;

private:
    friend class LNNote;
    QList<LNAttachment> m_items;
};

class LNNote {
public:
    LNNote() = default;
    virtual ~LNNote() = default;

    LNBOOL IsNull() const { return m_note ? 0 : 1; }
    LNBOOL IsOpen() const;
    NOTEID GetNoteID() const;
    // Known without opening the note.
    LNSTATUS GetCreated(LNDatetime *created) const;
    LNSTATUS GetLastModified(LNDatetime *modified) const;
    LNINT GetSize() const;

    LNSTATUS Close();
    // The note is open: nothing to refresh (its items are read when it is opened).
    LNSTATUS RefreshObjectFromNoteHandle();

    // Items: names compared exactly, case-sensitively. The note must be open.
    LNBOOL HasItem(const LNString &name) const;
    // The item's type; LNITEMTYPE_ERROR (0) when there is no such item.
    LNITEMTYPE GetItemType(const LNString &name) const;
    LNSTATUS GetItem(const LNString &name, LNItem *item) const;
    // Text items; number and date/time items give their values in text form. A
    // damaged text list gives what is stored of it and the warning
    // LNWARN_ITEM_DAMAGED.
    LNSTATUS GetItem(const LNString &name, LNText *text) const;
    LNSTATUS GetItem(const LNString &name, LNDatetimes *datetimes) const;
    LNSTATUS GetItem(const LNString &name, LNRichText *richText) const;

    LNSTATUS GetAttachments(LNAttachmentArray *attachments) const;

protected:
    friend class LNDatabase;
    friend class LNVFEntry;
    LNSTATUS openNote(LNNOTEOPENFLAGS flags, const char *call);
    LNSTATUS findItem(const LNString &name, std::shared_ptr<notesrt::ItemData> *item) const;
    // Hands the item of that name to found (under the note's lock) and returns 0, or
    // returns why there is none.
    template <typename Found>
    LNSTATUS withItem(const LNString &name, Found found) const;
    std::shared_ptr<notesrt::NoteImpl> m_note;
};

class LNDocument : public LNNote {
public:
    LNDocument() = default;
    // Reads the note's items. LNNOTEOPENFLAGS_RAW_MIME shows a MIME note's "Body"
    // as its MIME stream; without it the "Body" is rich text from the text part.
    LNSTATUS Open(LNNOTEOPENFLAGS flags = LNNOTEOPENFLAGS_DEFAULT);
};

// A document seen as a mail message.
class LNMailMessage : public LNDocument {
public:
    LNMailMessage() = default;
    explicit LNMailMessage(const LNDocument &document) : LNDocument(document) {}
    // The first value of the date/time item "PostedDate"; LNERR_NO_SENT_DATE when
    // the message has none.
    LNSTATUS GetDateSent(LNDatetime *date) const;
};
