// What items of each kind carry besides the common fields: the members of
// appointments (with their recurrence pattern), tasks, journal entries, contacts
// and distribution lists, and the properties Outlook derives for each kind when
// the item is saved.

#include "platform/folders/work_file.h"
#include "platform/outlook/dispids.h"
#include "platform/outlook/item.h"
#include "platform/outlook/time_zone_blobs.h"

#include "platform/pst/tags.h"

#include <QTimeZone>

#include <cmath>

namespace outlook {
namespace {

using pst::NamedProperty;
using pst::PropValue;
namespace tag = pst::tag;
using K = ItemKind;

// Each helper names a property of one property set by its numeric id.
NamedProperty appt(uint32_t lid) { return NamedProperty::byId(pst::psetid::Appointment, lid); }
NamedProperty common(uint32_t lid) { return NamedProperty::byId(pst::psetid::Common, lid); }
NamedProperty task(uint32_t lid) { return NamedProperty::byId(pst::psetid::Task, lid); }
NamedProperty log(uint32_t lid) { return NamedProperty::byId(pst::psetid::Log, lid); }
NamedProperty address(uint32_t lid) { return NamedProperty::byId(pst::psetid::Address, lid); }
NamedProperty note(uint32_t lid) { return NamedProperty::byId(pst::psetid::Note, lid); }
NamedProperty meeting(uint32_t lid) { return NamedProperty::byId(pst::psetid::Meeting, lid); }

constexpr pst::PropTag kSenderSmtp = 0x5D01001F;
constexpr pst::PropTag kSentRepresentingAddressType = 0x0064001F;
constexpr pst::PropTag kSentRepresentingSmtp = 0x5D02001F;
constexpr pst::PropTag kStartDate = 0x00600040;
constexpr pst::PropTag kEndDate = 0x00610040;
constexpr pst::PropTag kChildren = 0x3A58101F;
// The same 1601-to-1970 offset as in the conversions, used here to turn a start's ticks into Unix
// milliseconds.
constexpr qint64 kFileTimeEpochMSecs = 11644473600000LL; // 1 January 1601 to 1 January 1970

// Where a member's value lives: an ordinary property or a named one.
struct Place {
    // Used only when named is false; the tag's type part gives the value type.
    pst::PropTag tag = 0;   // with its type
    NamedProperty name{};
    uint16_t type = 0;      // of the named property
    bool named = false;

    static Place of(pst::PropTag t) { return {t, {}, 0, false}; }
    static Place of(NamedProperty n, uint16_t type) { return {0, n, type, true}; }

    // Ordinary tags go through ItemData::get, so a value of another type reads as absent; named
    // values are returned whatever their type.
    std::optional<PropValue> read(const ItemData &d) const { return named ? d.getNamed(name) : d.get(tag); }
    void write(ItemData &d, const PropValue &v) const
    {
        if (named)
            d.named[name] = v;
        else
            d.set(tag, v);
    }
    uint16_t valueType() const { return named ? type : pst::tagType(tag); }
};

// Registers a get and put pair for one property, each guarded by the kind list; for an item of any
// other kind, requireKind with an empty list raises the unknown-member error.
void member(MemberTable<ItemObject> &t, DispId id, const char *name, std::initializer_list<ItemKind> kinds, Place place)
{
    // The initializer list is copied into a vector because its backing array ends with this call,
    // while the lambdas live on in the table.
    const std::vector<ItemKind> allowed(kinds);
    auto check = [allowed, name](const ItemObject &item) {
        for (ItemKind k : allowed)
            if (k == item.kind())
                return;
        item.requireKind({}, name);
    };
    t.get(id, QLatin1String(name), [check, place](ItemObject &self, const Args &) {
         check(self);
         const std::optional<PropValue> v = place.read(self.data());
         if (v)
             return fromPropValue(*v);
         // An absent string or multi-string reads as an empty text, any other absent value as an
         // empty variant.
         return place.valueType() == pst::PtypString || place.valueType() == pst::PtypMultipleString ? Variant(QString()) : Variant();
     })
        .put(id, QLatin1String(name), [check, place](ItemObject &self, const Args &, const Variant &v) {
            check(self);
            // The id 0x8000 only carries the type: toPropValue reads just the tag's type, and
            // Place::write puts the value where the place says. A place of type 0 takes its type
            // from the variant.
            place.write(self.edit(), toPropValue(pst::makeTag(0x8000, place.valueType()), v));
        });
}

void text(MemberTable<ItemObject> &t, DispId id, const char *name, std::initializer_list<ItemKind> kinds, pst::PropTag tagId)
{
    member(t, id, name, kinds, Place::of(tagId));
}

// Named text members default to Unicode strings; Companies passes the multi-string type.
void text(MemberTable<ItemObject> &t, DispId id, const char *name, std::initializer_list<ItemKind> kinds, NamedProperty n,
          uint16_t type = pst::PtypString)
{
    member(t, id, name, kinds, Place::of(n, type));
}

// The recurrence pattern of an appointment.
class RecurrenceObject : public TableObject<RecurrenceObject> {
public:
    // Holds the item rather than a copy of its settings, so each read and write goes to the item's
    // recurrence, which GetRecurrencePattern creates before handing out this object.
    explicit RecurrenceObject(std::shared_ptr<ItemObject> item) : m_item(std::move(item)) {}
    static MemberTable<RecurrenceObject> members()
    {
        using namespace dispid::recurrence;
        MemberTable<RecurrenceObject> t(QStringLiteral("RDORecurrencePattern"));
        // Each integer member rejects a value outside low to high with InvalidArg; for example,
        // Interval 0 gives "Interval takes 1 to 999, not 0".
        auto integer = [&t](DispId id, const char *name, int RecurrenceSettings::*field, int low, int high) {
            t.get(id, QLatin1String(name), [field](RecurrenceObject &self, const Args &) { return Variant(self.settings().*field); })
                .put(id, QLatin1String(name), [field, low, high, name](RecurrenceObject &self, const Args &, const Variant &v) {
                    const int value = v.toInt32();
                    if (value < low || value > high)
                        throw DispatchException(scode::InvalidArg,
                                                QStringLiteral("%1 takes %2 to %3, not %4").arg(QLatin1String(name)).arg(low).arg(high).arg(value));
                    self.edit().*field = value;
                });
        };
        integer(RecurrenceType, "RecurrenceType", &RecurrenceSettings::type, 0, 6);
        integer(Interval, "Interval", &RecurrenceSettings::interval, 1, 999);
        integer(DayOfWeekMask, "DayOfWeekMask", &RecurrenceSettings::dayOfWeekMask, 0, 127);
        integer(DayOfMonth, "DayOfMonth", &RecurrenceSettings::dayOfMonth, 0, 31);
        integer(Instance, "Instance", &RecurrenceSettings::instance, 0, 5);
        integer(MonthOfYear, "MonthOfYear", &RecurrenceSettings::monthOfYear, 0, 12);
        integer(Occurrences, "Occurrences", &RecurrenceSettings::occurrences, 0, 999);
        // Duration goes up to a year in minutes, 525600.
        integer(Duration, "Duration", &RecurrenceSettings::durationMinutes, 0, 60 * 24 * 365);
        auto date = [&t](DispId id, const char *name, std::optional<QDate> RecurrenceSettings::*field) {
            t.get(id, QLatin1String(name), [field](RecurrenceObject &self, const Args &) {
                 const std::optional<QDate> d = self.settings().*field;
                 // A date reads back as its local midnight, and an unset date as an empty variant.
                 return d ? Variant::fromDateTime(d->startOfDay()) : Variant();
             })
                .put(id, QLatin1String(name), [field](RecurrenceObject &self, const Args &, const Variant &v) {
                    // The conversion only validates the value, throwing for a day before 1601;
                    // what is kept is the date alone.
                    toLocalDay(v.toDate()); // raises for a day the store cannot hold
                    self.edit().*field = v.toDateTime().date();
                });
        };
        date(PatternStartDate, "PatternStartDate", &RecurrenceSettings::patternStart);
        date(PatternEndDate, "PatternEndDate", &RecurrenceSettings::patternEnd);
        t.get(NoEndDate, QStringLiteral("NoEndDate"), [](RecurrenceObject &self, const Args &) { return Variant(self.settings().noEndDate); })
            .put(NoEndDate, QStringLiteral("NoEndDate"), [](RecurrenceObject &self, const Args &, const Variant &v) { self.edit().noEndDate = v.toBool(); });
        t.get(StartTime, QStringLiteral("StartTime"), [](RecurrenceObject &self, const Args &) {
             const std::optional<QTime> time = self.settings().startTime;
             // A time of day alone is shown on day zero of automation dates; an unset time reads
             // as an empty variant.
             return time ? Variant::fromDateTime(QDateTime(QDate(1899, 12, 30), *time)) : Variant();
         })
            .put(StartTime, QStringLiteral("StartTime"), [](RecurrenceObject &self, const Args &, const Variant &v) {
                self.edit().startTime = v.toDateTime().time();
            });
        // EndTime can only be read. It is StartTime plus Duration and is empty while the start is
        // unset or the duration is negative; for example, 09:30 with 90 minutes gives 11:00.
        t.get(EndTime, QStringLiteral("EndTime"), [](RecurrenceObject &self, const Args &) {
            const RecurrenceSettings &s = self.settings();
            if (!s.startTime || s.durationMinutes < 0)
                return Variant();
            return Variant::fromDateTime(QDateTime(QDate(1899, 12, 30), *s.startTime).addSecs(60LL * s.durationMinutes));
        });
        return t;
    }

private:
    // Dereferences the optional without a check; GetRecurrencePattern sets it before it creates
    // this object.
    const RecurrenceSettings &settings() const { return *m_item->data().recurrence; }
    // Goes through the item's edit(), so changing the pattern of a saved item is refused like any
    // other edit.
    RecurrenceSettings &edit() { return *m_item->edit().recurrence; }

    std::shared_ptr<ItemObject> m_item;
};

// A one-off entry identifier (a member without an address book entry).
pst::Bytes oneOffEntryId(const ItemRecipient &m)
{
    static const uint8_t provider[16] = {0x81, 0x2B, 0x1F, 0xA4, 0xBE, 0xA3, 0x10, 0x19, 0x9D, 0x6E, 0x00, 0xDD, 0x01, 0x0F, 0x54, 0x02};
    // Four zero flag bytes, then the 16-byte provider id, then two zero bytes and the two flag
    // bytes.
    pst::Bytes b(4, 0);
    b.insert(b.end(), provider, provider + 16);
    b.push_back(0);
    b.push_back(0);
    b.push_back(0x01); // no rich information
    b.push_back(0x80); // Unicode texts
    // The name, address type and address each follow as UTF-16 little-endian code units with a
    // two-byte terminator; an empty text still adds its terminator.
    for (const QString &s : {m.name, m.addressType, m.address}) {
        for (QChar c : s) {
            b.push_back(uint8_t(c.unicode()));
            b.push_back(uint8_t(c.unicode() >> 8));
        }
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}

std::optional<pst::FileTime> timeOf(const ItemData &d, const NamedProperty &n)
{
    const std::optional<PropValue> v = d.getNamed(n);
    // A named value of any type other than time counts as absent.
    return v && v->type() == pst::PtypTime ? std::optional<pst::FileTime>(v->asTime()) : std::nullopt;
}

// A date member of items of one kind, kept as a time in the named property `n`
// and turned to and from the date a caller sees by `fromTime` and `toTime`.
void timeMember(MemberTable<ItemObject> &t, DispId id, const char *name, ItemKind kind, const NamedProperty &n,
                double (*fromTime)(pst::FileTime), pst::FileTime (*toTime)(double))
{
    t.get(id, QLatin1String(name), [kind, name, n, fromTime](ItemObject &self, const Args &) {
         self.requireKind({kind}, name);
         const std::optional<pst::FileTime> v = timeOf(self.data(), n);
         return v ? Variant::date(fromTime(*v)) : Variant();
     })
        .put(id, QLatin1String(name), [kind, name, n, toTime](ItemObject &self, const Args &, const Variant &v) {
            self.requireKind({kind}, name);
            // The caller's local or UTC date becomes a stored time through toTime, which may throw
            // for a day or instant before 1601.
            self.edit().named[n] = PropValue::time(toTime(v.toDate()));
        });
}

void setIfMissing(ItemData &d, const NamedProperty &n, const PropValue &v)
{
    // A value the caller already set is kept, even one of another type.
    if (!d.named.count(n))
        d.named[n] = v;
}

int minutesBetween(pst::FileTime a, pst::FileTime b) { return int((int64_t(b.value) - int64_t(a.value)) / 600000000LL); }

void completeAppointment(ItemData &d)
{
    std::optional<pst::FileTime> start = timeOf(d, appt(0x820D));
    std::optional<pst::FileTime> end = timeOf(d, appt(0x820E));
    // An end that is missing or earlier than the start moves to the start, and a lone end also
    // serves as the start. For example, a start of 10:00 and an end of 9:00 give a zero-minute
    // appointment at 10:00.
    if (start && (!end || end->value < start->value))
        end = start;
    if (end && !start)
        start = end;
    if (start) {
        // The start and end go to the appointment's own pair, the common pair and the two ordinary
        // date tags, with the length in minutes beside them.
        d.named[appt(0x820D)] = PropValue::time(*start);
        d.named[appt(0x820E)] = PropValue::time(*end);
        d.named[common(0x8516)] = PropValue::time(*start);
        d.named[common(0x8517)] = PropValue::time(*end);
        d.set(kStartDate, PropValue::time(*start));
        d.set(kEndDate, PropValue::time(*end));
        d.named[appt(0x8213)] = PropValue::int32(minutesBetween(*start, *end));
    }
    // These defaults only fill gaps the caller left.
    setIfMissing(d, appt(0x8205), PropValue::int32(2));    // busy
    setIfMissing(d, appt(0x8215), PropValue::boolean(false)); // not all day
    setIfMissing(d, appt(0x8217), PropValue::int32(0));    // not a meeting
    setIfMissing(d, common(0x8503), PropValue::boolean(false)); // no reminder
    // Recurring needs both a pattern requested through GetRecurrencePattern and a start; a pattern
    // on an appointment without times is flagged false and never written.
    const bool recurring = d.recurrence.has_value() && start;
    d.named[appt(0x8223)] = PropValue::boolean(recurring);
    d.named[meeting(0x0005)] = PropValue::boolean(recurring);
    if (!recurring)
        return;
    // The series is written in its own zone, that of its PidLidTimeZoneStruct;
    // one without is written in the machine's zone, which it then carries, as
    // Outlook writes every series.
    const qint64 startMSecs = qint64(start->value / 10000ULL) - kFileTimeEpochMSecs;
    // A binary zone struct already on the item decides the series' zone. Otherwise the machine's
    // rule in force on the start's local date is used, and it is written as the struct, its
    // description and its definition.
    const std::optional<PropValue> zoneValue = d.getNamed(appt(0x8233));
    std::optional<ferry::ZoneRule> zone;
    if (zoneValue && zoneValue->type() == pst::PtypBinary)
        zone = zoneOfTimeZoneStruct(zoneValue->raw());
    if (!zone) {
        const std::optional<ferry::LocalTime> local = ferry::localTimeAt(startMSecs);
        // If the start has no local reading, the rule for the first day of 1601 is used.
        zone = ferry::machineZoneRule(local ? local->date : QDate(1601, 1, 1));
        const QString name = QString::fromUtf8(QTimeZone::systemTimeZoneId());
        d.named[appt(0x8233)] = PropValue::binary(timeZoneStruct(*zone));
        d.named[appt(0x8234)] = PropValue::string(timeZoneDescription(*zone, name).toStdU16String());
        d.named[appt(0x8260)] = PropValue::binary(timeZoneDefinition(*zone, name, true));
    }
    // The start as a wall-clock time in the series' zone, from which the blob is built; without a
    // reading, the first midnight of the scale is used.
    const std::optional<ferry::LocalTime> wall = ferry::zoneTimeAt(*zone, startMSecs);
    // (As a wall-clock time of no zone: a time the machine's zone skips stays as it is.)
    const QDateTime zoneStart = wall ? QDateTime(wall->date, wall->time, Qt::UTC)
                                     : QDateTime(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC);
    // The blob gets the zone start and the appointment's original length in minutes.
    const RecurrenceBlob blob = buildRecurrenceBlob(*d.recurrence, zoneStart, minutesBetween(*start, *end));
    // As in Outlook, the series starts with its first occurrence.
    const QTime firstTime = d.recurrence->startTime.value_or(zoneStart.time());
    // A pattern duration of zero or more wins over the appointment's own length; a negative one
    // counts as unset. The start then moves to the first occurrence, the blob's first date at the
    // pattern's start time (or the original time) in the series' zone, and the end follows after
    // the duration, never before the start.
    const int minutes = d.recurrence->durationMinutes >= 0 ? d.recurrence->durationMinutes : minutesBetween(*start, *end);
    *start = fileTimeOfInstant(ferry::instantOfZoneTime(*zone, blob.start, firstTime));
    *end = pst::FileTime{start->value + uint64_t(qMax(minutes, 0)) * 600000000ULL};
    // Each start and end property is rewritten to match the first occurrence.
    for (const NamedProperty &n : {appt(0x820D), common(0x8516)})
        d.named[n] = PropValue::time(*start);
    for (const NamedProperty &n : {appt(0x820E), common(0x8517)})
        d.named[n] = PropValue::time(*end);
    d.set(kStartDate, PropValue::time(*start));
    d.set(kEndDate, PropValue::time(*end));
    d.named[appt(0x8213)] = PropValue::int32(minutes);
    // The pattern blob is written together with its type and its description.
    d.named[appt(0x8216)] = PropValue::binary(blob.bytes);
    d.named[appt(0x8231)] = PropValue::int32(blob.recurrenceType);
    d.named[appt(0x8232)] = PropValue::string(blob.description.toStdU16String());
    // The first and the last day at midnight of the machine's zone.
    d.named[appt(0x8235)] = PropValue::time(toFileTime(toAutomationDate(blob.start.startOfDay())));
    // A series without an end clips at a fixed far date and time; both clip bounds are local
    // midnights converted through toFileTime.
    const QDateTime clipEnd = blob.end.isValid() ? blob.end.startOfDay() : QDateTime(QDate(4500, 8, 31), QTime(23, 59));
    d.named[appt(0x8236)] = PropValue::time(toFileTime(toAutomationDate(clipEnd)));
}

// Task defaults fill only what the caller left unset; PercentComplete's setter writes the same
// fraction, complete and status properties.
void completeTask(ItemData &d)
{
    setIfMissing(d, task(0x8101), PropValue::int32(0));       // not started
    setIfMissing(d, task(0x8102), PropValue::float64(0));
    setIfMissing(d, task(0x811C), PropValue::boolean(false)); // not complete
    setIfMissing(d, task(0x8113), PropValue::int32(1));       // a task of its own
    setIfMissing(d, task(0x8129), PropValue::int32(0));
    setIfMissing(d, task(0x8126), PropValue::boolean(false)); // not recurring
    // The start and due days are local days; the common start and end are the
    // instants at which those days begin.
    if (const auto start = timeOf(d, task(0x8104)))
        d.named[common(0x8516)] = PropValue::time(localDayStart(*start));
    // A day that is missing or not a time leaves its common counterpart as it was.
    if (const auto due = timeOf(d, task(0x8105)))
        d.named[common(0x8517)] = PropValue::time(localDayStart(*due));
}

void completeJournal(ItemData &d)
{
    // The journal type defaults to "Note" and is copied into its second property on every save;
    // the lookup on the next line always finds the value.
    setIfMissing(d, log(0x8700), PropValue::string(u"Note"));
    d.named[log(0x8712)] = d.named[log(0x8700)];
    std::optional<pst::FileTime> start = timeOf(d, log(0x8706));
    // Without a start, nothing else is derived.
    if (!start)
        return;
    std::optional<pst::FileTime> end = timeOf(d, log(0x8708));
    const std::optional<PropValue> duration = d.getNamed(log(0x8707));
    // An end wins over Duration, which is then recomputed from it. Without an end, the end is the
    // start plus Duration minutes, with a negative or missing duration counting as 0; for example,
    // Duration 45 gives an end 45 minutes on.
    if (!end)
        end = pst::FileTime{start->value + uint64_t(qMax(duration ? duration->asInt32() : 0, 0)) * 600000000ULL};
    d.named[log(0x8708)] = PropValue::time(*end);
    d.named[log(0x8707)] = PropValue::int32(minutesBetween(*start, *end));
    d.named[common(0x8516)] = PropValue::time(*start);
    d.named[common(0x8517)] = PropValue::time(*end);
}

void completeContact(ItemData &d)
{
    QString display = d.text(tag::DisplayName);
    // The display name falls back to the first, middle and last names joined with spaces and gaps
    // collapsed, and then to the company name.
    if (display.isEmpty())
        display = QStringList{d.text(tag::GivenName), d.text(0x3A44001F), d.text(tag::Surname)}.join(QLatin1Char(' ')).simplified();
    if (display.isEmpty())
        display = d.text(0x3A16001F);
    // Once found, the display name also becomes the subject if the subject is empty.
    if (!display.isEmpty()) {
        d.set(tag::DisplayName, PropValue::string(display.toStdU16String()));
        if (d.text(tag::Subject).isEmpty())
            d.set(tag::Subject, PropValue::string(display.toStdU16String()));
    }
    // FileAs is "Last, First" when both names are there and the display name otherwise; a value
    // the caller set is kept.
    if (!d.named.count(address(0x8005))) {
        const QString last = d.text(tag::Surname), first = d.text(tag::GivenName);
        const QString fileAs = !last.isEmpty() && !first.isEmpty() ? last + QStringLiteral(", ") + first : display;
        if (!fileAs.isEmpty())
            d.named[address(0x8005)] = PropValue::string(fileAs.toStdU16String());
    }
    // E-mail entries: their type, their shown name and the list of entries used.
    std::vector<int32_t> used;
    // The three e-mail slots are 0x10 apart. Within one slot, base is the display name, base + 2
    // the type and base + 3 the address, as in the member table, and base + 4 gets the address as
    // well. A slot without an address is skipped.
    for (int i = 0; i < 3; ++i) {
        const uint32_t base = 0x8080 + uint32_t(i) * 0x10;
        const auto addr = d.getNamed(address(base + 3));
        if (!addr || addr->asString().empty())
            continue;
        const QString a = QString::fromStdU16String(addr->asString());
        setIfMissing(d, address(base + 2), PropValue::string(u"SMTP"));
        // The display name is "Name (address)", or the address alone when the contact has no
        // display name.
        setIfMissing(d, address(base), PropValue::string((display.isEmpty() ? a : display + QStringLiteral(" (") + a + QLatin1Char(')')).toStdU16String()));
        setIfMissing(d, address(base + 4), PropValue::string(a.toStdU16String()));
        used.push_back(i);
    }
    // The used slots are written as a list and as a bit mask; for example, slots 1 and 3 (indices
    // 0 and 2) give the list {0, 2} and the mask 5.
    if (!used.empty()) {
        int32_t mask = 0;
        for (int32_t i : used)
            mask |= 1 << i;
        d.named[address(0x8028)] = PropValue::multiInt32(used);
        d.named[address(0x8029)] = PropValue::int32(mask);
    }
    // The picture flag is written on every save and is true if any attachment is a contact photo.
    bool picture = false;
    for (const ItemAttachment &a : d.attachments)
        picture = picture || a.contactPhoto;
    d.named[address(0x8015)] = PropValue::boolean(picture);
}

// The list name comes from DLName, or else from the subject; it then fills the display name, an
// empty subject and a missing FileAs.
void completeDistList(ItemData &d)
{
    QString name = d.getNamed(address(0x8053)) ? QString::fromStdU16String(d.getNamed(address(0x8053))->asString()) : QString();
    if (name.isEmpty())
        name = d.text(tag::Subject);
    if (!name.isEmpty()) {
        d.named[address(0x8053)] = PropValue::string(name.toStdU16String());
        d.set(tag::DisplayName, PropValue::string(name.toStdU16String()));
        if (d.text(tag::Subject).isEmpty())
            d.set(tag::Subject, PropValue::string(name.toStdU16String()));
        setIfMissing(d, address(0x8005), PropValue::string(name.toStdU16String()));
    }
    // Each member becomes a one-off entry id, and the list is written to two properties. The
    // checksum folds every byte of every id, in order, as checksum * 31 + byte, wrapping in 32
    // bits. An empty member list writes empty lists and a checksum of 0.
    std::vector<pst::Bytes> ids;
    uint32_t checksum = 0;
    for (const ItemRecipient &m : d.members) {
        ids.push_back(oneOffEntryId(m));
        for (uint8_t byte : ids.back())
            checksum = checksum * 31 + byte;
    }
    d.named[address(0x8055)] = PropValue::multiBinary(ids);
    d.named[address(0x8054)] = PropValue::multiBinary(ids);
    d.named[address(0x804C)] = PropValue::int32(int32_t(checksum));
}

void completeNote(ItemData &d)
{
    // Note defaults, each kept if the caller already set it.
    setIfMissing(d, note(0x8B00), PropValue::int32(3)); // yellow
    setIfMissing(d, note(0x8B02), PropValue::int32(200));
    setIfMissing(d, note(0x8B03), PropValue::int32(166));
    setIfMissing(d, note(0x8B04), PropValue::int32(80));
    setIfMissing(d, note(0x8B05), PropValue::int32(80));
    if (d.text(tag::Subject).isEmpty()) {
        const QString body = d.text(tag::Body);
        // An empty subject becomes the body's first line, trimmed and cut to 255 characters; with
        // no newline, indexOf gives -1 and left(-1) takes the whole body.
        d.set(tag::Subject, PropValue::string(body.left(body.indexOf(QLatin1Char('\n'))).trimmed().left(255).toStdU16String()));
    }
}

// Counts as SMTP when an "@" appears after the first character, so "@host" alone or a text with no
// "@" does not.
bool isSmtp(const QString &a) { return a.indexOf(QLatin1Char('@')) > 0; }

} // namespace

void addKindMembers(MemberTable<ItemObject> &t)
{
    using namespace dispid::item;
    const auto A = {K::Appointment};
    // Appointments; journal entries keep their start and end in the journal set.
    t.get(Start, QStringLiteral("Start"), [](ItemObject &self, const Args &) {
         self.requireKind({K::Appointment, K::Journal}, "Start");
         // Journal entries read and write the journal set's start and end; appointments use their
         // own pair.
         const auto v = self.data().getNamed(self.kind() == K::Journal ? log(0x8706) : appt(0x820D));
         return v ? fromPropValue(*v) : Variant();
     })
        .put(Start, QStringLiteral("Start"), [](ItemObject &self, const Args &, const Variant &v) {
            self.requireKind({K::Appointment, K::Journal}, "Start");
            // The local automation date becomes a stored UTC time through toFileTime.
            self.edit().named[self.kind() == K::Journal ? log(0x8706) : appt(0x820D)] = PropValue::time(toFileTime(v.toDate()));
        });
    t.get(End, QStringLiteral("End"), [](ItemObject &self, const Args &) {
         self.requireKind({K::Appointment, K::Journal}, "End");
         const auto v = self.data().getNamed(self.kind() == K::Journal ? log(0x8708) : appt(0x820E));
         return v ? fromPropValue(*v) : Variant();
     })
        .put(End, QStringLiteral("End"), [](ItemObject &self, const Args &, const Variant &v) {
            self.requireKind({K::Appointment, K::Journal}, "End");
            self.edit().named[self.kind() == K::Journal ? log(0x8708) : appt(0x820E)] = PropValue::time(toFileTime(v.toDate()));
        });
    // The same instants in UTC: an end in the hour that the clocks repeat is
    // either of its two instants.
    timeMember(t, StartUTC, "StartUTC", K::Appointment, appt(0x820D), utcFromFileTime, utcToFileTime);
    timeMember(t, EndUTC, "EndUTC", K::Appointment, appt(0x820E), utcFromFileTime, utcToFileTime);
    member(t, AllDayEvent, "AllDayEvent", A, Place::of(appt(0x8215), pst::PtypBoolean));
    member(t, BusyStatus, "BusyStatus", A, Place::of(appt(0x8205), pst::PtypInteger32));
    text(t, Location, "Location", A, appt(0x8208));
    t.get(MeetingStatus, QStringLiteral("MeetingStatus"), [](ItemObject &self, const Args &) {
         self.requireKind({K::Appointment}, "MeetingStatus");
         const auto v = self.data().getNamed(appt(0x8217));
         // Only the lowest bit is read, so any stored odd value reads as 1 and any even value as
         // 0.
         return Variant(v && (v->asInt32() & 1) ? 1 : 0);
     })
        .put(MeetingStatus, QStringLiteral("MeetingStatus"), [](ItemObject &self, const Args &, const Variant &v) {
            self.requireKind({K::Appointment}, "MeetingStatus");
            const int status = v.toInt32();
            // Values 0 to 7 are accepted, and the chain below maps 2, 4 and 6 to 7.
            if (status < 0 || status > 7)
                throw DispatchException(scode::InvalidArg, QStringLiteral("MeetingStatus %1 is not a meeting status").arg(status));
            // 0 no meeting; 1 a meeting; 3, 5, 7 received, cancelled: flags of the state.
            const int32_t flags = status == 0 ? 0 : status == 1 ? 1 : status == 3 ? 3 : status == 5 ? 5 : 7;
            self.edit().named[appt(0x8217)] = PropValue::int32(flags);
        });
    // The first call creates an empty pattern, which makes the item recurring at save if it has a
    // start; the returned object shares ownership of the item through shared_from_this.
    t.method(GetRecurrencePattern, QStringLiteral("GetRecurrencePattern"), 0, 0, [](ItemObject &self, const Args &) {
        self.requireKind({K::Appointment}, "GetRecurrencePattern");
        if (!self.data().recurrence)
            self.edit().recurrence = RecurrenceSettings{};
        return Variant(std::make_shared<RecurrenceObject>(std::static_pointer_cast<ItemObject>(self.shared_from_this())));
    });
    t.get(IsRecurring, QStringLiteral("IsRecurring"), [](ItemObject &self, const Args &) {
        self.requireKind({K::Appointment}, "IsRecurring");
        const auto v = self.data().getNamed(appt(0x8223));
        // True as soon as a pattern has been requested, even before saving, or when the stored
        // flag is set.
        return Variant(self.data().recurrence.has_value() || (v && v->asBool()));
    });

    // Tasks (and the companies of journal entries and contacts).
    const auto T = {K::Task};
    text(t, Owner, "Owner", T, task(0x811F));
    // These common fields are open to tasks, contacts, journal entries and appointments.
    text(t, Mileage, "Mileage", {K::Task, K::Contact, K::Journal, K::Appointment}, common(0x8534));
    text(t, BillingInformation, "BillingInformation", {K::Task, K::Contact, K::Journal, K::Appointment}, common(0x8535));
    text(t, Companies, "Companies", {K::Task, K::Contact, K::Journal, K::Appointment}, common(0x8539), pst::PtypMultipleString);
    // Days in the user's own zone, as Outlook keeps them: the same day in every reader.
    timeMember(t, StartDate, "StartDate", K::Task, task(0x8104), fromLocalDay, toLocalDay);
    timeMember(t, DueDate, "DueDate", K::Task, task(0x8105), fromLocalDay, toLocalDay);
    member(t, Status, "Status", T, Place::of(task(0x8101), pst::PtypInteger32));
    t.get(PercentComplete, QStringLiteral("PercentComplete"), [](ItemObject &self, const Args &) {
         self.requireKind({K::Task}, "PercentComplete");
         const auto v = self.data().getNamed(task(0x8102));
         // Stored as a fraction and read back rounded to a whole percent, so 0.375 reads as 38.
         return Variant(int(std::lround((v ? v->asDouble() : 0) * 100)));
     })
        .put(PercentComplete, QStringLiteral("PercentComplete"), [](ItemObject &self, const Args &, const Variant &v) {
            self.requireKind({K::Task}, "PercentComplete");
            const int percent = v.toInt32();
            if (percent < 0 || percent > 100)
                throw DispatchException(scode::InvalidArg, QStringLiteral("PercentComplete is 0 to 100, not %1").arg(percent));
            ItemData &d = self.edit();
            // A value of 100 also marks the task complete and sets status 2; a lower value clears
            // complete but leaves the status as it was.
            d.named[task(0x8102)] = PropValue::float64(percent / 100.0);
            d.named[task(0x811C)] = PropValue::boolean(percent == 100);
            if (percent == 100)
                d.named[task(0x8101)] = PropValue::int32(2);
        });

    // Journal entries.
    const auto J = {K::Journal};
    text(t, Type, "Type", J, log(0x8700));
    member(t, Duration, "Duration", J, Place::of(log(0x8707), pst::PtypInteger32));

    // Contacts.
    const auto C = {K::Contact};
    struct TagMember {
        DispId id;
        const char *name;
        pst::PropTag tag;
    };
    static const TagMember tagMembers[] = {
        {FirstName, "FirstName", 0x3A06001F}, {LastName, "LastName", 0x3A11001F}, {CompanyName, "CompanyName", 0x3A16001F},
        {JobTitle, "JobTitle", 0x3A17001F}, {MiddleName, "MiddleName", 0x3A44001F}, {FullName, "FullName", 0x3001001F},
        {CallbackTelephoneNumber, "CallbackTelephoneNumber", 0x3A02001F},
        {PrimaryTelephoneNumber, "PrimaryTelephoneNumber", 0x3A1A001F},
        {Business2TelephoneNumber, "Business2TelephoneNumber", 0x3A1B001F},
        {RadioTelephoneNumber, "RadioTelephoneNumber", 0x3A1D001F}, {CarTelephoneNumber, "CarTelephoneNumber", 0x3A1E001F},
        {OtherTelephoneNumber, "OtherTelephoneNumber", 0x3A1F001F}, {PagerNumber, "PagerNumber", 0x3A21001F},
        {OtherFaxNumber, "OtherFaxNumber", 0x3A23001F}, {HomeFaxNumber, "HomeFaxNumber", 0x3A25001F},
        {TelexNumber, "TelexNumber", 0x3A2C001F}, {ISDNNumber, "ISDNNumber", 0x3A2D001F},
        {AssistantTelephoneNumber, "AssistantTelephoneNumber", 0x3A2E001F},
        {Home2TelephoneNumber, "Home2TelephoneNumber", 0x3A2F001F}, {TTYTDDTelephoneNumber, "TTYTDDTelephoneNumber", 0x3A4B001F},
        {CompanyMainTelephoneNumber, "CompanyMainTelephoneNumber", 0x3A57001F},
        {BusinessTelephoneNumber, "BusinessTelephoneNumber", 0x3A08001F}, {HomeTelephoneNumber, "HomeTelephoneNumber", 0x3A09001F},
        {MobileTelephoneNumber, "MobileTelephoneNumber", 0x3A1C001F}, {BusinessFaxNumber, "BusinessFaxNumber", 0x3A24001F},
        {HomeAddressStreet, "HomeAddressStreet", 0x3A5D001F}, {HomeAddressCity, "HomeAddressCity", 0x3A59001F},
        {HomeAddressCountry, "HomeAddressCountry", 0x3A5A001F}, {HomeAddressPostalCode, "HomeAddressPostalCode", 0x3A5B001F},
        {HomeAddressState, "HomeAddressState", 0x3A5C001F}, {HomeAddressPostOfficeBox, "HomeAddressPostOfficeBox", 0x3A5E001F},
        {OtherAddressStreet, "OtherAddressStreet", 0x3A63001F}, {OtherAddressCity, "OtherAddressCity", 0x3A5F001F},
        {OtherAddressCountry, "OtherAddressCountry", 0x3A60001F}, {OtherAddressPostalCode, "OtherAddressPostalCode", 0x3A61001F},
        {OtherAddressState, "OtherAddressState", 0x3A62001F}, {OtherAddressPostOfficeBox, "OtherAddressPostOfficeBox", 0x3A64001F},
        {Department, "Department", 0x3A18001F}, {OfficeLocation, "OfficeLocation", 0x3A19001F}, {Profession, "Profession", 0x3A46001F},
        {ManagerName, "ManagerName", 0x3A4E001F}, {AssistantName, "AssistantName", 0x3A30001F}, {NickName, "NickName", 0x3A4F001F},
        {Spouse, "Spouse", 0x3A48001F}, {Title, "Title", 0x3A45001F}, {Suffix, "Suffix", 0x3A05001F},
        {GovernmentIDNumber, "GovernmentIDNumber", 0x3A07001F}, {OrganizationalIDNumber, "OrganizationalIDNumber", 0x3A10001F},
        {Hobby, "Hobby", 0x3A43001F}, {ComputerNetworkName, "ComputerNetworkName", 0x3A49001F}, {CustomerID, "CustomerID", 0x3A4A001F},
        {FTPSite, "FTPSite", 0x3A4C001F}, {PersonalHomePage, "PersonalHomePage", 0x3A50001F}, {Language, "Language", 0x3A0C001F},
        {Children, "Children", kChildren},
    };
    // Each contact member in this table is a Unicode string tag.
    for (const TagMember &m : tagMembers)
        text(t, m.id, m.name, C, m.tag);
    struct NamedMember {
        DispId id;
        const char *name;
        uint32_t lid;
    };
    static const NamedMember namedMembers[] = {
        {FileAs, "FileAs", 0x8005},
        {BusinessAddressStreet, "BusinessAddressStreet", 0x8045}, {BusinessAddressCity, "BusinessAddressCity", 0x8046},
        {BusinessAddressState, "BusinessAddressState", 0x8047}, {BusinessAddressPostalCode, "BusinessAddressPostalCode", 0x8048},
        {BusinessAddressCountry, "BusinessAddressCountry", 0x8049}, {BusinessAddressPostOfficeBox, "BusinessAddressPostOfficeBox", 0x804A},
        {Email1DisplayName, "Email1DisplayName", 0x8080}, {Email1AddressType, "Email1AddressType", 0x8082},
        {Email1Address, "Email1Address", 0x8083}, {Email2DisplayName, "Email2DisplayName", 0x8090},
        {Email2AddressType, "Email2AddressType", 0x8092}, {Email2Address, "Email2Address", 0x8093},
        {Email3DisplayName, "Email3DisplayName", 0x80A0}, {Email3AddressType, "Email3AddressType", 0x80A2},
        {Email3Address, "Email3Address", 0x80A3}, {WebPage, "WebPage", 0x802B}, {IMAddress, "IMAddress", 0x8062},
        {InternetFreeBusyAddress, "InternetFreeBusyAddress", 0x80D8}, {ReferredBy, "ReferredBy", 0x800E},
    };
    for (const NamedMember &m : namedMembers)
        text(t, m.id, m.name, C, address(m.lid));
    t.method(AddPicture, QStringLiteral("AddPicture"), 1, 1, [](ItemObject &self, const Args &a) {
        self.requireKind({K::Contact}, "AddPicture");
        const QString path = a.string(0);
        ferry::WorkFileError error;
        // The file is read whole before anything changes; a failure raises NotFound with the
        // reader's reason.
        std::optional<QByteArray> bytes = ferry::readWorkFile(path, &error);
        if (!bytes)
            throw DispatchException(scode::NotFound, QStringLiteral("The picture cannot be read: %1").arg(error.reason));
        ItemData &d = self.edit();
        // Only one photo is kept: any earlier one is dropped, and the new one is a hidden
        // attachment named and typed as JPEG whatever the file holds.
        std::erase_if(d.attachments, [](const ItemAttachment &att) { return att.contactPhoto; });
        ItemAttachment photo;
        photo.data = std::move(*bytes);
        photo.fileName = QStringLiteral("ContactPicture.jpg");
        photo.mimeType = QStringLiteral("image/jpeg");
        photo.contactPhoto = true;
        photo.hidden = true;
        d.attachments.push_back(photo);
        return Variant();
    });
    t.get(HasPicture, QStringLiteral("HasPicture"), [](ItemObject &self, const Args &) {
        self.requireKind({K::Contact}, "HasPicture");
        for (const ItemAttachment &att : self.data().attachments)
            if (att.contactPhoto)
                return Variant(true);
        return Variant(false);
    });

    // Distribution lists.
    const auto D = {K::DistList};
    text(t, DLName, "DLName", D, address(0x8053));
    // The list's description is its notes, the body Outlook shows with it.
    text(t, Description, "Description", D, tag::Body);
    // AddMember and AddMemberEx share this body, so its kind error names AddMemberEx either way.
    auto addMember = [](ItemObject &self, const Args &a) {
        self.requireKind({K::DistList}, "AddMemberEx");
        ItemRecipient m;
        m.name = a.string(0);
        m.address = a.has(1) ? a.string(1) : QString();
        // Without a third argument the address type is empty, not ItemRecipient's SMTP default.
        m.addressType = a.has(2) ? a.string(2) : QString();
        if (m.name.isEmpty() && m.address.isEmpty())
            throw DispatchException(scode::InvalidArg, QStringLiteral("A list member needs a name or an address"));
        // A member given only an address uses the address as its name.
        if (m.name.isEmpty())
            m.name = m.address;
        self.edit().members.push_back(m);
        return Variant();
    };
    t.method(AddMemberEx, QStringLiteral("AddMemberEx"), 1, 3, addMember);
    t.method(AddMember, QStringLiteral("AddMember"), 1, 3, addMember);
    t.get(MemberCount, QStringLiteral("MemberCount"), [](ItemObject &self, const Args &) {
        self.requireKind({K::DistList}, "MemberCount");
        // A saved list counts its stored entry ids; an unsaved one counts the members added so
        // far.
        if (self.isSaved()) {
            const auto v = self.data().getNamed(address(0x8055));
            return Variant(v ? int(v->asBinaries().size()) : 0);
        }
        return Variant(int(self.data().members.size()));
    });
}

// Runs before saving. Sender fields are copied to the sent-representing ones only where those are
// empty, each address containing an "@" gets the SMTP type and an SMTP copy, and then the
// completion for the item's kind runs.
void completeKindProperties(ItemObject &item, ItemData &data)
{
    // A message shows its sender as whom it was sent for unless told otherwise.
    if (!data.hasText(tag::SentRepresentingName) && data.hasText(tag::SenderName))
        data.set(tag::SentRepresentingName, *data.get(tag::SenderName));
    if (!data.hasText(tag::SentRepresentingEmailAddress) && data.hasText(tag::SenderEmailAddress))
        data.set(tag::SentRepresentingEmailAddress, *data.get(tag::SenderEmailAddress));
    // SMTP sender addresses carry their type and SMTP form, as Outlook stores them.
    const QString sender = data.text(tag::SenderEmailAddress);
    if (isSmtp(sender)) {
        data.set(tag::SenderAddressType, PropValue::string(u"SMTP"));
        data.set(kSenderSmtp, PropValue::string(sender.toStdU16String()));
    }
    const QString representing = data.text(tag::SentRepresentingEmailAddress);
    if (isSmtp(representing)) {
        data.set(kSentRepresentingAddressType, PropValue::string(u"SMTP"));
        data.set(kSentRepresentingSmtp, PropValue::string(representing.toStdU16String()));
    }
    // The final class decides what Outlook expects of the item.
    switch (kindOfClass(item.messageClass())) {
    // The kind is taken from messageClass() at this point, not from kind().
    case K::Appointment: completeAppointment(data); break;
    case K::Task: completeTask(data); break;
    case K::Journal: completeJournal(data); break;
    case K::Contact: completeContact(data); break;
    case K::DistList: completeDistList(data); break;
    case K::Note: completeNote(data); break;
    // Mail needs nothing beyond the sender fields.
    case K::Mail: break;
    }
}

} // namespace outlook
