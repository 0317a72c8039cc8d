#include "notes/notes_source.h"

#include "notes/notes_strings.h"

namespace {

// The handler runs on the thread that reads the rich text.
thread_local int t_damagedRichText = 0;

// Damaged rich text is read as far as it goes rather than failing the document;
// the count lets the reader tell that something was lost.
LNSTATUS IgnoreRichTextParserError(LNSTATUS)
{
    ++t_damagedRichText;
    return 0;
}

} // namespace

int CNotesSource::DamagedRichTextCount()
{
    return t_damagedRichText;
}

CNotesSource::CNotesSource() = default;

CNotesSource::~CNotesSource() = default;

int CNotesSource::InitNotes()
{
    LNSetThrowAllErrorsGlobal(true);
    if (m_bSessionOpen)
        CloseNotes();
    try {
        m_nLastStatus = m_session.Init(802, 0, nullptr, nullptr);
        if (m_nLastStatus == LNNOERROR)
            m_nLastStatus = m_session.SetRTParserErrorHandler(IgnoreRichTextParserError);
    } catch (const LNStatusError &error) {
        m_nLastStatus = error.GetStatus();
    }
    if (m_nLastStatus != LNNOERROR) {
        m_strLastError = QStringLiteral("Unable to initlise lotus notes");
        m_bSessionOpen = 0;
        return 0;
    }
    m_bSessionOpen = 1;
    return 1;
}

void CNotesSource::CloseNotes()
{
    CloseDatabase();
    if (m_bSessionOpen) {
        try {
            m_session.Term(0);
        } catch (const LNStatusError &) {
            // The session is given up either way.
        }
        m_bSessionOpen = 0;
    }
}

void CNotesSource::CloseDatabase()
{
    if (m_bDatabaseOpen) {
        try {
            m_database.Close();
        } catch (const LNStatusError &) {
            // A database that will not close is let go all the same.
        }
        m_bDatabaseOpen = 0;
    }
    if (m_bDbHandleOpen)
        CloseNsfDbHandle();
    m_bDbHandleOpen = 0;
}

void CNotesSource::SetErrorText(const QString &text)
{
    m_strLastError = text;
}

QString CNotesSource::GetErrorText() const
{
    return m_strLastError;
}

void CNotesSource::SetNotesError(LNSTATUS status)
{
    m_nLastStatus = status;
    SetErrorText(NotesErrorText(status));
}

void CNotesSource::SetMainFrame(INotesMainFrame *frame)
{
    m_pMainFrame = frame;
}

void CNotesSource::SetWaitDialog(IWaitDialog *dialog)
{
    m_pWaitDlg = dialog;
}

void CNotesSource::SetFolderTree(IFolderTree *tree)
{
    m_pFolderTree = tree;
}

void CNotesSource::SetSaveProgress(IProgressBar *itemBar, IProgressBar *stepBar)
{
    m_pItemProgress = itemBar;
    m_pStepProgress = stepBar;
}

void CNotesSource::SetSavingMode(int mode)
{
    m_nSavingMode = mode;
}

void CNotesSource::SetMarkUnread(int flag)
{
    m_bMarkUnread = flag;
}

void CNotesSource::SetFolderKindLists(const QStringList *contacts, const QStringList *calendar,
                                      const QStringList *tasks)
{
    m_pContactFolders = contacts;
    m_pCalendarFolders = calendar;
    m_pTaskFolders = tasks;
}

void CNotesSource::RequestStop()
{
    m_stop.RequestStop();
}

void CNotesSource::ClearStop()
{
    m_stop.ClearStop();
}
