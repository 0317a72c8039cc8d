/*
 * Implements the C interface on process-wide handle tables. OpenDatabase resolves a path and opens
 * a connection. OpenNote reads a note's header through the database found for its handle.
 * OpenMimeStream opens that note's MIME blob as a stream, which ReadMimeStream advances by offset.
 * Every table draws its numbers from one shared counter, and most calls first consult fault
 * injection with their call name, path and note id.
 */
#include "platform/notes/notes_c_api.h"

#include "platform/notes/c_api_handles.h"
#include "platform/notes/fault_injection.h"
#include "platform/notes/lnstatus.h"
#include "platform/notes/site.h"
#include "platform/notes/store.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace notesapi {

namespace detail {
namespace {

// Counts InitProcess calls not yet ended by TermProcess; OpenDatabase refuses while it is zero.
std::atomic<int> g_processInits{0};
// Shared by every table, so no two handles of any kind get the same number while the counter has
// not wrapped. It starts at 1 because 0 means no handle.
std::atomic<std::uint32_t> g_nextHandle{1};
HandleTable<Database> g_databases;
HandleTable<Note> g_notes;

} // namespace

std::uint32_t newHandleNumber()
{
    std::uint32_t handle;
    // The unsigned counter wraps, after which fetch_add could hand out 0; that value is skipped
    // and the next one is taken.
    do
        handle = g_nextHandle.fetch_add(1);
    while (handle == 0);
    return handle;
}

std::shared_ptr<Database> findDatabase(DBHANDLE db)
{
    return g_databases.find(db);
}

std::shared_ptr<Note> findNote(NOTEHANDLE note)
{
    return g_notes.find(note);
}

bool processStarted()
{
    return g_processInits.load() > 0;
}

STATUS injected(const char *call, const QString &path, NOTEID noteId)
{
    const LNSTATUS status = notesrt::faults::check(call, path, path, noteId);
    // Fault injection yields a full LNSTATUS, and only its low 16 bits fit a STATUS, so 0x10231
    // would become 0x0231.
    return STATUS(status & 0xFFFF);
}

} // namespace detail

namespace {

using namespace detail;

// A reading position in a note's MIME blob. path and noteId serve only the fault check of each
// ReadMimeStream, and offset is the next byte to read.
struct Stream {
    QString path;
    NOTEID noteId = 0;
    std::unique_ptr<notesrt::BlobReader> reader;
    qint64 offset = 0;
};

HandleTable<Stream> g_streams;

// The file of a path: "server!!path" through the site, else a local file.
bool resolvePath(const QString &path, QString *filePath)
{
    // Only the first "!!" splits server from path, so "srv!!mail/a.nsf" looks up server "srv" and
    // resolves "mail/a.nsf" through the site.
    const qsizetype bang = path.indexOf(QLatin1String("!!"));
    if (bang < 0) {
        *filePath = QFileInfo(path).absoluteFilePath();
        // The absolute path is written even for an empty path, but an empty path still fails.
        return !path.isEmpty();
    }
    notesrt::Site site;
    // Loading the site reports failure as nonzero, and then no server path can be resolved.
    if (notesrt::Site::load(&site))
        return false;
    const notesrt::SiteServer *server = site.findServer(path.left(bang));
    // An unknown server name and a failed resolve both give false.
    return server && notesrt::Site::resolve(*server, path.mid(bang + 2), filePath) == 0;
}

// Where the body of a message starts: after the first empty line.
qint64 headerEnd(const notesrt::BlobReader &reader)
{
    constexpr int kChunk = 4096;
    QByteArray seen;
    // Chunks of 4096 bytes are appended to one buffer, and the whole buffer is searched after each
    // chunk, so a separator split across two chunks is still found. "\r\n\r\n" is tried before
    // "\n\n".
    for (qint64 offset = 0; offset < reader.size(); offset += kChunk) {
        const int count = int(std::min<qint64>(kChunk, reader.size() - offset));
        QByteArray chunk(count, Qt::Uninitialized);
        // A failed read gives 0, so the stream then starts at the first byte with the header
        // included.
        if (reader.read(offset, count, chunk.data()))
            return 0;
        seen += chunk;
        for (const char *separator : {"\r\n\r\n", "\n\n"}) {
            const qsizetype at = seen.indexOf(separator);
            if (at >= 0)
                return at + qsizetype(std::strlen(separator));
        }
    }
    // Without an empty line the whole blob counts as header, and reads return nothing.
    return reader.size();
}

} // namespace

STATUS InitProcess(int, char **)
{
    ++g_processInits;
    return NOERROR;
}

void TermProcess()
{
    decrementAboveZero(g_processInits);
}

STATUS OpenDatabase(const char *path, DBHANDLE *db)
{
    // The handle is cleared before any other check, so every failure leaves *db at 0.
    if (!db)
        return ERR_INVALID_ARGUMENT;
    *db = 0;
    if (g_processInits.load() == 0)
        return ERR_NOT_INITIALIZED;
    if (!path)
        return ERR_DATABASE_OPEN;
    const QString given = QString::fromUtf8(path);
    // The fault check sees the path as given, before it is resolved.
    if (const STATUS f = injected("OpenDatabase", given))
        return f;
    auto database = std::make_shared<Database>();
    database->path = given;
    QString filePath;
    // Resolution and connection failures both give ERR_DATABASE_OPEN. The database enters the
    // table only after its connection opens, so a failure leaves no entry.
    if (!resolvePath(given, &filePath) || notesrt::Connection::open(filePath, &database->connection))
        return ERR_DATABASE_OPEN;
    *db = g_databases.add(std::move(database));
    return NOERROR;
}

STATUS CloseDatabase(DBHANDLE db)
{
    // Gives ERR_INVALID_HANDLE when the table holds no entry for the handle.
    return g_databases.remove(db) ? NOERROR : ERR_INVALID_HANDLE;
}

STATUS OpenNote(DBHANDLE db, NOTEID noteId, std::uint32_t, NOTEHANDLE *note)
{
    if (!note)
        return ERR_INVALID_ARGUMENT;
    *note = 0;
    const auto database = g_databases.find(db);
    if (!database)
        return ERR_INVALID_HANDLE;
    if (const STATUS f = injected("OpenNote", database->path, noteId))
        return f;
    auto opened = std::make_shared<Note>();
    opened->db = database;
    // The open flags are not used. Only the not-found status keeps its own code; every other
    // header failure becomes ERR_NOTE_READ.
    const LNSTATUS status = database->connection->noteHeader(noteId, &opened->header);
    if (status == LNERR_NOTE_NOT_FOUND)
        return ERR_NOTE_NOT_FOUND;
    if (status)
        return ERR_NOTE_READ;
    *note = g_notes.add(std::move(opened));
    return NOERROR;
}

STATUS CloseNote(NOTEHANDLE note)
{
    return g_notes.remove(note) ? NOERROR : ERR_INVALID_HANDLE;
}

bool NoteHasMime(NOTEHANDLE note)
{
    const auto opened = g_notes.find(note);
    return opened && opened->header.hasMime;
}

bool NoteHasMimePart(NOTEHANDLE note)
{
    // Gives the same answer as NoteHasMime, so an unknown handle also gives false.
    return NoteHasMime(note);
}

STATUS OpenMimeStream(NOTEHANDLE note, const char *itemName, std::uint16_t, std::uint32_t flags, MIMEHANDLE *stream)
{
    if (!stream)
        return ERR_INVALID_ARGUMENT;
    *stream = 0;
    const auto opened = g_notes.find(note);
    if (!opened)
        return ERR_INVALID_HANDLE;
    // Only streams opened for reading on the "Body" item are served; a null item name counts as
    // "Body".
    if (!(flags & MIME_STREAM_OPEN_READ) || (itemName && std::strcmp(itemName, "Body") != 0))
        return ERR_INVALID_ARGUMENT;
    if (const STATUS f = injected("OpenMimeStream", opened->db->path, opened->header.id))
        return f;
    if (!opened->header.hasMime)
        return ERR_NO_MIME;
    auto s = std::make_shared<Stream>();
    s->path = opened->db->path;
    s->noteId = opened->header.id;
    if (opened->db->connection->openMimeBlob(opened->header.id, &s->reader))
        return ERR_MIME_READ;
    // Without either header flag, reading starts past the header. For example, "\r\n\r\n" found at
    // byte 116 puts the first read at byte 120.
    if (!(flags & (MIME_STREAM_MIME_INCLUDE_HEADERS | MIME_STREAM_RFC2822_INCLUDE_HEADERS)))
        s->offset = headerEnd(*s->reader);
    *stream = g_streams.add(std::move(s));
    return NOERROR;
}

STATUS ReadMimeStream(char *buffer, std::uint32_t *length, std::uint32_t bufferSize, MIMEHANDLE stream)
{
    if (!length)
        return ERR_INVALID_ARGUMENT;
    *length = 0;
    const auto s = g_streams.find(stream);
    if (!s)
        return ERR_INVALID_HANDLE;
    // A null buffer is accepted only with bufferSize 0, and that call reads nothing.
    if (!buffer && bufferSize > 0)
        return ERR_INVALID_ARGUMENT;
    if (const STATUS f = injected("ReadMimeStream", s->path, s->noteId))
        return f;
    // count is what is left after offset, limited to bufferSize. At the end it is 0, and the call
    // succeeds with *length 0.
    const int count = int(std::min<qint64>(bufferSize, s->reader->size() - s->offset));
    if (count <= 0)
        return NOERROR;
    if (s->reader->read(s->offset, count, buffer))
        return ERR_MIME_READ;
    // The offset advances only after a successful read, so a failed read leaves the position where
    // it was.
    s->offset += count;
    *length = std::uint32_t(count);
    return NOERROR;
}

void CloseMimeStream(MIMEHANDLE stream)
{
    // An unknown handle is ignored.
    g_streams.remove(stream);
}

std::uint16_t GetErrorText(STATUS status, char *buffer, std::uint16_t bufferSize)
{
    const char *text;
    char unknown[40];
    switch (status) {
    case NOERROR: text = "No error"; break;
    case ERR_NOT_INITIALIZED: text = "Notes has not been initialized for this process"; break;
    case ERR_INVALID_HANDLE: text = "Invalid handle"; break;
    case ERR_INVALID_ARGUMENT: text = "Invalid argument"; break;
    case ERR_DATABASE_OPEN:
        text = "Database cannot be opened: the file is missing, locked, damaged or not a Notes database, or the "
               "server path is not valid";
        break;
    case ERR_NOTE_NOT_FOUND: text = "Note not found in the database"; break;
    case ERR_NOTE_READ: text = "Note cannot be read: the database is damaged or locked"; break;
    case ERR_NO_MIME: text = "The note holds no MIME content"; break;
    case ERR_MIME_READ: text = "MIME content of the note cannot be read"; break;
    case ERR_HTML_NOT_INITIALIZED: text = "The HTML converter has not been initialized for this process"; break;
    case ERR_HTML_UNKNOWN_OPTION: text = "Unknown HTML converter option"; break;
    case ERR_HTML_BAD_OPTION: text = "HTML converter option is not of the form name=number"; break;
    case ERR_HTML_NO_BODY: text = "The note has no body to convert to HTML"; break;
    case ERR_HTML_BODY_DAMAGED: text = "The body of the note is damaged and cannot be converted to HTML"; break;
    case ERR_HTML_NOTHING_CONVERTED: text = "The HTML converter holds no converted note or element"; break;
    case ERR_HTML_UNKNOWN_PROPERTY: text = "Unknown HTML converter property"; break;
    case ERR_HTML_NO_SUCH_REFERENCE: text = "The converted note has no reference of that number"; break;
    case ERR_HTML_ELEMENT_NOT_FOUND:
        text = "Element not found: the note has no rich-text item of that name and number, or no image at that offset";
        break;
    case ERR_HTML_OFFSET_BEYOND_TEXT: text = "Offset is beyond the end of the converted text"; break;
    case ERR_HTML_REFERENCE_LOCKED: text = "The reference is locked and cannot be freed"; break;
    case ERR_HTML_REFERENCE_NOT_LOCKED: text = "The reference is not locked"; break;
    case ERR_STOPPED: text = "The work was asked to stop"; break;
    default:
        // An unknown status gets a decimal text built in a local buffer.
        std::snprintf(unknown, sizeof unknown, "Notes error %u", unsigned(status));
        text = unknown;
    }
    // With no buffer or a size of 0, nothing is written and 0 is returned.
    if (!buffer || bufferSize == 0)
        return 0;
    // The text is cut to leave room for the terminating zero, so bufferSize 10 copies at most 9
    // bytes and returns that count.
    const std::uint16_t length = std::uint16_t(std::min<size_t>(std::strlen(text), bufferSize - 1u));
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return length;
}

} // namespace notesapi
