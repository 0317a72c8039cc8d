#include "platform/notes/lndatetime.h"

#include "platform/notes/internal.h"
#include "platform/notes/notes_date_text.h"

LNSTATUS LNDatetime::SetDate(LNINT month, LNINT day, LNINT year)
{
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1 || year > 9999)
        return notesrt::finish(LNERR_INVALID_DATETIME);
    m_date = date;
    return LNNOERROR;
}

LNSTATUS LNDatetime::SetTime(LNINT hour, LNINT minute, LNINT second, LNINT hundredth)
{
    if (hundredth < 0 || hundredth > 99)
        return notesrt::finish(LNERR_INVALID_DATETIME);
    const QTime time(hour, minute, second, hundredth * 10);
    if (!time.isValid())
        return notesrt::finish(LNERR_INVALID_DATETIME);
    m_time = time;
    return LNNOERROR;
}

LNSTATUS LNDatetime::GetText(LNString *text) const
{
    if (!text)
        return notesrt::finish(LNERR_INVALID_ARGUMENT);
    *text = LNString(notesrt::formatNotesDateText(m_date, m_time).toUtf8());
    return LNNOERROR;
}

LNDatetime LNDatetime::fromParts(std::optional<QDate> date, std::optional<QTime> time, LNINT zoneMinutes)
{
    LNDatetime value;
    value.m_date = date;
    value.m_time = time;
    value.m_zoneMinutes = zoneMinutes;
    return value;
}
