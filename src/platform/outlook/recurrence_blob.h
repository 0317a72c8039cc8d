#pragma once
// The recurrence of an appointment as Outlook stores it: the appointment
// recurrence pattern blob (PidLidAppointmentRecur) and the values derived from
// it, written from the settings of a recurrence pattern object.

#include "platform/pst/property.h"

#include <QDate>
#include <QList>
#include <QTime>

#include <optional>

namespace outlook {

// The most occurrences of a series that ends after a count, as Outlook takes
// it (its form and Exchange take 1 to 999). A series that ends by a date holds
// every occurrence up to that date, however many.
inline constexpr int kMaxOccurrences = 999;
// The last day of an occurrence: the blob holds its days as minutes from 1601
// in 32 bits, which end in the year 9767.
QDate lastSeriesDay();

struct RecurrenceSettings {
    // 0 daily, 1 weekly, 2 monthly, 3 monthly by position, 5 yearly, 6 yearly by position
    int type = 1;
    int interval = 1;
    int dayOfWeekMask = 0;   // bit 0 Sunday ... bit 6 Saturday; 0: the start's weekday
    int dayOfMonth = 0;      // 0: the start's day
    int instance = 0;        // 1..4, 5 = last; 0: 1
    int monthOfYear = 0;     // 1..12; 0: the start's month
    int occurrences = 0;     // 0: not given; at most kMaxOccurrences
    std::optional<QDate> patternStart;
    std::optional<QDate> patternEnd;
    bool noEndDate = false;
    std::optional<QTime> startTime; // time of day of each occurrence (local)
    int durationMinutes = -1;       // -1: from the appointment
};

struct RecurrenceBlob {
    pst::Bytes bytes;
    QDate start;
    QDate end;          // last occurrence's date; invalid when the series has no end
    int occurrences = 0;
    int recurrenceType = 0; // PidLidRecurrenceType: 1 daily, 2 weekly, 3 monthly, 4 yearly
    QString description;
};

// The settings completed from the appointment's start and duration, the start
// being the wall-clock time of the zone the series is written in: the pattern's
// days and times are that zone's.
RecurrenceBlob buildRecurrenceBlob(const RecurrenceSettings &settings, const QDateTime &appointmentStart, int appointmentMinutes);

// The days of the occurrences the blob of these settings gives, in order: every
// one of a series that ends, at most `limit` of one that does not (and never
// more than `limit`), none after lastSeriesDay(). appointmentStart is the day
// of the appointment's start in the series' zone.
QList<QDate> recurrenceDates(const RecurrenceSettings &settings, const QDate &appointmentStart, int limit);

} // namespace outlook
