/*
 * Ends a running job: raises cancel, invalidates its result, then joins.
 */
#include "targets/dialog_worker.h"

void CDialogWorker::Stop()
{
    if (!m_thread.joinable())
        return;
    m_cancel = true;
    ++m_generation;
    m_thread.join();
}
