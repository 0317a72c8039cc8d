/*
 * Lists the servers the session knows and the databases on one server. Both functions fill the
 * caller's lists and return 1, or return 0 with the last error text set. A returned failure status
 * gets a fixed message, and a thrown one gets the Notes text through SetNotesError.
 */
#include "notes/notes_source.h"

#include "notes/notes_strings.h"

int CNotesSource::ListServers(QStringList &serverList)
{
    try {
        LNText names;
        m_nLastStatus = m_session.GetServerNames(&names);
        if (m_nLastStatus != LNNOERROR) {
            m_strLastError = QStringLiteral("Unable to find server, please try after some time");
            return 0;
        }
        // Each name is read in its own try, so one unreadable name does not drop the rest.
        for (LNINT i = 0; i < names.GetCount(); ++i) {
            try {
                serverList.append(ToCString(names[i]));
            } catch (const LNStatusError &) {
                // A server whose name cannot be read is left out.
            }
        }
        return 1;
    } catch (const LNStatusError &error) {
        SetNotesError(error.GetStatus());
        return 0;
    }
}

int CNotesSource::ListServerDatabases(const QString &server, QStringList &pathList, QStringList &nameList)
{
    try {
        LNDatabaseArray databases;
        m_nLastStatus = m_session.GetDatabases(&databases, ToLNString(server), LNString(""), 5);
        if (m_nLastStatus != LNNOERROR) {
            m_strLastError = QStringLiteral("Unable to find database from server, please try after some time");
            return 0;
        }
        // A server with no databases is reported as a failure, not as an empty list.
        if (databases.GetCount() == 0) {
            m_strLastError = QStringLiteral("No file found in selected server");
            return 0;
        }
        // A stop request ends the scan early, but the function still returns 1 with the databases
        // gathered so far.
        for (LNINT i = 0; i < databases.GetCount() && !StopRequested(); ++i) {
            LNDatabase database = databases[i];
            try {
                ThrowIfNotesError(database.Open());
            } catch (const LNStatusError &) {
                continue; // a database that cannot be opened is not offered
            }
            try {
                // Both texts are read before either is listed, so the lists stay aligned.
                const QString path = ToCString(database.GetFilePath());
                const QString name = ToCString(database.GetFileName());
                pathList.append(path);
                nameList.append(name);
            } catch (const LNStatusError &) {
            }
            try {
                // A failure to close is ignored, and the database stays listed.
                database.Close();
            } catch (const LNStatusError &) {
            }
        }
        return 1;
    } catch (const LNStatusError &error) {
        SetNotesError(error.GetStatus());
        return 0;
    }
}
