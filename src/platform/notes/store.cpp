#include "platform/notes/store.h"

#include "platform/notes/item_values.h"
#include "platform/notes/lnstatus.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <iterator>

namespace notesrt {
namespace {

// How long a read waits for another program's write lock before it reports the
// database as locked.
constexpr int kBusyTimeoutMs = 250;

enum StatementIndex { kInfo, kHeader, kItems, kAttachments, kViewFolders, kEntries, kMime, kStatementCount };

// The statements of the reader, by index. Each is prepared when the database is
// opened, so a file that lacks a table or column of the format is refused there.
// The header, item and attachment statements read forward from a note id: their
// first column is the note id of the row (see Connection::readNoteRows).
constexpr const char *kStatements[kStatementCount] = {
    "SELECT value FROM nsf_info WHERE key = ?1",
    "SELECT note_id, unid, class, created, modified, size, has_mime FROM notes WHERE note_id >= ?1 ORDER BY note_id",
    "SELECT note_id, name, type, value FROM items WHERE note_id >= ?1 ORDER BY note_id, seq",
    "SELECT note_id, attachment_id, name, size FROM attachments WHERE note_id >= ?1 ORDER BY note_id, seq",
    "SELECT note_id, name, is_folder FROM view_folders ORDER BY position",
    "SELECT note_id, category FROM entries WHERE view_id = ?1 ORDER BY position",
    "SELECT stream FROM mime_streams WHERE note_id = ?1",
};

// The attachment bytes are streamed by rowid, never read by a statement of the
// reader: this one only checks that their table and column are there.
constexpr const char *kAttachmentDataCheck = "SELECT attachment_id, data FROM attachment_data LIMIT 0";

// Resets a cached statement when the query using it ends.
struct Reset {
    sqlite3_stmt *stmt;
    ~Reset()
    {
        if (stmt) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    }
};

QByteArray columnBytes(sqlite3_stmt *stmt, int column)
{
    const void *data = sqlite3_column_blob(stmt, column);
    const int size = sqlite3_column_bytes(stmt, column);
    return data ? QByteArray(static_cast<const char *>(data), size) : QByteArray();
}

// A column that holds a list of exactly one date/time value.
LNDatetime columnDatetime(sqlite3_stmt *stmt, int column, bool *ok)
{
    const void *data = sqlite3_column_blob(stmt, column);
    const int size = sqlite3_column_bytes(stmt, column);
    const auto value = values::decodeOneDatetime(QByteArrayView(static_cast<const char *>(data), data ? size : 0));
    if (!value) {
        *ok = false;
        return {};
    }
    return *value;
}

// A forward read skips at most this many rows of notes nobody asked for before it
// seeks instead.
constexpr int kMaxSkippedRows = 64;

} // namespace

bool isDocumentNoteId(qint64 id)
{
    return id > 0 && id < qint64(NOTEID_CATEGORY);
}

LNSTATUS statusFromSqlite(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return LNNOERROR;
    case SQLITE_NOTADB:
        return LNERR_NOT_A_DATABASE;
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_RANGE:
        return LNERR_DATABASE_DAMAGED;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return LNERR_DATABASE_LOCKED;
    case SQLITE_CANTOPEN:
        return LNERR_FILE_NOT_FOUND;
    case SQLITE_ERROR:
        // A statement that cannot be prepared: the tables of this format are missing.
        return LNERR_NOT_A_DATABASE;
    default:
        return LNERR_READ_FAILED;
    }
}

BlobReader::~BlobReader()
{
    std::lock_guard lock(m_owner->m_mutex);
    sqlite3_blob_close(m_blob);
}

LNSTATUS BlobReader::read(qint64 offset, int count, char *buffer) const
{
    if (offset < 0 || count < 0 || offset + count > m_size)
        return LNERR_INVALID_ARGUMENT;
    std::lock_guard lock(m_owner->m_mutex);
    return statusFromSqlite(sqlite3_blob_read(m_blob, buffer, count, int(offset)));
}

LNSTATUS Connection::open(const QString &filePath, std::shared_ptr<Connection> *out)
{
    const QFileInfo info(filePath);
    if (!info.exists() || !info.isFile())
        return LNERR_FILE_NOT_FOUND;
    std::shared_ptr<Connection> c(new Connection);
    c->m_filePath = info.absoluteFilePath();
    const int rc = sqlite3_open_v2(QFile::encodeName(c->m_filePath).constData(), &c->m_db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        return statusFromSqlite(rc);
    sqlite3_busy_timeout(c->m_db, kBusyTimeoutMs);
    // Keep the shared lock taken by the first read for as long as the database is
    // open: no lock and file check for every statement, and no writer can change
    // the file under the reader.
    sqlite3_exec(c->m_db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    QByteArray format;
    LNSTATUS status = c->info("format", &format);
    if (status == LNERR_NOTE_NOT_FOUND || (status == LNNOERROR && format != kFormatName))
        return LNERR_NOT_A_DATABASE;
    if (status != LNNOERROR)
        return status;
    QByteArray version;
    status = c->info("version", &version);
    if (status != LNNOERROR)
        return status == LNERR_NOTE_NOT_FOUND ? LNERR_NOT_A_DATABASE : status;
    bool ok = false;
    const int v = version.toInt(&ok);
    if (!ok || v < 1)
        return LNERR_DATABASE_DAMAGED;
    if (v > kFormatVersion)
        return LNERR_DATABASE_VERSION;
    if (const LNSTATUS schema = c->checkSchema())
        return schema;
    // Every later read belongs to one read transaction, which the first read below
    // starts: no statement starts and ends one of its own. The file cannot change
    // meanwhile (the lock stays taken), so the reads see what they would anyway.
    sqlite3_exec(c->m_db, "BEGIN", nullptr, nullptr, nullptr);
    // Reading the folder table now finds a damaged or truncated file here rather
    // than in the middle of a listing.
    sqlite3_stmt *check = nullptr;
    int crc = sqlite3_prepare_v2(c->m_db, "SELECT count(*) FROM view_folders", -1, &check, nullptr);
    if (crc == SQLITE_OK)
        crc = sqlite3_step(check);
    sqlite3_finalize(check);
    if (crc != SQLITE_ROW)
        return statusFromSqlite(crc);
    *out = std::move(c);
    return LNNOERROR;
}

Connection::~Connection()
{
    for (sqlite3_stmt *s : m_statements)
        sqlite3_finalize(s);
    sqlite3_close_v2(m_db);
}

LNSTATUS Connection::checkSchema()
{
    LNSTATUS status = LNNOERROR;
    for (int index = 0; index < kStatementCount && status == LNNOERROR; ++index)
        statement(index, &status);
    if (status != LNNOERROR)
        return status;
    sqlite3_stmt *check = nullptr;
    status = statusFromSqlite(sqlite3_prepare_v2(m_db, kAttachmentDataCheck, -1, &check, nullptr));
    sqlite3_finalize(check);
    return status;
}

sqlite3_stmt *Connection::statement(int index, LNSTATUS *status)
{
    static_assert(std::size(kStatements) == sizeof m_statements / sizeof m_statements[0]);
    if (!m_statements[index]) {
        const int rc =
            sqlite3_prepare_v3(m_db, kStatements[index], -1, SQLITE_PREPARE_PERSISTENT, &m_statements[index], nullptr);
        if (rc != SQLITE_OK) {
            *status = statusFromSqlite(rc);
            return nullptr;
        }
    }
    *status = LNNOERROR;
    return m_statements[index];
}

template <typename Bind, typename Read>
LNSTATUS Connection::queryRow(int index, Bind bind, LNSTATUS notFound, Read read)
{
    std::lock_guard lock(m_mutex);
    LNSTATUS status;
    sqlite3_stmt *s = statement(index, &status);
    if (!s)
        return status;
    Reset reset{s};
    bind(s);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE)
        return notFound;
    if (rc != SQLITE_ROW)
        return statusFromSqlite(rc);
    return read(s);
}

template <typename Bind, typename Read>
LNSTATUS Connection::queryRows(int index, Bind bind, Read read)
{
    std::lock_guard lock(m_mutex);
    LNSTATUS status;
    sqlite3_stmt *s = statement(index, &status);
    if (!s)
        return status;
    Reset reset{s};
    bind(s);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        read(s);
    return statusFromSqlite(rc);
}

Connection::ForwardCursor::Position Connection::ForwardCursor::positionOf(qint64 id) const
{
    if (atEnd)
        return Position::After;
    // A row whose note id is no integer never belongs to a note; SQLite orders a
    // real among the integers and a text or blob after them.
    if (rowType == SQLITE_INTEGER)
        return rowNote < id ? Position::Before : rowNote == id ? Position::At : Position::After;
    if (rowType == SQLITE_FLOAT)
        return rowReal < double(id) ? Position::Before : Position::After;
    return Position::After;
}

int Connection::ForwardCursor::step(sqlite3_stmt *s)
{
    const int rc = sqlite3_step(s);
    atEnd = rc != SQLITE_ROW;
    if (rc == SQLITE_ROW) {
        rowType = sqlite3_column_type(s, 0);
        if (rowType == SQLITE_INTEGER)
            rowNote = sqlite3_column_int64(s, 0);
        else if (rowType == SQLITE_FLOAT)
            rowReal = sqlite3_column_double(s, 0);
    }
    return rc;
}

template <typename Read>
LNSTATUS Connection::readNoteRows(int index, ForwardCursor &cursor, qint64 id, Read read)
{
    using Position = ForwardCursor::Position;
    std::lock_guard lock(m_mutex);
    LNSTATUS status;
    sqlite3_stmt *s = statement(index, &status);
    if (!s)
        return status;
    const auto fail = [&cursor, s](int rc) {
        cursor.active = false;
        sqlite3_reset(s);
        return statusFromSqlite(rc);
    };
    // Documents are mostly read in the order of their ids (a folder lists them
    // so), so the statement is left on the first row after the note it read and
    // the next read goes on from there; a read further back, or far ahead, seeks.
    bool goOn = cursor.active && id > cursor.lastId;
    for (int skipped = 0; goOn && cursor.positionOf(id) == Position::Before; ++skipped) {
        if (skipped == kMaxSkippedRows) {
            goOn = false;
            break;
        }
        const int rc = cursor.step(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return fail(rc);
    }
    if (!goOn) {
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, id);
        cursor.active = true;
        const int rc = cursor.step(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return fail(rc);
    }
    cursor.lastId = id;
    while (cursor.positionOf(id) == Position::At) {
        read(s);
        const int rc = cursor.step(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return fail(rc);
    }
    return LNNOERROR;
}

namespace {

auto bindId(qint64 id)
{
    return [id](sqlite3_stmt *s) { sqlite3_bind_int64(s, 1, id); };
}

void bindNothing(sqlite3_stmt *) {}

} // namespace

LNSTATUS Connection::info(const char *key, QByteArray *value)
{
    return queryRow(
        kInfo, [key](sqlite3_stmt *s) { sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC); }, LNERR_NOTE_NOT_FOUND,
        [value](sqlite3_stmt *s) {
            *value = columnBytes(s, 0);
            return LNNOERROR;
        });
}

LNSTATUS Connection::noteHeader(NOTEID id, NoteHeader *header)
{
    bool found = false;
    LNSTATUS damaged = LNNOERROR;
    const LNSTATUS status = readNoteRows(kHeader, m_headerCursor, id, [&](sqlite3_stmt *s) {
        bool ok = true;
        found = true;
        header->id = id;
        header->unid = columnBytes(s, 1);
        header->noteClass = sqlite3_column_int(s, 2);
        header->created = columnDatetime(s, 3, &ok);
        header->modified = columnDatetime(s, 4, &ok);
        header->size = sqlite3_column_int64(s, 5);
        header->hasMime = sqlite3_column_int(s, 6) != 0;
        if (!ok)
            damaged = LNERR_DATABASE_DAMAGED;
    });
    if (status != LNNOERROR)
        return status;
    if (!found)
        return LNERR_NOTE_NOT_FOUND;
    return damaged;
}

LNSTATUS Connection::items(NOTEID id, QList<StoredItem> *items)
{
    items->clear();
    items->reserve(16);  // as many as a mail has
    return readNoteRows(kItems, m_itemCursor, id, [items](sqlite3_stmt *s) {
        items->append(StoredItem{columnBytes(s, 1), LNITEMTYPE(sqlite3_column_int(s, 2)), columnBytes(s, 3)});
    });
}

LNSTATUS Connection::attachments(NOTEID id, QList<StoredAttachment> *attachments)
{
    attachments->clear();
    return readNoteRows(kAttachments, m_attachmentCursor, id, [attachments](sqlite3_stmt *s) {
        attachments->append(StoredAttachment{sqlite3_column_int64(s, 1), columnBytes(s, 2), sqlite3_column_int64(s, 3)});
    });
}

LNSTATUS Connection::viewFolders(QList<StoredViewFolder> *viewFolders)
{
    viewFolders->clear();
    return queryRows(kViewFolders, bindNothing, [viewFolders](sqlite3_stmt *s) {
        viewFolders->append(
            StoredViewFolder{sqlite3_column_int64(s, 0), columnBytes(s, 1), sqlite3_column_int(s, 2) != 0});
    });
}

LNSTATUS Connection::entries(qint64 viewId, QList<StoredEntry> *entries)
{
    entries->clear();
    return queryRows(kEntries, bindId(viewId), [entries](sqlite3_stmt *s) {
        StoredEntry entry;
        switch (sqlite3_column_type(s, 0)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            entry.document = true;
            entry.noteId = sqlite3_column_int64(s, 0);
            break;
        default:
            // A text, real or blob where a note id belongs: a document row whose
            // note cannot be known (never a row without a document).
            entry.document = true;
            entry.noteId = -1;
            break;
        }
        entry.category = columnBytes(s, 1);
        entries->append(entry);
    });
}

LNSTATUS Connection::mimeStream(NOTEID id, QByteArray *stream)
{
    return queryRow(kMime, bindId(id), LNERR_MIME_DAMAGED,
                    [stream](sqlite3_stmt *s) {
                        *stream = columnBytes(s, 0);
                        return LNNOERROR;
                    });
}

LNSTATUS Connection::openBlob(const char *table, const char *column, qint64 rowid, std::unique_ptr<BlobReader> *reader)
{
    std::lock_guard lock(m_mutex);
    sqlite3_blob *blob = nullptr;
    const int rc = sqlite3_blob_open(m_db, "main", table, column, rowid, 0, &blob);
    if (rc != SQLITE_OK) {
        sqlite3_blob_close(blob);
        return statusFromSqlite(rc);
    }
    reader->reset(new BlobReader(shared_from_this(), blob, sqlite3_blob_bytes(blob)));
    return LNNOERROR;
}

LNSTATUS Connection::openAttachmentBlob(qint64 attachmentId, std::unique_ptr<BlobReader> *reader)
{
    const LNSTATUS status = openBlob("attachment_data", "data", attachmentId, reader);
    return status == LNERR_NOT_A_DATABASE ? LNERR_ATTACHMENT_NOT_FOUND : status;
}

LNSTATUS Connection::openMimeBlob(NOTEID id, std::unique_ptr<BlobReader> *reader)
{
    const LNSTATUS status = openBlob("mime_streams", "stream", id, reader);
    return status == LNERR_NOT_A_DATABASE ? LNERR_MIME_DAMAGED : status;
}

} // namespace notesrt
