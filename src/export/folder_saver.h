#pragma once

// CFolderSaver: saves one Notes folder of the job. It turns the Notes folder path
// into the target folder path (folder_name_map.h), has the target session create
// that folder in the target, and then has the Notes source save the folder's
// documents. The main frame embeds one and points it at the Notes source and the
// current target session before each call.

#include "export/folder_name_map.h"

#include <QString>

class CNotesSource;
class CTargetSession;

class CFolderSaver
{
public:
    virtual ~CFolderSaver() = default;

    // Creates the target folder of the Notes folder path and, only when the
    // engine created it, saves the folder's documents; when the engine refused
    // it, the Notes source counts and logs them as not saved with the engine's
    // reason. Once the engine has ended nothing is sent: the Notes source
    // counts the documents with the rest of the file. Returns 1; the folder's
    // outcome is the engine's and the Notes source's to report.
    int SaveNotesFolder(const QString &folderPath);

    // The target path of a Notes folder path with the profile's pairs and the
    // marker file as they are now (both are read anew for every folder).
    QString TargetFolderPath(const QString &folderPath) const;

    // The frame's contact, calendar and task folder lists (not owned).
    void SetFolderKindLists(const QStringList *contacts, const QStringList *calendar, const QStringList *tasks);
    // The folder that holds "DuplicateFolder.txt"; by default the program's own.
    void SetProgramFolder(const QString &folder) { m_strProgramFolder = folder; }

    CNotesSource *m_pNotes = nullptr;    // not owned
    CTargetSession *m_pTarget = nullptr;   // not owned

private:
    FolderKindLists m_lists;
    QString m_strProgramFolder;
};
