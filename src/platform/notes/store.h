#pragma once

// The SQLite file behind a Notes database (schema in docs/nsf-format.md): one
// read-only connection per open database, every statement prepared once and bound,
// all of its reads in one read transaction. Every use of the connection (a query,
// a blob read) holds the connection's own lock, so the worker threads that take
// turns on one database never interleave inside a statement, and SQLite need not
// lock at each call (the connection is opened with SQLITE_OPEN_NOMUTEX).

#include "platform/notes/lndatetime.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_blob;

namespace notesrt {

inline constexpr const char *kFormatName = "ferrymail-nsf";
inline constexpr int kFormatVersion = 1;
inline constexpr int kNoteClassDocument = 1;
inline constexpr int kNoteClassView = 8;

struct NoteHeader {
    NOTEID id = 0;
    QByteArray unid;
    int noteClass = 0;
    LNDatetime created;
    LNDatetime modified;
    qint64 size = 0;
    bool hasMime = false;
};

struct StoredItem {
    QByteArray name;
    LNITEMTYPE type = 0;
    QByteArray value;
};

struct StoredAttachment {
    qint64 id = 0;
    QByteArray name;
    qint64 size = 0;
};

// Note ids as stored, at the full width of the column: a stored id that does not
// fit a note id must never be cut down to the id of another note.
struct StoredViewFolder {
    qint64 id = 0;
    QByteArray name;
    bool isFolder = false;
};

struct StoredEntry {
    bool document = false;  // false for a row without a document (a category row)
    qint64 noteId = 0;      // of a document row; -1 when the stored id is no integer
    QByteArray category;
};

// Whether a stored id can be the note id of a document: 1 to 2^31 - 1 (the high
// bit marks the rows without a document).
bool isDocumentNoteId(qint64 id);

// Maps an SQLite result code to the status a caller sees.
LNSTATUS statusFromSqlite(int rc);

class Connection;

// Streamed read of one stored blob (attachment bytes or MIME stream).
class BlobReader {
public:
    ~BlobReader();
    qint64 size() const { return m_size; }
    // Reads up to `count` bytes at `offset` under the connection's lock; returns the status.
    LNSTATUS read(qint64 offset, int count, char *buffer) const;

private:
    friend class Connection;
    BlobReader(std::shared_ptr<Connection> owner, sqlite3_blob *blob, qint64 size)
        : m_owner(std::move(owner)), m_blob(blob), m_size(size) {}
    std::shared_ptr<Connection> m_owner;
    sqlite3_blob *m_blob;
    qint64 m_size;
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    // Opens the file read-only and checks that it is a database of this format: the
    // format name and version, and every table and column the reader uses.
    static LNSTATUS open(const QString &filePath, std::shared_ptr<Connection> *out);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    const QString &filePath() const { return m_filePath; }

    LNSTATUS info(const char *key, QByteArray *value);
    LNSTATUS noteHeader(NOTEID id, NoteHeader *header);
    LNSTATUS items(NOTEID id, QList<StoredItem> *items);
    LNSTATUS attachments(NOTEID id, QList<StoredAttachment> *attachments);
    LNSTATUS viewFolders(QList<StoredViewFolder> *viewFolders);
    LNSTATUS entries(qint64 viewId, QList<StoredEntry> *entries);
    LNSTATUS mimeStream(NOTEID id, QByteArray *stream);

    LNSTATUS openAttachmentBlob(qint64 attachmentId, std::unique_ptr<BlobReader> *reader);
    LNSTATUS openMimeBlob(NOTEID id, std::unique_ptr<BlobReader> *reader);

private:
    friend class BlobReader;
    Connection() = default;
    sqlite3_stmt *statement(int index, LNSTATUS *status);
    // Runs cached statement `index` under the connection's lock after bind() has set
    // its parameters. queryRow steps once: no row gives notFound, a row goes to
    // read(), which returns the status. queryRows hands every row to read().
    template <typename Bind, typename Read>
    LNSTATUS queryRow(int index, Bind bind, LNSTATUS notFound, Read read);
    template <typename Bind, typename Read>
    LNSTATUS queryRows(int index, Bind bind, Read read);
    // Where a forward statement (header, items, attachments) stands: on the first
    // row of a note after the last note read, or at its end.
    struct ForwardCursor {
        enum class Position { Before, At, After };
        bool active = false;
        bool atEnd = false;
        qint64 lastId = 0;
        int rowType = 0;
        qint64 rowNote = 0;
        double rowReal = 0;
        // Where the row it stands on lies against note `id`.
        Position positionOf(qint64 id) const;
        // Steps the statement and notes the new row's note id; the step's result.
        int step(sqlite3_stmt *s);
    };
    // Hands every row of note `id` to read(), from statement `index` that reads
    // forward from a bound note id, under the connection's lock.
    template <typename Read>
    LNSTATUS readNoteRows(int index, ForwardCursor &cursor, qint64 id, Read read);
    // Prepares every statement of the reader and checks the tables read as blobs.
    LNSTATUS checkSchema();
    LNSTATUS openBlob(const char *table, const char *column, qint64 rowid, std::unique_ptr<BlobReader> *reader);

    sqlite3 *m_db = nullptr;
    QString m_filePath;
    std::mutex m_mutex;
    sqlite3_stmt *m_statements[7] = {};
    ForwardCursor m_headerCursor, m_itemCursor, m_attachmentCursor;
};

} // namespace notesrt
