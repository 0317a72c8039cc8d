/*
 * Gathers a worker's row calls into one batch under the mutex; only the first call after each take
 * returns true, so the list's thread is signalled once per batch.
 */
#include "wizard/controls/mail_item_hand_over.h"

#include <QMutexLocker>

bool CMailItemHandOver::Gathered()
{
    // Callers hold the mutex; this sets the flag and reports whether it was clear before.
    return !std::exchange(m_bWaiting, true);
}

bool CMailItemHandOver::AddRow(const QString &text, int itemKind)
{
    MailItemRow row(text, itemKind);
    QMutexLocker lock(&m_mutex);
    m_batch.rows.push_back(std::move(row));
    return Gathered();
}

bool CMailItemHandOver::SetLastRowText(int column, const QString &text)
{
    QMutexLocker lock(&m_mutex);
    if (m_batch.rows.empty())
        m_batch.lastRowTexts.emplace_back(column, text);
    else
        m_batch.rows.back().SetText(column, text);
    return Gathered();
}

bool CMailItemHandOver::SetLastRowData(quint32 data)
{
    QMutexLocker lock(&m_mutex);
    if (m_batch.rows.empty())
        m_batch.lastRowData = data;
    else
        m_batch.rows.back().noteId = data;
    return Gathered();
}

CMailItemHandOver::Batch CMailItemHandOver::Take()
{
    QMutexLocker lock(&m_mutex);
    m_bWaiting = false;
    return std::exchange(m_batch, Batch());
}

std::optional<CMailItemHandOver::Batch> CMailItemHandOver::TryTake()
{
    // Fails at once while a worker holds the lock, instead of blocking the caller.
    if (!m_mutex.tryLock())
        return std::nullopt;
    m_bWaiting = false;
    Batch batch = std::exchange(m_batch, Batch());
    m_mutex.unlock();
    return batch;
}
