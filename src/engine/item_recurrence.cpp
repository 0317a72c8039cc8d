// Decoding the record's recurrence text, and the pattern of a record that lists
// no dates of its occurrences.
#include "engine/error_text.h"
#include "engine/item_recurrence.h"
#include "engine/record_dates.h"
#include "platform/outlook/dispids.h"

#include <QStringList>

#include <optional>

using outlook::DispatchRef;
using outlook::Variant;
namespace recurrence = outlook::dispid::recurrence;

namespace {

// The leading decimal integer of a text, as the C library reads it; 0 for none.
int LeadingNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    // One optional sign, then ASCII digits only: " 12abc" gives 12, "x5" and "-" give 0.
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
        // The text must be a prefix of at least 3 letters: "wed" gives 1 << 3 = 8. "Wednesdays"
        // and "Mo" match no name and fall through to the number check.
        if (text.size() >= 3 && name.startsWith(text, Qt::CaseInsensitive))
            return 1 << day;
    }
    bool number = false;
    const int day = text.toInt(&number);
    // "2" gives 1 << 2 = 4; "7" or "-1" gives 0.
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
            // Any group that holds "." makes the unit MonthlyByPosition, and a later such group
            // overwrites instance and mask. Only the first plain day in 1 to 31 is kept.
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
        // Only the first detail is read. A month outside 1 to 12 stays 0, so no month is set
        // later.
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

RecurrenceText DecodeRecurrenceText(const QString &value)
{
    QStringList pieces = value.split(u';');
    // split always yields at least one element, so this is never empty. For an empty value the
    // list becomes empty and every pieces.value() below gives "".
    pieces.removeLast(); // the text after the last ";"

    RecurrenceText r;
    const Unit unit = UnitOf(pieces.value(0));
    // The fallback in piece 6 gives only the type: weekdays, days and month still come from piece
    // 0.
    r.type = unit.type ? unit.type : UnitOf(pieces.value(6)).type;
    r.dayOfWeekMask = unit.dayOfWeekMask;
    r.instance = unit.instance;
    r.dayOfMonth = unit.dayOfMonth;
    r.monthOfYear = unit.monthOfYear;
    r.startTime = ParseCreationDate(pieces.value(1));
    // A negative count becomes 0, the "not given" value, which SetRecurrencePattern then skips.
    r.interval = qMax(LeadingNumber(pieces.value(2)), 0);
    r.occurrences = qMax(LeadingNumber(pieces.value(3)), 0);
    r.patternStart = ParseCreationDate(pieces.value(4));
    r.patternEnd = ParseCreationDate(pieces.value(5));
    return r;
}

void SetRecurrencePattern(const QString &value, const DispatchRef &appointment)
{
    const DispatchRef pattern = appointment.invokeMethod(outlook::dispid::item::GetRecurrencePattern).toDispatch();
    // Set first, so a pattern that takes an end date or an occurrence count below ends with it.
    Put(pattern, recurrence::NoEndDate, false);
    const RecurrenceText r = DecodeRecurrenceText(value);
    // Zero or absent values are skipped, so the pattern keeps the value it already holds for that
    // setting.
    if (r.type)
        Put(pattern, recurrence::RecurrenceType, *r.type);
    if (r.dayOfWeekMask)
        Put(pattern, recurrence::DayOfWeekMask, r.dayOfWeekMask);
    if (r.instance)
        Put(pattern, recurrence::Instance, r.instance);
    if (r.dayOfMonth)
        Put(pattern, recurrence::DayOfMonth, r.dayOfMonth);
    if (r.monthOfYear)
        Put(pattern, recurrence::MonthOfYear, r.monthOfYear);
    if (r.startTime)
        Put(pattern, recurrence::StartTime, Variant::date(*r.startTime));
    if (r.interval >= 1)
        Put(pattern, recurrence::Interval, r.interval);
    if (r.occurrences >= 1)
        Put(pattern, recurrence::Occurrences, r.occurrences);
    if (r.patternStart)
        Put(pattern, recurrence::PatternStartDate, Variant::date(*r.patternStart));
    // An end date is set only after a start date and never before it: a start of 10 with an end of
    // 5 sets no end.
    if (r.patternStart && r.patternEnd && *r.patternStart <= *r.patternEnd)
        Put(pattern, recurrence::PatternEndDate, Variant::date(*r.patternEnd));
}
