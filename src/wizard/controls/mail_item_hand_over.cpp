#include "wizard/controls/mail_item_hand_over.h"

#include <QMutexLocker>

bool CMailItemHandOver::Gathered()
{
    return !std::exchange(m_bWaiting, true);
}

bool CMailItemHandOver::AddRow(const QString &text, int itemKind)
{
    QMutexLocker lock(&m_mutex);
    m_batch.rows.emplace_back(text, itemKind);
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
