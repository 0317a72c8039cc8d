// CNotesSource::ItemWorkFolder and RemoveItemWorkFiles: the work folder of the
// item files and the removal of exactly the files written for one document, with
// the message read for it.

#include "export/converter_files.h"
#include "notes/notes_source.h"
#include "notes/notes_strings.h"

#include <utility>

QString CNotesSource::ItemWorkFolder()
{
    if (m_workFiles.folder().isEmpty())
        m_workFiles.setFolder(GetWorkFolder());
    return m_workFiles.folder();
}

void CNotesSource::RemoveItemWorkFiles()
{
    m_mimeMessage.reset();
    m_workFiles.removeAll();
    if (std::exchange(m_bConverterFilesWritten, false) && !m_workFiles.folder().isEmpty())
        DeleteConverterFiles(m_workFiles.folder());
}
