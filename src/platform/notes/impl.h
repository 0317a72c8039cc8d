#pragma once

// The shared state behind the handle classes of this layer; not part of its interface.

#include "platform/notes/fault_injection.h"
#include "platform/notes/store.h"
#include "platform/richtext/document.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>

namespace notesrt {

struct DatabaseImpl {
    QString path;        // as given: local file path, or server path with "\"
    QString server;      // "" for a local database
    QString filePath;    // the file

    std::mutex mutex;
    std::shared_ptr<Connection> connection;  // while open
    int openCount = 0;

    std::shared_ptr<Connection> current()
    {
        std::lock_guard lock(mutex);
        return connection;
    }
    LNSTATUS fault(const char *call, NOTEID noteId = 0) const;
};

struct RichTextData {
    richtext::Document document;
    QString plain;         // the plain-text rendering
};

struct ItemBlock;

struct ItemData {
    enum class Source { Stored, MimeRichText, MimeRaw };

    QByteArray name;
    LNITEMTYPE type = 0;
    Source source = Source::Stored;
    const ItemBlock *block = nullptr;  // which owns this item

    // The stored value; for the "Body" of a MIME note read when first asked for.
    // A rich text stored as several items gives the whole text as one value.
    LNSTATUS value(QByteArray *out);
    // The decoded rich text of a rich-text item: all its stored items in order,
    // damaged ones read as far as they go when the parser error handler lets the
    // reader go on.
    LNSTATUS richText(std::shared_ptr<const RichTextData> *out);
    LNSTATUS fault(const char *call) const;

    void setStoredValue(QByteArray v)
    {
        m_value = std::move(v);
        m_loaded = true;
    }
    // One more stored item of the same name and type: a long rich text is kept as
    // several items, which together are the one item its readers see.
    void appendStoredPart(QByteArray v) { m_moreParts.append(std::move(v)); }

private:
    LNSTATUS loadLocked();
    LNSTATUS decodeLocked();

    std::mutex m_mutex;
    bool m_loaded = false;
    LNSTATUS m_loadStatus = 0;
    QByteArray m_value;
    QList<QByteArray> m_moreParts;
    QByteArray m_joinedValue;  // of several parts, made when first asked for
    std::shared_ptr<const RichTextData> m_richText;
};

// The items of one opened note, made in one piece with what they share: their
// database, its connection and the note id. An item handed out keeps the whole
// block (an aliasing pointer), so opening a note allocates the block, not every
// item.
struct ItemBlock {
    std::shared_ptr<DatabaseImpl> db;
    std::shared_ptr<Connection> connection;
    NOTEID noteId = 0;
    std::unique_ptr<ItemData[]> items;

    std::shared_ptr<ItemData> item(const std::shared_ptr<ItemBlock> &self, qsizetype index) const
    {
        return std::shared_ptr<ItemData>(self, &items[index]);
    }
};

inline LNSTATUS ItemData::fault(const char *call) const
{
    return block->db->fault(call, block->noteId);
}

struct NoteImpl {
    std::shared_ptr<DatabaseImpl> db;
    std::shared_ptr<Connection> connection;
    NoteHeader header;

    std::mutex mutex;
    int openCount = 0;
    bool rawMime = false;
    QList<std::shared_ptr<ItemData>> items;   // while open

    // Folders and views
    bool isViewFolder = false;
    qint64 viewFolderId = 0;                  // as stored; reads the entries
    QByteArray viewFolderName;
    bool isFolder = false;
    QList<StoredEntry> entries;               // while open

    LNSTATUS fault(const char *call) const { return db->fault(call, header.id); }
};

struct AttachmentImpl {
    std::shared_ptr<DatabaseImpl> db;
    std::shared_ptr<Connection> connection;
    NOTEID noteId = 0;
    StoredAttachment stored;
};

// The document with note id `id` of an open database, its header read (not opened).
LNSTATUS loadDocument(const std::shared_ptr<DatabaseImpl> &db, const std::shared_ptr<Connection> &connection,
                      NOTEID id, std::shared_ptr<NoteImpl> *document);

// The process-wide handler for damaged rich text (see LNNotesSession).
LNSTATUS handleRichTextError(LNSTATUS error, bool *ignore);

} // namespace notesrt
