/*
 * Keeps one collector per thread as a stack, pushed by the constructor and popped by the
 * destructor, and stores each distinct reason once; a date loss reserves one reason slot whose
 * text is rebuilt as more fields name the same instant.
 */
#include "notes/item_read_losses.h"

#include "shared/word_list.h"

namespace {

thread_local ItemReadLosses *t_collector = nullptr;

} // namespace

// Saving the previous collector lets nested collectors restore it as they go, in reverse order of
// creation.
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

void ItemReadLosses::NoteDate(qint64 instant, const QString &field, const QString &reason)
{
    if (!t_collector)
        return;
    ItemReadLosses &losses = *t_collector;
    DateLoss *loss = nullptr;
    for (DateLoss &date : losses.m_dates)
        if (date.instant == instant)
            loss = &date;
    if (!loss) {
        // The empty string reserves the slot at index, so the date's reason keeps its place among
        // reasons noted before and after it.
        losses.m_dates.append(DateLoss{instant, {}, reason, losses.m_reasons.size()});
        losses.m_reasons.append(QString());
        loss = &losses.m_dates.last();
    }
    if (loss->fields.contains(field))
        return;
    loss->fields.append(field);
    // Example: fields "A" then "B" holding one instant rewrite the same slot, with "%1" filled by
    // the word list of both.
    losses.m_reasons[loss->index] = loss->reason.arg(shared::wordList(loss->fields));
}
