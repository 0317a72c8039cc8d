#include "notes/notes_thread.h"

NotesThreadScope::NotesThreadScope()
{
    try {
        m_status = m_threadSession.InitThread();
    } catch (const LNStatusError &error) {
        m_status = error.GetStatus();
    }
}

NotesThreadScope::~NotesThreadScope()
{
    if (m_status != LNNOERROR)
        return;
    try {
        m_threadSession.TermThread();
    } catch (const LNStatusError &) {
        // Ending the thread's Notes work cannot fail in a way the thread could mend.
    }
}
