#include "platform/notes/lndatetime.h"

#include "platform/clock/local_time.h"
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

namespace {

// The machine's local date and time of the instant given by a wall-clock time and
// its offset from UTC; nothing when the local day is not one of the years 1 to 9999.
bool toLocalTime(QDate *date, QTime *time, int zoneMinutes)
{
    const std::optional<ferry::LocalTime> local = ferry::localTimeAt(ferry::instantOfZonedTime(*date, *time, zoneMinutes));
    if (!local)
        return false;
    *date = local->date;
    *time = local->time;
    return true;
}

} // namespace

LNSTATUS LNDatetime::GetText(LNString *text) const
{
    if (!text)
        return notesrt::finish(LNERR_INVALID_ARGUMENT);
    std::optional<QDate> date = m_date;
    std::optional<QTime> time = m_time;
    if (m_date && m_time) {
        // The stored wall-clock time less its offset is the instant; the text shows
        // that instant in the machine's local time. Only a value with both a date and
        // a time names an instant: a date alone or a time alone is shown as stored.
        // Near the ends of the calendar the local day may fall outside the years 1 to
        // 9999 that a date text can hold: then the stored wall-clock time stands.
        QDate localDate = *m_date;
        QTime localTime = *m_time;
        if (toLocalTime(&localDate, &localTime, m_zoneMinutes)) {
            date = localDate;
            time = localTime;
        }
    }
    char buffer[notesrt::kNotesDateTextMax];
    *text = LNString(QByteArray(buffer, notesrt::writeNotesDateText(date, time, buffer)));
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
