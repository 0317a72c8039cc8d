#include "export/folder_saver.h"

#include "export/target_session.h"
#include "notes/notes_source.h"
#include "platform/folders/program_folder.h"
#include "shared/work_files.h"

#include <QFileInfo>

void CFolderSaver::SetFolderKindLists(const QStringList *contacts, const QStringList *calendar,
                                      const QStringList *tasks)
{
    m_lists = FolderKindLists { contacts, calendar, tasks };
}

QString CFolderSaver::TargetFolderPath(const QString &folderPath) const
{
    const QString folder = m_strProgramFolder.isEmpty() ? ferry::programFolder() : m_strProgramFolder;
    const bool marker = QFileInfo::exists(folder + shared::kDuplicateFolderMarkerFile.toString());
    return MapTargetFolderPath(folderPath, ReadFolderNamePairs(), marker, m_lists);
}

int CFolderSaver::SaveNotesFolder(const QString &folderPath)
{
    if (!m_pTarget)
        return 0;
    // A folder the engine could not create gets none of its documents; the run
    // goes on with the next folder.
    if (m_pTarget->CreateTargetFolder(TargetFolderPath(folderPath)) && m_pNotes)
        m_pNotes->SaveFolderItems(folderPath);
    return 1;
}
