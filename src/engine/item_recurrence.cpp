// The "RecurrencePattern" value of a calendar record: seven pieces, each ended
// by ";" (text after the last ";" is ignored):
//   0 unit "," detail   D; W,<weekdays>; M,<days of the month or instance.weekday>; Y,<month>
//   1 start time of each occurrence
//   2 interval
//   3 number of occurrences
//   4 first day of the series
//   5 last day of the series
//   6 the unit again (for a record whose first piece names none)
// Weekdays are names ("Monday", "Mon") or numbers 0 (Sunday) to 6; several are
// separated by ",". A piece that is empty or does not parse sets nothing; the
// duration of the occurrences is the appointment's own.
#include "engine/error_text.h"
#include "engine/item_lines.h"
#include "engine/record_dates.h"
#include "platform/outlook/dispids.h"

#include <QStringList>

#include <optional>

using outlook::DispatchRef;
using outlook::Variant;
namespace recurrence = outlook::dispid::recurrence;

namespace {

enum RecurrenceType { Daily = 0, Weekly = 1, Monthly = 2, MonthlyByPosition = 3, Yearly = 5 };

// The leading decimal integer of a text, as the C library reads it; 0 for none.
int LeadingNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed.at(end) == u'-' || trimmed.at(end) == u'+'))
        ++end;
    while (end < trimmed.size() && trimmed.at(end).isDigit() && trimmed.at(end).unicode() < 0x80)
        ++end;
    return trimmed.left(end).toInt();
}

// The bit of a weekday given by its name ("Tuesday", or its first three
// letters, in any case) or by its number 0 (Sunday) to 6; 0 for none.
int WeekdayBit(const QString &text)
{
    static const char *const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int day = 0; day < 7; ++day) {
        const QLatin1String name(names[day]);
        if (text.size() >= 3 && name.startsWith(text, Qt::CaseInsensitive))
            return 1 << day;
    }
    bool number = false;
    const int day = text.toInt(&number);
    return number && day >= 0 && day <= 6 ? 1 << day : 0;
}

struct Unit {
    std::optional<int> type;
    int dayOfWeekMask = 0;
    int instance = 0;
    int dayOfMonth = 0;
    int monthOfYear = 0;
};

Unit UnitOf(const QString &piece)
{
    const QString unit = piece.section(u',', 0, 0);
    const QStringList details = piece.section(u',', 1).split(u',', Qt::SkipEmptyParts);
    Unit u;
    if (unit == u"D") {
        u.type = Daily;
    } else if (unit == u"W") {
        u.type = Weekly;
        for (const QString &day : details)
            u.dayOfWeekMask |= WeekdayBit(day.trimmed());
    } else if (unit == u"M") {
        u.type = Monthly;
        for (const QString &group : details) {
            if (group.contains(u'.')) {
                // instance "." weekday: the n-th such weekday of the month.
                u.type = MonthlyByPosition;
                u.instance = LeadingNumber(group.section(u'.', 0, 0));
                u.dayOfWeekMask = WeekdayBit(group.section(u'.', 1).trimmed());
            } else if (u.dayOfMonth == 0) {
                const int day = LeadingNumber(group);
                if (day >= 1 && day <= 31)
                    u.dayOfMonth = day;
            }
        }
    } else if (unit == u"Y") {
        u.type = Yearly;
        const int month = details.isEmpty() ? 0 : LeadingNumber(details.first());
        if (month >= 1 && month <= 12)
            u.monthOfYear = month;
    }
    return u;
}

// Each setting is its own call: one the pattern refuses costs only itself.
void Put(const DispatchRef &pattern, outlook::DispId id, const Variant &value)
{
    Guarded([&] { pattern.setProperty(id, value); });
}

} // namespace

void SetRecurrencePattern(const QString &value, const DispatchRef &appointment)
{
    const DispatchRef pattern = appointment.invokeMethod(outlook::dispid::item::GetRecurrencePattern).toDispatch();
    Put(pattern, recurrence::NoEndDate, false);
    QStringList pieces = value.split(u';');
    pieces.removeLast(); // the text after the last ";"

    const Unit unit = UnitOf(pieces.value(0));
    std::optional<int> type = unit.type;
    if (!type)
        type = UnitOf(pieces.value(6)).type;
    if (type)
        Put(pattern, recurrence::RecurrenceType, *type);
    if (unit.dayOfWeekMask)
        Put(pattern, recurrence::DayOfWeekMask, unit.dayOfWeekMask);
    if (unit.instance)
        Put(pattern, recurrence::Instance, unit.instance);
    if (unit.dayOfMonth)
        Put(pattern, recurrence::DayOfMonth, unit.dayOfMonth);
    if (unit.monthOfYear)
        Put(pattern, recurrence::MonthOfYear, unit.monthOfYear);

    if (const std::optional<double> time = ParseCreationDate(pieces.value(1)))
        Put(pattern, recurrence::StartTime, Variant::date(*time));
    if (const int interval = LeadingNumber(pieces.value(2)); interval >= 1)
        Put(pattern, recurrence::Interval, interval);
    if (const int occurrences = LeadingNumber(pieces.value(3)); occurrences >= 1)
        Put(pattern, recurrence::Occurrences, occurrences);
    const std::optional<double> start = ParseCreationDate(pieces.value(4));
    if (start)
        Put(pattern, recurrence::PatternStartDate, Variant::date(*start));
    const std::optional<double> end = ParseCreationDate(pieces.value(5));
    if (start && end && *start <= *end)
        Put(pattern, recurrence::PatternEndDate, Variant::date(*end));
}
