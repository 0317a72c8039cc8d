#pragma once

// A Notes date/time value: a date and a time, a date only, or a time only. The value
// is the wall-clock time as stored with the offset of its zone; its parts (GetYear ...
// GetHundredth) are that stored wall-clock time. Its text form is fixed, month first,
// US English (see notes_date_text.h), and shows what a Notes client shows: a date with
// a time as the machine's local time of the instant it names, a date alone or a time
// alone as stored.

#include "platform/notes/lnstring.h"

#include <QDate>
#include <QTime>

#include <optional>

class LNDatetime {
public:
    LNDatetime() = default;

    // Sets the date part (month 1-12, day, year 1-9999); the time part is kept.
    LNSTATUS SetDate(LNINT month, LNINT day, LNINT year);
    // Sets the time part (24-hour clock); the date part is kept.
    LNSTATUS SetTime(LNINT hour, LNINT minute, LNINT second, LNINT hundredth = 0);

    // "MM/DD/YYYY hh:mm:ss AM" (the local time of the stored instant), "MM/DD/YYYY" or
    // "hh:mm:ss AM" (as stored); "" when nothing is set.
    LNSTATUS GetText(LNString *text) const;

    LNBOOL IsDateSet() const { return m_date.has_value(); }
    LNBOOL IsTimeSet() const { return m_time.has_value(); }
    LNINT GetYear() const { return m_date ? m_date->year() : 0; }
    LNINT GetMonth() const { return m_date ? m_date->month() : 0; }
    LNINT GetDay() const { return m_date ? m_date->day() : 0; }
    LNINT GetHour() const { return m_time ? m_time->hour() : 0; }
    LNINT GetMinute() const { return m_time ? m_time->minute() : 0; }
    LNINT GetSecond() const { return m_time ? m_time->second() : 0; }
    LNINT GetHundredth() const { return m_time ? m_time->msec() / 10 : 0; }
    // Offset of the stored wall-clock time from UTC, in minutes east.
    LNINT GetZoneOffset() const { return m_zoneMinutes; }
    void SetZoneOffset(LNINT minutesEast) { m_zoneMinutes = minutesEast; }

    std::optional<QDate> date() const { return m_date; }
    std::optional<QTime> time() const { return m_time; }
    static LNDatetime fromParts(std::optional<QDate> date, std::optional<QTime> time, LNINT zoneMinutes = 0);

    bool operator==(const LNDatetime &) const = default;

private:
    std::optional<QDate> m_date;
    std::optional<QTime> m_time;
    LNINT m_zoneMinutes = 0;
};
