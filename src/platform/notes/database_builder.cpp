/*
 * Writes a Notes database as an SQLite file. The constructor creates a work file, named after the
 * target with ".part" added, lays down the schema, opens one transaction and stores the database
 * info. Documents, views, folders and entries are then inserted through prepared statements cached
 * per key. finish commits and compacts the work file into the target path, and destroying a
 * builder that has not finished removes the work file. Note IDs come from one counter shared by
 * documents and views.
 */
#include "platform/notes/database_builder.h"

#include "platform/notes/item_values.h"
#include "platform/notes/store.h"
#include "platform/richtext/codec.h"

#include <QFile>
#include <QRandomGenerator>
#include <QUuid>

#include <sqlite3.h>

#include <map>
#include <stdexcept>

namespace notesrt {

namespace {

// The large bytes, MIME streams and attachment data, have tables of their own, keyed by the note
// or attachment they belong to, so the rows of notes, items and attachments stay small.
constexpr const char *kSchema = R"sql(
CREATE TABLE nsf_info(key TEXT PRIMARY KEY, value BLOB NOT NULL);
CREATE TABLE notes(
    note_id INTEGER PRIMARY KEY,
    unid TEXT NOT NULL UNIQUE,
    class INTEGER NOT NULL,
    created BLOB NOT NULL,
    modified BLOB NOT NULL,
    size INTEGER NOT NULL,
    has_mime INTEGER NOT NULL);
CREATE TABLE items(
    note_id INTEGER NOT NULL,
    seq INTEGER NOT NULL,
    name BLOB NOT NULL,
    type INTEGER NOT NULL,
    value BLOB NOT NULL);
CREATE INDEX items_by_note ON items(note_id, seq);
CREATE TABLE attachments(
    attachment_id INTEGER PRIMARY KEY,
    note_id INTEGER NOT NULL,
    seq INTEGER NOT NULL,
    name BLOB NOT NULL,
    size INTEGER NOT NULL);
CREATE INDEX attachments_by_note ON attachments(note_id, seq);
CREATE TABLE view_folders(
    note_id INTEGER PRIMARY KEY,
    position INTEGER NOT NULL,
    name BLOB NOT NULL,
    is_folder INTEGER NOT NULL);
CREATE INDEX view_folders_by_name ON view_folders(name);
CREATE TABLE entries(
    view_id INTEGER NOT NULL,
    position INTEGER NOT NULL,
    note_id INTEGER,
    category BLOB,
    PRIMARY KEY(view_id, position)) WITHOUT ROWID;
CREATE TABLE mime_streams(note_id INTEGER PRIMARY KEY, stream BLOB NOT NULL);
CREATE TABLE attachment_data(attachment_id INTEGER PRIMARY KEY, data BLOB NOT NULL);
)sql";

// A note's size as LNNote::GetSize reports it: a fixed header and everything stored.
constexpr qint64 kNoteHeaderSize = 128;

// Each UTF-16 code unit is written low byte first, so "A" becomes 41 00; a surrogate pair is
// written as two such units.
QByteArray utf16le(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Used when a document sets no creation date, and for every view and folder.
LNDatetime defaultCreated()
{
    return LNDatetime::fromParts(QDate(2020, 1, 1), QTime(9, 0, 0));
}

} // namespace

// Each value is stored as UTF-8.
ItemSpec ItemSpec::text(const QString &name, const QStringList &values)
{
    QList<QByteArray> bytes;
    for (const QString &v : values)
        bytes << v.toUtf8();
    return textBytes(name, bytes);
}

ItemSpec ItemSpec::textBytes(const QString &name, const QList<QByteArray> &values)
{
    return ItemSpec{name.toUtf8(), LNITEMTYPE_TEXT, values::encodeTexts(values)};
}

ItemSpec ItemSpec::numbers(const QString &name, const QList<double> &values)
{
    return ItemSpec{name.toUtf8(), LNITEMTYPE_NUMBERS, values::encodeNumbers(values)};
}

ItemSpec ItemSpec::datetimes(const QString &name, const QList<LNDatetime> &values)
{
    return ItemSpec{name.toUtf8(), LNITEMTYPE_DATETIMES, values::encodeDatetimes(values)};
}

ItemSpec ItemSpec::richText(const QString &name, const richtext::Document &document)
{
    return ItemSpec{name.toUtf8(), LNITEMTYPE_RICHTEXT, richtext::encode(document)};
}

ItemSpec ItemSpec::html(const QString &name, const QString &html)
{
    // Unlike the other item kinds, the HTML value is stored as UTF-16LE text, not UTF-8.
    return ItemSpec{name.toUtf8(), LNITEMTYPE_HTML, utf16le(html)};
}

ItemSpec ItemSpec::raw(const QString &name, const QByteArray &bytes)
{
    return ItemSpec{name.toUtf8(), LNITEMTYPE_RAW, bytes};
}

struct DatabaseBuilder::Impl {
    QString path;       // the database being made
    QString workPath;   // where it is written until finish() compacts it into path
    sqlite3 *db = nullptr;
    // Cached statements by key; each key must always be used with the same SQL, since only the
    // first SQL given for a key is prepared.
    std::map<int, sqlite3_stmt *> statements;
    // IDs go 4, 8, 12 and on, one step of 4 per document, view or folder.
    NOTEID nextId = 4;
    // The order in which views and folders are created.
    int nextPosition = 0;
    // The next entry position of each view or folder; its keys are also the only IDs addEntries
    // accepts.
    std::map<NOTEID, int> entryCounts;

    ~Impl()
    {
        // Statements are finalized before the connection closes; closing a null connection does
        // nothing.
        for (auto &s : statements)
            sqlite3_finalize(s.second);
        sqlite3_close_v2(db);
    }

    [[noreturn]] void fail(const char *what)
    {
        // The message names the file and the step, and adds SQLite's error text while a connection
        // exists.
        throw std::runtime_error(std::string("Cannot write the Notes database ") + QFile::encodeName(path).constData()
                                 + ": " + what + ": " + (db ? sqlite3_errmsg(db) : "cannot create the file"));
    }

    void exec(const char *sql)
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail("statement failed");
    }

    sqlite3_stmt *stmt(int key, const char *sql)
    {
        if (!db)
            throw std::runtime_error("DatabaseBuilder used after finish");
        // The statement is prepared once, marked persistent, and later calls only reset it and
        // clear its bindings.
        sqlite3_stmt *&s = statements[key];
        if (!s && sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            fail("statement cannot be prepared");
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return s;
    }

    void run(sqlite3_stmt *s)
    {
        // Any result other than SQLITE_DONE throws, including a broken constraint such as a
        // duplicate note ID.
        if (sqlite3_step(s) != SQLITE_DONE)
            fail("insert failed");
    }

    static void bindBytes(sqlite3_stmt *s, int index, const QByteArray &bytes)
    {
        // A null QByteArray is bound as an empty blob, so NOT NULL columns never get NULL.
        // SQLITE_TRANSIENT copies the bytes, because callers pass temporaries such as the encoded
        // dates.
        sqlite3_bind_blob64(s, index, bytes.isNull() ? "" : bytes.constData(), sqlite3_uint64(bytes.size()),
                            SQLITE_TRANSIENT);
    }

    void putInfo(const char *key, const QByteArray &value)
    {
        sqlite3_stmt *s = stmt(0, "INSERT INTO nsf_info(key, value) VALUES(?1, ?2)");
        // SQLITE_STATIC is enough because every key is a string literal.
        sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
        bindBytes(s, 2, value);
        run(s);
    }

    void putNote(NOTEID id, int noteClass, const LNDatetime &created, const LNDatetime &modified, qint64 size,
                 bool hasMime)
    {
        sqlite3_stmt *s = stmt(1, "INSERT INTO notes(note_id, unid, class, created, modified, size, has_mime) "
                                  "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        sqlite3_bind_int64(s, 1, id);
        // A new random UUID for each note, written as 32 uppercase hex digits.
        const QByteArray unid = QUuid::createUuid().toRfc4122().toHex().toUpper();
        sqlite3_bind_text(s, 2, unid.constData(), int(unid.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 3, noteClass);
        bindBytes(s, 4, values::encodeDatetimes({created}));
        bindBytes(s, 5, values::encodeDatetimes({modified}));
        sqlite3_bind_int64(s, 6, size);
        sqlite3_bind_int(s, 7, hasMime ? 1 : 0);
        run(s);
    }
};

DatabaseBuilder::DatabaseBuilder(const QString &filePath, const QString &title) : d(new Impl)
{
    d->path = filePath;
    d->workPath = filePath + QStringLiteral(".part");
    // An old target is removed first; if it cannot be removed, nothing is built.
    if (QFile::exists(filePath) && !QFile::remove(filePath))
        d->fail("the existing file cannot be replaced");
    // A work file left behind by an earlier run is dropped.
    QFile::remove(d->workPath);
    if (sqlite3_open_v2(QFile::encodeName(d->workPath).constData(), &d->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        d->fail("cannot create the file");
    // The page size is set before the schema creates any page. With no journal and no syncing, a
    // crash leaves only the work file, which the next build drops.
    d->exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA page_size=8192;");
    d->exec(kSchema);
    // Every insert stays in this one transaction until finish commits it.
    d->exec("BEGIN");
    d->putInfo("format", kFormatName);
    d->putInfo("version", QByteArray::number(kFormatVersion));
    d->putInfo("title", title.toUtf8());
    // Two random 32-bit numbers, each as 8 uppercase hex digits with leading zeros, give 16
    // digits; 0x1a2b becomes "00001A2B".
    QByteArray replica;
    for (int i = 0; i < 2; ++i)
        replica += QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0').toUpper();
    d->putInfo("replica_id", replica);
}

DatabaseBuilder::~DatabaseBuilder()
{
    // Reached with an open connection only when finish did not complete. The work file is dropped,
    // and the target, removed by the constructor, stays absent. Statements still cached are
    // finalized afterwards by Impl's destructor.
    if (d->db) {
        sqlite3_close_v2(d->db);
        d->db = nullptr;
        QFile::remove(d->workPath);
    }
}

NOTEID DatabaseBuilder::addDocument(const DocumentSpec &document)
{
    const NOTEID id = d->nextId;
    d->nextId += 4;
    // The size counts the header, then for each item its name, 2 bytes and its value. An item
    // "Subject" with a 10-byte value gives 128 + 7 + 2 + 10 = 147.
    qint64 size = kNoteHeaderSize;
    int seq = 0;
    for (const ItemSpec &item : document.items) {
        sqlite3_stmt *s = d->stmt(2, "INSERT INTO items(note_id, seq, name, type, value) VALUES(?1, ?2, ?3, ?4, ?5)");
        sqlite3_bind_int64(s, 1, id);
        // Items of each document are numbered from 0 in the order given; attachments are numbered
        // from 0 on their own.
        sqlite3_bind_int(s, 2, seq++);
        Impl::bindBytes(s, 3, item.name);
        sqlite3_bind_int(s, 4, item.type);
        Impl::bindBytes(s, 5, item.value);
        d->run(s);
        size += item.name.size() + 2 + item.value.size();
    }
    seq = 0;
    for (const AttachmentSpec &a : document.attachments) {
        sqlite3_stmt *s = d->stmt(3, "INSERT INTO attachments(note_id, seq, name, size) VALUES(?1, ?2, ?3, ?4)");
        sqlite3_bind_int64(s, 1, id);
        sqlite3_bind_int(s, 2, seq++);
        Impl::bindBytes(s, 3, a.name);
        sqlite3_bind_int64(s, 4, a.data.size());
        d->run(s);
        s = d->stmt(7, "INSERT INTO attachment_data(attachment_id, data) VALUES(?1, ?2)");
        // attachment_id is the row ID of the attachment row just inserted, so this insert must
        // come right after it.
        sqlite3_bind_int64(s, 1, sqlite3_last_insert_rowid(d->db));
        Impl::bindBytes(s, 2, a.data);
        d->run(s);
        size += a.name.size() + a.data.size();
    }
    // An empty MIME stream stores no row and marks the note as having no MIME.
    const bool hasMime = !document.mimeStream.isEmpty();
    if (hasMime) {
        sqlite3_stmt *s = d->stmt(4, "INSERT INTO mime_streams(note_id, stream) VALUES(?1, ?2)");
        sqlite3_bind_int64(s, 1, id);
        Impl::bindBytes(s, 2, document.mimeStream);
        d->run(s);
        size += document.mimeStream.size();
    }
    const LNDatetime created = document.created.IsDateSet() ? document.created : defaultCreated();
    // A document with no modification date takes its creation date, which itself may be the
    // default date.
    const LNDatetime modified = document.modified.IsDateSet() ? document.modified : created;
    d->putNote(id, kNoteClassDocument, created, modified, size, hasMime);
    return id;
}

NOTEID DatabaseBuilder::addViewFolder(const QString &name, bool isFolder, const QList<EntrySpec> &entries)
{
    return addViewFolderBytes(name.toUtf8(), isFolder, entries);
}

NOTEID DatabaseBuilder::addViewFolderBytes(const QByteArray &name, bool isFolder, const QList<EntrySpec> &entries)
{
    const NOTEID id = d->nextId;
    d->nextId += 4;
    sqlite3_stmt *s = d->stmt(5, "INSERT INTO view_folders(note_id, position, name, is_folder) VALUES(?1, ?2, ?3, ?4)");
    sqlite3_bind_int64(s, 1, id);
    // Each view or folder takes the next position in creation order.
    sqlite3_bind_int(s, 2, d->nextPosition++);
    Impl::bindBytes(s, 3, name);
    sqlite3_bind_int(s, 4, isFolder ? 1 : 0);
    d->run(s);
    const LNDatetime created = defaultCreated();
    d->putNote(id, kNoteClassView, created, created, kNoteHeaderSize + name.size(), false);
    // The ID is registered before addEntries runs, so addEntries accepts it and numbers its
    // entries from 0.
    d->entryCounts[id] = 0;
    addEntries(id, entries);
    return id;
}

void DatabaseBuilder::addEntries(NOTEID viewFolder, const QList<EntrySpec> &entries)
{
    const auto it = d->entryCounts.find(viewFolder);
    // Only an ID returned by addViewFolder is accepted; a document's ID throws.
    if (it == d->entryCounts.end())
        throw std::runtime_error("addEntries: no folder or view with that note id");
    for (const EntrySpec &e : entries) {
        sqlite3_stmt *s = d->stmt(6, "INSERT INTO entries(view_id, position, note_id, category) VALUES(?1, ?2, ?3, ?4)");
        sqlite3_bind_int64(s, 1, viewFolder);
        // Positions continue across calls for the same view, so entries keep the order in which
        // they were added.
        sqlite3_bind_int(s, 2, it->second++);
        // A note ID of 0 stores NULL, for an entry that refers to no note.
        if (e.noteId)
            sqlite3_bind_int64(s, 3, e.noteId);
        else
            sqlite3_bind_null(s, 3);
        // An empty category is stored as an empty blob, never as NULL.
        Impl::bindBytes(s, 4, e.category.toUtf8());
        d->run(s);
    }
}

void DatabaseBuilder::finish()
{
    // After finish the connection is gone: a second finish throws here, and any other call throws
    // in stmt.
    if (!d->db)
        throw std::runtime_error("DatabaseBuilder::finish called twice");
    // The cached statements are finalized and forgotten, since no insert follows.
    d->exec("COMMIT");
    for (auto &s : d->statements)
        sqlite3_finalize(s.second);
    d->statements.clear();
    // Copying into the target lays every table out in one piece, in schema order:
    // the notes, items and folders first, the MIME streams and attachment bytes
    // behind them, so reading documents never walks through attachment pages.
    sqlite3_stmt *vacuum = nullptr;
    const QByteArray target = QFile::encodeName(d->path);
    if (sqlite3_prepare_v2(d->db, "VACUUM INTO ?1", -1, &vacuum, nullptr) != SQLITE_OK)
        d->fail("cannot compact");
    // SQLITE_STATIC holds because target lives until the statement is finalized.
    sqlite3_bind_text(vacuum, 1, target.constData(), int(target.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(vacuum);
    sqlite3_finalize(vacuum);
    if (rc != SQLITE_DONE) {
        // A partly written target is removed. The work file stays until the destructor removes it,
        // because the connection is still open.
        QFile::remove(d->path);
        d->fail("cannot compact");
    }
    sqlite3_close_v2(d->db);
    // With no connection left, the destructor leaves the finished target alone.
    d->db = nullptr;
    QFile::remove(d->workPath);
}

} // namespace notesrt
