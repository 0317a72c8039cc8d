/*
 * Implements the session and database calls on process-wide state: a count of initialized sessions
 * decides whether the runtime is started, a per-thread counter brackets thread work, and a stored
 * handler decides in handleRichTextError whether damaged rich text is ignored. A session hands out
 * LNDatabase objects that only hold a DatabaseImpl with path, server and resolved file path;
 * LNDatabase::Open then creates the Connection that GetTitle, GetViewFolders and GetDocument
 * require and share with the notes they make. Every failing public call passes its status through
 * finish before returning it.
 */
#include "platform/notes/lnsession.h"

#include "platform/notes/fault_injection.h"
#include "platform/notes/impl.h"
#include "platform/notes/internal.h"
#include "platform/notes/site.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace notesrt {
namespace {

// Sessions with Init done and Term not yet, counted over the whole process, so the runtime counts
// as started while any one session is initialized.
std::atomic<int> g_sessions{0};
std::atomic<LNRTParserErrorHandler> g_rtHandler{nullptr};
// InitThread calls of this thread not yet matched by TermThread; TermThread does not look at the
// runtime, so it still works after the last Term.
thread_local int t_threadInits = 0;

bool runtimeStarted()
{
    return g_sessions.load() > 0;
}

QString toQString(const LNString &s)
{
    // Invalid UTF-8 bytes are replaced by QString's decoding here, not reported.
    return QString::fromUtf8(s.bytes());
}

// The connection of an open database, or the status that says why there is none.
LNSTATUS openConnection(const std::shared_ptr<DatabaseImpl> &db, std::shared_ptr<Connection> *connection)
{
    *connection = db ? db->current() : nullptr;
    // A null db gives LNERR_NULL_OBJECT; a db whose current() gives no connection gives
    // LNERR_DATABASE_NOT_OPEN.
    if (*connection)
        return LNNOERROR;
    return db ? LNERR_DATABASE_NOT_OPEN : LNERR_NULL_OBJECT;
}

// The site for a session call that lists what it holds: the runtime must be started
// and no fault injected for `call`.
LNSTATUS loadSite(const char *call, Site *site)
{
    if (!runtimeStarted())
        return LNERR_NOT_INITIALIZED;
    if (const LNSTATUS f = faults::check(call))
        return f;
    return Site::load(site);
}

} // namespace

LNSTATUS loadDocument(const std::shared_ptr<DatabaseImpl> &db, const std::shared_ptr<Connection> &connection,
                      NOTEID id, std::shared_ptr<NoteImpl> *document)
{
    // Only the header is read here; the items are read later by LNDocument::Open. On any failure
    // *document keeps its earlier value.
    auto note = std::make_shared<NoteImpl>();
    note->db = db;
    note->connection = connection;
    if (const LNSTATUS status = connection->noteHeader(id, &note->header))
        return status;
    // A note of any other class, such as a view, is refused, so GetDocument only hands out
    // documents.
    if (note->header.noteClass != kNoteClassDocument)
        return LNERR_NOT_A_DOCUMENT;
    *document = std::move(note);
    return LNNOERROR;
}

LNSTATUS DatabaseImpl::fault(const char *call, NOTEID noteId) const
{
    return faults::check(call, path, filePath, noteId);
}

LNSTATUS handleRichTextError(LNSTATUS error, bool *ignore)
{
    // The handler is loaded once per call, so a concurrent SetRTParserErrorHandler affects later
    // errors only. ignore is true only when a handler is installed and returns 0; the error is
    // returned unchanged either way.
    const LNRTParserErrorHandler handler = g_rtHandler.load();
    *ignore = handler && handler(error) == 0;
    return error;
}

} // namespace notesrt

using namespace notesrt;

// ---- LNNotesSession -------------------------------------------------------

LNNotesSession::~LNNotesSession()
{
    // A session destroyed while initialized gives back its count, so a missing Term does not leave
    // the runtime counted as started.
    if (m_initialized)
        Term(0);
}

LNSTATUS LNNotesSession::Init(LNINT apiVersion, int, char **, const char *)
{
    // A second Init of the same session succeeds without counting again, so one Term balances it.
    if (m_initialized)
        return LNNOERROR;
    // Accepted versions run from 1 to kApiVersion: 900 passes, 0 and 901 fail.
    if (apiVersion <= 0 || apiVersion > kApiVersion)
        return finish(LNERR_API_VERSION);
    if (const LNSTATUS f = faults::check("LNNotesSession::Init"))
        return finish(f);
    m_initialized = true;
    // Counted only after every check has passed, so a failed Init leaves g_sessions unchanged.
    ++g_sessions;
    return LNNOERROR;
}

LNSTATUS LNNotesSession::Term(LNINT)
{
    if (!m_initialized)
        return finish(LNERR_NOT_INITIALIZED);
    m_initialized = false;
    --g_sessions;
    return LNNOERROR;
}

LNSTATUS LNNotesSession::InitThread()
{
    if (!runtimeStarted())
        return finish(LNERR_NOT_INITIALIZED);
    ++t_threadInits;
    return LNNOERROR;
}

LNSTATUS LNNotesSession::TermThread()
{
    if (t_threadInits == 0)
        return finish(LNERR_THREAD_NOT_INITIALIZED);
    --t_threadInits;
    return LNNOERROR;
}

LNSTATUS LNNotesSession::SetRTParserErrorHandler(LNRTParserErrorHandler handler)
{
    g_rtHandler.store(handler);
    return LNNOERROR;
}

LNSTATUS LNNotesSession::GetDatabase(const LNString &path, LNDatabase *database, const LNString &server) const
{
    if (!database)
        return finish(LNERR_INVALID_ARGUMENT);
    if (!runtimeStarted())
        return finish(LNERR_NOT_INITIALIZED);
    auto impl = std::make_shared<DatabaseImpl>();
    impl->path = toQString(path);
    impl->server = toQString(server);
    // The faults::check result comes before the empty-path check, so it wins even for an empty
    // path.
    if (const LNSTATUS f = impl->fault("LNNotesSession::GetDatabase"))
        return finish(f);
    if (impl->path.isEmpty())
        return finish(LNERR_INVALID_ARGUMENT);
    if (impl->server.isEmpty()) {
        // A local path is made absolute against the current directory at this call, so a later
        // change of directory does not change the file used.
        impl->filePath = QFileInfo(impl->path).absoluteFilePath();
    } else {
        Site site;
        // The site is read afresh on each call; the file path is what Site::resolve gives for that
        // server and path.
        LNSTATUS status = Site::load(&site);
        if (status)
            return finish(status);
        const SiteServer *s = site.findServer(impl->server);
        if (!s)
            return finish(LNERR_SERVER_NOT_FOUND);
        status = Site::resolve(*s, impl->path, &impl->filePath);
        if (status)
            return finish(status);
    }
    // database changes only on success; every failure leaves its earlier value.
    database->m_db = std::move(impl);
    return LNNOERROR;
}

LNSTATUS LNNotesSession::GetServerNames(LNText *serverNames) const
{
    if (!serverNames)
        return finish(LNERR_INVALID_ARGUMENT);
    // serverNames is replaced, not appended to, and only once the site has loaded.
    Site site;
    if (const LNSTATUS status = loadSite("LNNotesSession::GetServerNames", &site))
        return finish(status);
    *serverNames = LNText();
    for (const SiteServer &s : site.servers())
        serverNames->Append(LNString(s.name.toUtf8()));
    return LNNOERROR;
}

LNSTATUS LNNotesSession::GetDatabases(LNDatabaseArray *databases, const LNString &server, const LNString &directory,
                                      LNINT flags) const
{
    if (!databases)
        return finish(LNERR_INVALID_ARGUMENT);
    Site site;
    if (const LNSTATUS status = loadSite("LNNotesSession::GetDatabases", &site))
        return finish(status);
    const SiteServer *s = site.findServer(toQString(server));
    if (!s)
        return finish(LNERR_SERVER_NOT_FOUND);
    databases->m_items.clear();
    // Each listed path goes through GetDatabase with the same server, so it is resolved the same
    // way; a path that fails there is left out and the call still returns LNNOERROR.
    for (const QString &path : Site::listDatabases(*s, toQString(directory), flags)) {
        LNDatabase db;
        const LNSTATUS status = GetDatabase(LNString(path.toUtf8()), &db, server);
        if (status == LNNOERROR)
            databases->m_items.append(db);
    }
    return LNNOERROR;
}

// ---- LNDatabase -----------------------------------------------------------

LNSTATUS LNDatabase::Open()
{
    if (!m_db)
        return finish(LNERR_NULL_OBJECT);
    if (const LNSTATUS f = m_db->fault("LNDatabase::Open"))
        return finish(f);
    // The lock covers count and connection, so copies of one LNDatabase opening at once create a
    // single connection.
    std::lock_guard lock(m_db->mutex);
    // Already open: only the count grows, so two Opens and one Close leave it open.
    if (m_db->openCount > 0) {
        ++m_db->openCount;
        return LNNOERROR;
    }
    std::shared_ptr<Connection> connection;
    const LNSTATUS status = Connection::open(m_db->filePath, &connection);
    if (status)
        return finish(status);
    m_db->connection = std::move(connection);
    // Connection and count are set only after Connection::open succeeded, so a failed first Open
    // leaves the database closed.
    m_db->openCount = 1;
    return LNNOERROR;
}

LNSTATUS LNDatabase::Close()
{
    if (!m_db)
        return finish(LNERR_NULL_OBJECT);
    std::lock_guard lock(m_db->mutex);
    if (m_db->openCount == 0)
        return finish(LNERR_DATABASE_NOT_OPEN);
    // The connection is dropped only when the last Open is matched; notes and view folders made
    // earlier keep their own shared_ptr to it.
    if (--m_db->openCount == 0)
        m_db->connection.reset();
    return LNNOERROR;
}

LNBOOL LNDatabase::IsOpen() const
{
    return m_db && m_db->current() ? 1 : 0;
}

LNString LNDatabase::GetFilePath() const
{
    return m_db ? LNString(m_db->path.toUtf8()) : LNString();
}

LNString LNDatabase::GetFileName() const
{
    if (!m_db)
        return {};
    QString path = m_db->path;
    // Backslashes count as separators too, so "mail\jdoe.nsf" gives "jdoe.nsf"; a path ending in a
    // separator gives an empty name.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return LNString(path.section(QLatin1Char('/'), -1).toUtf8());
}

LNString LNDatabase::GetServer() const
{
    return m_db ? LNString(m_db->server.toUtf8()) : LNString();
}

LNString LNDatabase::GetTitle() const
{
    std::shared_ptr<Connection> connection;
    if (const LNSTATUS status = openConnection(m_db, &connection)) {
        finish(status);
        return {};
    }
    QByteArray title;
    if (const LNSTATUS status = connection->info("title", &title)) {
        // LNERR_NOTE_NOT_FOUND from info is reported as LNERR_DATABASE_DAMAGED; on any failure the
        // title is empty.
        finish(status == LNERR_NOTE_NOT_FOUND ? LNERR_DATABASE_DAMAGED : status);
        return {};
    }
    return LNString(title);
}

LNSTATUS LNDatabase::GetViewFolders(LNViewFolderArray *viewFolders, LNBOOL includeViews) const
{
    if (!viewFolders)
        return finish(LNERR_INVALID_ARGUMENT);
    std::shared_ptr<Connection> connection;
    if (const LNSTATUS status = openConnection(m_db, &connection))
        return finish(status);
    // m_db is known non-null here because openConnection succeeded.
    if (const LNSTATUS f = m_db->fault("LNDatabase::GetViewFolders"))
        return finish(f);
    QList<StoredViewFolder> stored;
    if (const LNSTATUS status = connection->viewFolders(&stored))
        return finish(status);
    // Cleared only after the stored list was read, so a failed read keeps the old entries.
    viewFolders->m_items.clear();
    for (const StoredViewFolder &vf : stored) {
        // Folders are always kept; views only when includeViews is nonzero.
        if (!vf.isFolder && !includeViews)
            continue;
        // Each entry becomes a view-class note sharing this connection, built only from the stored
        // id, name and kind, with nothing more read here.
        auto note = std::make_shared<NoteImpl>();
        note->db = m_db;
        note->connection = connection;
        note->header.id = NOTEID(vf.id);
        note->header.noteClass = kNoteClassView;
        note->isViewFolder = true;
        note->viewFolderId = vf.id;
        note->viewFolderName = vf.name;
        note->isFolder = vf.isFolder;
        LNViewFolder folder;
        folder.m_note = std::move(note);
        viewFolders->m_items.append(folder);
    }
    return LNNOERROR;
}

LNSTATUS LNDatabase::GetDocument(NOTEID noteId, LNDocument *document) const
{
    if (!document)
        return finish(LNERR_INVALID_ARGUMENT);
    std::shared_ptr<Connection> connection;
    if (const LNSTATUS status = openConnection(m_db, &connection))
        return finish(status);
    if (const LNSTATUS f = m_db->fault("LNDatabase::GetDocument", noteId))
        return finish(f);
    // On failure document keeps its earlier note.
    if (const LNSTATUS status = loadDocument(m_db, connection, noteId, &document->m_note))
        return finish(status);
    return LNNOERROR;
}

LNDatabase LNDatabaseArray::operator[](LNINT index) const
{
    return elementAt<LNDatabase>(m_items, index);
}
