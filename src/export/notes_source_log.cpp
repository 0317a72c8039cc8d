// CNotesSource::WriteLog: the wizard's program log "log.txt" in the system
// temporary folder.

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
