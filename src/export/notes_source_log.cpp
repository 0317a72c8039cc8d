// CNotesSource::WriteLog: the wizard's program log "log.txt" in the system
// temporary folder; WriteLossLog, which also gives the line to the migration log.

#include "notes/main_frame_link.h"
#include "notes/notes_source.h"
#include "platform/folders/user_folders.h"
#include "platform/text/text_mode_file.h"
#include "shared/work_files.h"

void CNotesSource::WriteLog(const QString &text)
{
    const ferry::FolderResult folder = ferry::systemTempFolder();
    if (!folder.ok())
        return;
    // The line ends in CR LF written through text mode, so the file holds
    // CR CR LF, as the log has always held.
    ferry::writeOneBytePerCharFile(folder.path + shared::kProgramLogFile.toString(), text + QStringLiteral("\r\n"),
                                   ferry::WriteMode::Append);
}

void CNotesSource::WriteLossLog(const QString &text)
{
    WriteLog(text);
    if (m_pMainFrame)
        m_pMainFrame->WriteMigrationLog(text);
}
