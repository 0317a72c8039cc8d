#pragma once

// The Notes session and its databases. Databases are local files (any path) or
// databases of the Domino servers of the site (see site.h).

#include "platform/notes/lnviewfolder.h"

#include <memory>

namespace notesrt {
struct DatabaseImpl;
}

class LNDatabase {
public:
    LNDatabase() = default;
    LNBOOL IsNull() const { return m_db ? 0 : 1; }

    // Opens the file read-only. Missing file, not a database, damaged or truncated
    // file, file locked by a writer: each its own status. Open and Close nest.
    LNSTATUS Open();
    LNSTATUS Close();
    LNBOOL IsOpen() const;

    // The path as given ("mail\jdoe.nsf" on a server; the file path of a local one),
    // its last level, and the server ("" for a local database).
    LNString GetFilePath() const;
    LNString GetFileName() const;
    LNString GetServer() const;
    LNString GetTitle() const;

    // Folders and views in their stored order (views only when includeViews).
    LNSTATUS GetViewFolders(LNViewFolderArray *viewFolders, LNBOOL includeViews = 1) const;
    // The document of that note id (not opened).
    LNSTATUS GetDocument(NOTEID noteId, LNDocument *document) const;

private:
    friend class LNNotesSession;
    std::shared_ptr<notesrt::DatabaseImpl> m_db;
};

class LNDatabaseArray {
public:
    LNINT GetCount() const { return LNINT(m_items.size()); }
    LNDatabase operator[](LNINT index) const;

private:
    friend class LNNotesSession;
    QList<LNDatabase> m_items;
};

// Handler for damaged rich text: returning 0 lets the reader go on with what it
// could read (an empty text); any other value makes the read fail.
using LNRTParserErrorHandler = LNSTATUS (*)(LNSTATUS error);

// Database list flags of GetDatabases.
inline constexpr LNINT LNDBLIST_DATABASES = 1;
inline constexpr LNINT LNDBLIST_TEMPLATES = 2;
inline constexpr LNINT LNDBLIST_SUBFOLDERS = 4;

class LNNotesSession {
public:
    // The newest programming-interface version this layer provides.
    static constexpr LNINT kApiVersion = 900;

    LNNotesSession() = default;
    ~LNNotesSession();
    LNNotesSession(const LNNotesSession &) = delete;
    LNNotesSession &operator=(const LNNotesSession &) = delete;

    // Starts the Notes runtime of the process for an interface version up to
    // kApiVersion. Arguments and ini file are accepted and not used.
    LNSTATUS Init(LNINT apiVersion = kApiVersion, int argc = 0, char **argv = nullptr, const char *iniFile = nullptr);
    LNSTATUS Term(LNINT flags = 0);
    LNBOOL IsInitialized() const { return m_initialized ? 1 : 0; }

    // Each thread other than the one that called Init brackets its Notes work with
    // these two; they nest.
    LNSTATUS InitThread();
    LNSTATUS TermThread();

    LNSTATUS SetRTParserErrorHandler(LNRTParserErrorHandler handler);

    // A database object (not opened) for a local file (server "") or a database of a
    // server of the site.
    LNSTATUS GetDatabase(const LNString &path, LNDatabase *database, const LNString &server = LNString()) const;
    // The servers of the site, in its order.
    LNSTATUS GetServerNames(LNText *serverNames) const;
    // The databases of a server below directory ("" = all), by LNDBLIST_* flags.
    LNSTATUS GetDatabases(LNDatabaseArray *databases, const LNString &server, const LNString &directory,
                          LNINT flags) const;

private:
    bool m_initialized = false;
};
