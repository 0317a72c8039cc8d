#include "notes/item_read_losses.h"

namespace {

thread_local ItemReadLosses *t_collector = nullptr;

} // namespace

ItemReadLosses::ItemReadLosses() : m_before(t_collector)
{
    t_collector = this;
}

ItemReadLosses::~ItemReadLosses()
{
    t_collector = m_before;
}

void ItemReadLosses::Note(const QString &reason)
{
    if (t_collector && !t_collector->m_reasons.contains(reason))
        t_collector->m_reasons.append(reason);
}
