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
    const QString target = TargetFolderPath(folderPath);
    CEngineClient &engine = m_pTarget->GetEngineClient();
    const bool created = !engine.HasEngineEnded() && m_pTarget->CreateTargetFolder(target);
    // Once the engine has ended (before the folder or while it was created),
    // the folder is neither sent nor refused: its documents count with the
    // rest of the file (SaveFolderItems).
    if (created || engine.HasEngineEnded()) {
        if (m_pNotes)
            m_pNotes->SaveFolderItems(folderPath);
        return 1;
    }
    // A folder the engine could not create gets none of its documents: they are
    // counted and logged as not saved, and the run goes on with the next folder.
    if (m_pNotes) {
        const QStringList reasons = m_pTarget->GetEngineClient().GetEngineReasons();
        const QString why = reasons.isEmpty() ? QStringLiteral("the engine did not create it")
                                              : reasons.join(QStringLiteral("; "));
        m_pNotes->SaveFolderItems(folderPath,
                                  QStringLiteral("The target folder \"%1\" was refused: %2").arg(target, why));
    }
    return 1;
}
