#include "engine/calendar_series.h"

#include "engine/error_text.h"
#include "engine/import_log.h"
#include "engine/item_recurrence.h"
#include "engine/log_manager.h"
#include "engine/notes_time_zone.h"
#include "engine/record_dates.h"
#include "platform/clock/zone_rule.h"
#include "platform/notes/notes_date_text.h"
#include "platform/outlook/dispids.h"
#include "platform/outlook/recurrence_blob.h"
#include "platform/outlook/time_zone_blobs.h"

#include <QStringList>
#include <QTimeZone>

#include <algorithm>

using outlook::DispatchRef;
using outlook::Variant;
namespace item = outlook::dispid::item;
namespace recurrence = outlook::dispid::recurrence;

namespace {

const QDate kAutomationDayZero(1899, 12, 30);
constexpr qint64 kMSecsPerDay = 86400000;
// The longest length an entry is taken with: the years of the dates a store holds.
constexpr qint64 kLongestSeconds = 10000LL * 366 * 86400;
constexpr int kBinaryType = 0x0102;
constexpr int kTextType = 0x001F;
constexpr int kTimeZoneStruct = 0x8233;
constexpr int kTimeZoneDescription = 0x8234;
constexpr int kStartDisplayZone = 0x825E;
constexpr int kEndDisplayZone = 0x825F;
constexpr int kRecurZone = 0x8260;

// One occurrence: as the record gives it (a local time, or an all-day entry's
// day) and as the series' zone shows it.
struct Occurrence {
    QString text;
    qint64 instant = 0;
    QDate day;  // in the series' zone
    QTime time; // in the series' zone
};

struct SeriesZone {
    ferry::ZoneRule rule;
    QString name;
};

// The local time of an instant as a date text of the record.
QString LocalText(qint64 instant, bool dayOnly)
{
    const std::optional<ferry::LocalTime> local = ferry::localTimeAt(instant);
    if (!local)
        return QString::number(instant);
    return notesrt::formatNotesDateText(local->date, dayOnly ? std::nullopt : std::optional<QTime>(local->time));
}

// The instant of an automation date of the machine's local time.
qint64 LocalInstant(double automationDate)
{
    const ferry::LocalTime wall = outlook::automationWallClock(automationDate);
    return ferry::instantOfLocalTime(wall.date, wall.time);
}

double UtcAutomationDate(qint64 instant)
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC);
    return outlook::automationDateOf(utc.date(), utc.time());
}

// The appointment's start and end at these instants.
void SetSpan(const DispatchRef &appointment, const QPair<qint64, qint64> &span)
{
    appointment.setProperty(item::StartUTC, Variant::date(UtcAutomationDate(span.first)));
    appointment.setProperty(item::EndUTC, Variant::date(UtcAutomationDate(span.second)));
}

// How long a timed entry lasts in Notes (milliseconds), as its record gives it;
// nothing when it gives none. A text that is no length is a loss of the item.
std::optional<qint64> NotesLength(const QString &text, const ItemLineContext &context)
{
    if (text.isEmpty())
        return std::nullopt;
    bool number = false;
    const qint64 seconds = text.toLongLong(&number);
    if (number && seconds >= 0 && seconds <= kLongestSeconds)
        return seconds * 1000;
    if (context.log)
        context.log->WriteItemLoss(QStringLiteral("Refused : the length %1 (the item line \"DurationSeconds\") is no "
                                                  "number of seconds: the entry ends at its end date")
                                       .arg(QuotedName(text)));
    return std::nullopt;
}

void SetBytes(const DispatchRef &appointment, int number, const pst::Bytes &bytes)
{
    if (const int tag = GetAppointmentPropTag(appointment, number, kBinaryType))
        appointment.setProperty(item::Fields, {tag},
                                QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
}

void SetText(const DispatchRef &appointment, int number, const QString &text)
{
    if (const int tag = GetAppointmentPropTag(appointment, number, kTextType))
        appointment.setProperty(item::Fields, {tag}, text);
}

// The Notes occurrences in order, each once; a text that is no date is refused
// with the item's dates.
QList<Occurrence> OccurrencesOf(const QString &list, bool allDay, const SeriesZone &zone, const ItemLineContext &context)
{
    QList<Occurrence> out;
    for (const QString &piece : list.split(u';', Qt::SkipEmptyParts)) {
        const QString text = piece.trimmed();
        // A date and time, or an all-day entry's date: a time alone is no occurrence.
        const std::optional<double> date = ParseCreationDate(text);
        const std::optional<notesrt::NotesDateText> parsed = notesrt::parseNotesDateText(text);
        if (!date || !parsed || !parsed->date) {
            if (context.dates)
                context.dates->Refuse(QStringLiteral("an occurrence (the item line \"RepeatInstanceDates\")"), text,
                                      QStringLiteral("The text is no date of the form MM/DD/YYYY hh:mm:ss AM"));
            continue;
        }
        const ferry::LocalTime wall = outlook::automationWallClock(*date);
        Occurrence o;
        o.text = text;
        if (allDay) {
            o.day = wall.date;
            o.time = QTime(0, 0);
            o.instant = ferry::instantOfZoneTime(zone.rule, o.day, o.time);
        } else {
            o.instant = ferry::instantOfLocalTime(wall.date, wall.time);
            const std::optional<ferry::LocalTime> shown = ferry::zoneTimeAt(zone.rule, o.instant);
            if (!shown)
                continue;
            o.day = shown->date;
            o.time = shown->time;
        }
        out << o;
    }
    std::sort(out.begin(), out.end(), [](const Occurrence &a, const Occurrence &b) { return a.instant < b.instant; });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const Occurrence &a, const Occurrence &b) { return a.instant == b.instant; }),
              out.end());
    return out;
}

// The series of the pattern over the occurrences, their weekdays and days those
// of their dates in the zone; written when it gives exactly their instants,
// else why not.
QString WriteSeries(const DispatchRef &appointment, const RecurrenceText &text, const QList<Occurrence> &dates,
                    const SeriesZone &zone, int minutes, bool allDay)
{
    if (!text.type)
        return QStringLiteral("its repeat pattern names no unit of days, weeks, months or years");
    const Occurrence &first = dates.first();
    for (const Occurrence &o : dates)
        if (o.time != first.time)
            return QStringLiteral("its occurrences do not all start at one time of day in the zone %1").arg(zone.name);
    if (first.time.second() != 0 || first.time.msec() != 0)
        return QStringLiteral("its occurrences start at a time of seconds, which a repeat pattern does not keep");
    outlook::RecurrenceSettings s;
    s.type = *text.type;
    s.interval = qMax(text.interval, 1);
    switch (s.type) {
    case Weekly:
        for (const Occurrence &o : dates)
            s.dayOfWeekMask |= 1 << (o.day.dayOfWeek() % 7);
        break;
    case Monthly:
        s.dayOfMonth = first.day.day();
        break;
    case MonthlyByPosition:
        s.dayOfWeekMask = 1 << (first.day.dayOfWeek() % 7);
        // The fourth of a month may be its last; the record says which it means.
        s.instance = text.instance == 5 && first.day.addDays(7).month() != first.day.month()
            ? 5 : qMin((first.day.day() - 1) / 7 + 1, 5);
        break;
    case Yearly:
        s.monthOfYear = first.day.month();
        s.dayOfMonth = first.day.day();
        break;
    default:
        break;
    }
    if (dates.last().day > outlook::lastSeriesDay())
        return QStringLiteral("its occurrences run past %1, the last day a repeat pattern can name")
            .arg(notesrt::formatNotesDateText(outlook::lastSeriesDay(), std::nullopt));
    s.patternStart = first.day;
    // A series longer than a count can end it ends by the day of its last
    // occurrence: the same dates.
    if ((text.occurrences > 0 || !text.patternEnd) && dates.size() <= outlook::kMaxOccurrences)
        s.occurrences = int(dates.size());
    else
        s.patternEnd = dates.last().day;
    s.startTime = first.time;
    s.durationMinutes = minutes;

    const QList<QDate> days = outlook::recurrenceDates(s, first.day, int(dates.size()) + 1);
    for (qsizetype i = 0; i < dates.size(); ++i) {
        if (i >= days.size())
            return QStringLiteral("its repeat pattern ends before %1").arg(dates[i].text);
        const qint64 instant = ferry::instantOfZoneTime(zone.rule, days[i], first.time);
        if (instant != dates[i].instant)
            return QStringLiteral("its repeat pattern gives %1 where it has %2")
                .arg(LocalText(instant, allDay), dates[i].text);
    }
    if (days.size() > dates.size())
        return QStringLiteral("its repeat pattern gives %1 too")
            .arg(LocalText(ferry::instantOfZoneTime(zone.rule, days.last(), first.time), allDay));

    const DispatchRef pattern = appointment.invokeMethod(item::GetRecurrencePattern).toDispatch();
    pattern.setProperty(recurrence::NoEndDate, false);
    pattern.setProperty(recurrence::RecurrenceType, s.type);
    pattern.setProperty(recurrence::Interval, s.interval);
    if (s.dayOfWeekMask)
        pattern.setProperty(recurrence::DayOfWeekMask, s.dayOfWeekMask);
    if (s.instance)
        pattern.setProperty(recurrence::Instance, s.instance);
    if (s.dayOfMonth)
        pattern.setProperty(recurrence::DayOfMonth, s.dayOfMonth);
    if (s.monthOfYear)
        pattern.setProperty(recurrence::MonthOfYear, s.monthOfYear);
    pattern.setProperty(recurrence::PatternStartDate, Variant::date(outlook::automationDateOf(first.day, QTime(0, 0))));
    if (s.occurrences)
        pattern.setProperty(recurrence::Occurrences, s.occurrences);
    else
        pattern.setProperty(recurrence::PatternEndDate, Variant::date(outlook::automationDateOf(*s.patternEnd, QTime(0, 0))));
    pattern.setProperty(recurrence::StartTime, Variant::date(outlook::automationDateOf(kAutomationDayZero, first.time)));
    pattern.setProperty(recurrence::Duration, minutes);
    SetBytes(appointment, kTimeZoneStruct, outlook::timeZoneStruct(zone.rule));
    SetText(appointment, kTimeZoneDescription, outlook::timeZoneDescription(zone.rule, zone.name));
    SetBytes(appointment, kRecurZone, outlook::timeZoneDefinition(zone.rule, zone.name, true));
    return QString();
}

} // namespace

void ApplyCalendarSeries(const DispatchRef &appointment, CalendarSeries &series, const ItemLineContext &context)
{
    const bool allDay = appointment.getProperty(item::AllDayEvent).toBool();
    const std::optional<NotesTimeZone> notesZone = ParseNotesTimeZone(series.startZone);
    // The zone a timed entry was made in, in which readers may show it.
    if (notesZone && !allDay) {
        const NotesTimeZone endZone = ParseNotesTimeZone(series.endZone).value_or(*notesZone);
        SetBytes(appointment, kStartDisplayZone, outlook::timeZoneDefinition(notesZone->rule, notesZone->name, false));
        SetBytes(appointment, kEndDisplayZone, outlook::timeZoneDefinition(endZone.rule, endZone.name, false));
    }

    // How long each occurrence lasts: as long as the entry in Notes, else as
    // the appointment's start and end; an all-day entry whole days, one at least.
    const Variant startValue = appointment.getProperty(item::Start);
    const Variant endValue = appointment.getProperty(item::End);
    const std::optional<qint64> notesLength = allDay ? std::nullopt : NotesLength(series.length, context);
    qint64 length = 0;
    if (notesLength) {
        length = *notesLength;
    } else if (!startValue.isEmpty() && !endValue.isEmpty()) {
        const ferry::LocalTime start = outlook::automationWallClock(startValue.toDate());
        const ferry::LocalTime end = outlook::automationWallClock(endValue.toDate());
        length = allDay ? qMax<qint64>(start.date.daysTo(end.date), 1) * kMSecsPerDay
                        : qMax<qint64>(LocalInstant(endValue.toDate()) - LocalInstant(startValue.toDate()), 0);
    } else if (allDay) {
        length = kMSecsPerDay;
    }
    // A single appointment ends that long after its start.
    const auto single = [&] {
        if (notesLength && !startValue.isEmpty()) {
            const qint64 start = LocalInstant(startValue.toDate());
            SetSpan(appointment, {start, start + length});
        }
    };
    if (series.pattern.isEmpty() && !series.occurrences.contains(u';')) {
        single();
        return;
    }

    // The series' zone: the one a timed entry was made in; else, and for an
    // all-day entry, the machine's in the year the entry starts.
    const QDate startDay = startValue.isEmpty() ? QDate::currentDate() : outlook::automationWallClock(startValue.toDate()).date;
    SeriesZone zone;
    if (notesZone && !allDay) {
        zone.rule = notesZone->rule;
        zone.name = notesZone->name;
    } else {
        zone.rule = ferry::machineZoneRule(startDay);
        zone.name = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    }
    const QList<Occurrence> dates = OccurrencesOf(series.occurrences, allDay, zone, context);
    if (dates.isEmpty()) {
        single();
        if (!series.pattern.isEmpty())
            SetRecurrencePattern(series.pattern, appointment);
        return;
    }
    if (series.pattern.isEmpty() && dates.size() == 1) {
        single();
        return;
    }
    const int minutes = int(length / 60000);

    // Where each occurrence begins and ends: an all-day entry's at the local
    // midnights of its days, a timed one's its length after its start.
    const auto span = [&](const Occurrence &o) {
        if (allDay)
            return QPair<qint64, qint64>(ferry::instantOfLocalTime(o.day, QTime(0, 0)),
                                         ferry::instantOfLocalTime(o.day.addDays(length / kMSecsPerDay), QTime(0, 0)));
        return QPair<qint64, qint64>(o.instant, o.instant + length);
    };
    QString reason = QStringLiteral("the record gives no repeat pattern for them");
    if (!series.pattern.isEmpty()) {
        reason = WriteSeries(appointment, DecodeRecurrenceText(series.pattern), dates, zone, minutes, allDay);
        if (reason.isEmpty()) {
            // The series starts with its first occurrence.
            SetSpan(appointment, span(dates.first()));
            return;
        }
    }

    // One appointment on each date: the appointment itself on the first.
    SetSpan(appointment, span(dates.first()));
    series.copies.clear();
    for (qsizetype i = 1; i < dates.size(); ++i)
        series.copies << span(dates[i]);
    if (context.log)
        context.log->WriteItemLoss(
            QStringLiteral("The repeating entry \"%1\" is saved as %2 single appointments, one on each of its dates "
                           "(%3 to %4): %5."),
            appointment.getProperty(item::Subject).toString(), QString::number(dates.size()), dates.first().text,
            dates.last().text, reason);
}

void SaveSeriesCopies(const DispatchRef &appointment, const CalendarSeries &series, CLogManager &log)
{
    for (qsizetype i = 0; i < series.copies.size(); ++i) {
        const QString day = LocalText(series.copies[i].first, false);
        if (outlook::callsStopped()) {
            log.WriteItemLoss(QStringLiteral("Failed : the appointments from %1 on are not saved: the program is ending"),
                              day);
            return;
        }
        QString error;
        if (!Guarded(
                [&] {
                    const DispatchRef copy = appointment.invokeMethod(item::Copy).toDispatch();
                    SetSpan(copy, series.copies[i]);
                    copy.invokeMethod(item::Save);
                },
                &error))
            log.WriteItemLoss(QStringLiteral("Failed : the appointment on %1 cannot be saved with error : %2"), day, error);
    }
}
