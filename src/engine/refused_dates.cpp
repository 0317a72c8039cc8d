/*
 * Gathers one item's refused dates, merged by their trimmed text, until WriteLosses logs them and
 * forgets them.
 */
#include "engine/refused_dates.h"

#include "engine/log_manager.h"
#include "shared/word_list.h"

void RefusedDates::Refuse(const QString &field, const QString &text, const QString &reason)
{
    const QString date = text.trimmed();
    for (Refused &refused : m_dates) {
        // A date is matched on its trimmed text; the first reason given for it is kept, later
        // reasons are dropped.
        if (refused.text == date) {
            if (!refused.fields.contains(field))
                refused.fields.append(field);
            return;
        }
    }
    m_dates.append(Refused{date, {field}, reason});
}

void RefusedDates::WriteLosses(CLogManager &log)
{
    for (const Refused &refused : std::as_const(m_dates)) {
        log.WriteItemLoss(QStringLiteral("Failed : %1 cannot be set to \"%2\" with error : %3"),
                          shared::wordList(refused.fields), refused.text, refused.reason);
    }
    // Cleared so the next item starts with no losses.
    m_dates.clear();
}
