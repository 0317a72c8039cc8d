// CNotesSource::WriteLog: the wizard's program log "log.txt" in the system
// temporary folder; WriteLossLog, which also gives the line to the migration log.

#include "notes/main_frame_link.h"
#include "notes/notes_source.h"
#include "platform/folders/user_folders.h"
#include "platform/folders/work_file.h"
#include "platform/text/one_byte_text.h"
#include "platform/text/text_mode_file.h"
#include "shared/work_files.h"

bool CNotesSource::WriteLog(const QString &text, QString *failure)
{
    const ferry::FolderResult folder = ferry::systemTempFolder();
    if (!folder.ok()) {
        if (failure)
            *failure = folder.error;
        return false;
    }
    // The line ends in CR LF written through text mode, so the file holds
    // CR CR LF, as the log has always held. A character the log cannot hold
    // (above U+00FF) is "?", so that the rest of the line and its end follow.
    const QByteArray line =
        ferry::toTextModeLineEnds(ferry::toOneBytePerCharWithQuestionMarks(text + QStringLiteral("\r\n")));
    ferry::WorkFileError error;
    if (ferry::writeWorkFile(folder.path + shared::kProgramLogFile.toString(), line, ferry::WorkFileMode::Append,
                             &error))
        return true;
    if (failure)
        *failure = error.reason;
    return false;
}

void CNotesSource::WriteLossLog(const QString &text)
{
    QString failure;
    const bool written = WriteLog(text, &failure);
    if (m_pMainFrame) {
        if (!written && failure != m_strProgramLogFailure)
            m_pMainFrame->WriteMigrationLog(QStringLiteral("The program log could not be written: ") + failure);
        m_pMainFrame->WriteMigrationLog(text);
    }
    m_strProgramLogFailure = written ? QString() : failure;
}
