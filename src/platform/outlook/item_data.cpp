/*
 * Reads typed values out of an item's property maps, converts between automation variants and
 * stored property values, and maps automation dates onto the store's time scale of 100-nanosecond
 * ticks since 1601 in UTC. Each stored time produced here passes through fileTimeOfInstant, which
 * rejects instants before 1601. The local-day functions store a day's midnight as if it were UTC
 * and derive the day's local beginning with localDayStart. toPropValue takes the stored type from
 * the tag, or from the variant when the tag's type is 0, and fromPropValue maps each stored type
 * back to the nearest variant.
 */
#include "platform/outlook/item_data.h"

#include "platform/outlook/errors.h"

namespace outlook {

std::optional<pst::PropValue> ItemData::get(pst::PropTag tag) const
{
    auto it = props.find(pst::tagId(tag));
    // A tag whose type part is 0 matches a property of any type; otherwise a stored value of a
    // different type counts as absent.
    if (it == props.end() || (pst::tagType(tag) && it->second.type() != pst::tagType(tag)))
        return std::nullopt;
    return it->second;
}

QString ItemData::text(pst::PropTag tag) const
{
    // The value is read where it is: a copy of a value of megabytes costs.
    const auto it = props.find(pst::tagId(tag));
    if (it == props.end() || (pst::tagType(tag) && it->second.type() != pst::tagType(tag)))
        return QString();
    return QString::fromStdU16String(it->second.asString());
}

bool ItemData::hasText(pst::PropTag tag) const
{
    const auto it = props.find(pst::tagId(tag));
    // Tests only that the raw bytes are not empty, so no string is converted or copied.
    return it != props.end() && (!pst::tagType(tag) || it->second.type() == pst::tagType(tag)) && !it->second.raw().empty();
}

std::optional<pst::PropValue> ItemData::getNamed(const pst::NamedProperty &name) const
{
    auto it = named.find(name);
    return it == named.end() ? std::nullopt : std::optional<pst::PropValue>(it->second);
}

namespace {

constexpr qint64 kFileTimeEpochMSecs = 11644473600000LL; // 1 January 1601 to 1 January 1970

QDate storedDay(pst::FileTime time)
{
    // Ticks are 100 ns each, so dividing by 10000 gives milliseconds since 1601, and subtracting
    // the offset gives Unix milliseconds. The result is read in UTC, so a day stored as midnight
    // with no zone comes back as the same date.
    return QDateTime::fromMSecsSinceEpoch(qint64(time.value / 10000ULL) - kFileTimeEpochMSecs, Qt::UTC).date();
}

} // namespace

// The stored time of an instant (milliseconds since 1970); an instant before 1601,
// where the time scale of a store begins, cannot be stored, and its reason shows
// the instant in UTC. (Automation dates end with the year 9999, long before the
// scale does.)
pst::FileTime fileTimeOfInstant(qint64 msecs)
{
    // Example: -11644473600000 is exactly the first instant of 1601 in UTC and passes, giving 0
    // ticks; one millisecond earlier throws.
    if (msecs < -kFileTimeEpochMSecs) {
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
        throw DispatchException(scode::InvalidArg,
                                QStringLiteral("The date %1 %2 (UTC) falls before 1601, where the times of an Outlook store begin")
                                    .arg(utc.date().toString(Qt::ISODate), utc.time().toString(Qt::ISODate)));
    }
    // Example: msecs 0 (the start of 1970) gives 11644473600000 * 10000 = 116444736000000000
    // ticks.
    return pst::FileTime{uint64_t(msecs + kFileTimeEpochMSecs) * 10000ULL};
}

pst::FileTime toFileTime(double automationDate)
{
    // The automation date is read as a local wall-clock time and then turned into the instant that
    // this wall time names on this machine.
    const ferry::LocalTime wall = automationWallClock(automationDate);
    return fileTimeOfInstant(ferry::instantOfLocalTime(wall.date, wall.time));
}

double fromFileTime(pst::FileTime time)
{
    const qint64 msecs = qint64(time.value / 10000ULL) - kFileTimeEpochMSecs;
    // The instant is shown as this machine's local time before it becomes an automation date, the
    // inverse of toFileTime.
    return toAutomationDate(QDateTime::fromMSecsSinceEpoch(msecs).toLocalTime());
}

pst::FileTime utcToFileTime(double utcAutomationDate)
{
    const ferry::LocalTime utc = automationWallClock(utcAutomationDate);
    // The wall-clock reading is taken as UTC itself, so no zone rule, skipped hour or repeated
    // hour enters.
    return fileTimeOfInstant(QDateTime(utc.date, utc.time, Qt::UTC).toMSecsSinceEpoch());
}

double utcFromFileTime(pst::FileTime time)
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(qint64(time.value / 10000ULL) - kFileTimeEpochMSecs, Qt::UTC);
    return automationDateOf(utc.date(), utc.time());
}

pst::FileTime toLocalDay(double automationDate)
{
    const QDate date = automationWallClock(automationDate).date;
    // Only the local date survives, stored as that date's midnight in UTC terms whatever the
    // machine's zone.
    const pst::FileTime day = fileTimeOfInstant(QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
    // The instant at which the day begins goes beside it: a day whose beginning the
    // store cannot hold is not kept either.
    localDayStart(day);
    return day;
}

// Read back through storedDay in UTC and then startOfDay in local time, so the automation date is
// that day's local midnight.
double fromLocalDay(pst::FileTime day) { return toAutomationDate(storedDay(day).startOfDay()); }

pst::FileTime localDayStart(pst::FileTime day)
{
    // The stored day's date at local midnight on this machine; this throws if that instant falls
    // before 1601.
    return fileTimeOfInstant(ferry::instantOfLocalTime(storedDay(day), QTime(0, 0)));
}

pst::PropValue toPropValue(pst::PropTag tag, const Variant &value)
{
    uint16_t type = pst::tagType(tag);
    // Type 0: the type follows the variant, and any variant type not listed becomes a Unicode
    // string.
    if (type == 0) {
        switch (value.type()) {
        case Variant::Type::Bool: type = pst::PtypBoolean; break;
        case Variant::Type::Int32: type = pst::PtypInteger32; break;
        case Variant::Type::Int64:
        case Variant::Type::UInt64: type = pst::PtypInteger64; break;
        case Variant::Type::Double: type = pst::PtypFloating64; break;
        case Variant::Type::Date: type = pst::PtypTime; break;
        case Variant::Type::Bytes: type = pst::PtypBinary; break;
        default: type = pst::PtypString; break;
        }
    }
    switch (type) {
    case pst::PtypInteger16: return pst::PropValue::int16(int16_t(value.toInt32()));
    case pst::PtypInteger32: return pst::PropValue::int32(value.toInt32());
    case pst::PtypBoolean: return pst::PropValue::boolean(value.toBool());
    case pst::PtypInteger64: return pst::PropValue::int64(value.toInt64());
    case pst::PtypFloating32: return pst::PropValue::float32(float(value.toDouble()));
    case pst::PtypFloating64: return pst::PropValue::float64(value.toDouble());
    case pst::PtypFloatingTime: return pst::PropValue::floatingTime(value.toDate());
    // Goes through toFileTime, so the date is read as local time and throws for an instant before
    // 1601.
    case pst::PtypTime: return pst::PropValue::time(toFileTime(value.toDate()));
    case pst::PtypString8:
    // 8-bit string tags are stored as Unicode strings as well.
    case pst::PtypString: return pst::PropValue::string(value.toString().toStdU16String());
    case pst::PtypBinary: {
        const QByteArray b = value.toBytes();
        return pst::PropValue::binary(pst::Bytes(b.begin(), b.end()));
    }
    case pst::PtypMultipleString:
    case pst::PtypMultipleString8: {
        std::vector<std::u16string> list;
        // One text is split at semicolons, empty parts are dropped and each part is trimmed, so
        // "a;;b ; c" gives a, b and c.
        for (const QString &s : value.toString().split(QLatin1Char(';'), Qt::SkipEmptyParts))
            list.push_back(s.trimmed().toStdU16String());
        return pst::PropValue::multiString(list);
    }
    default:
        // Any type not listed above raises NoSupport with the type shown in four hex digits.
        throw DispatchException(scode::NoSupport,
                                QStringLiteral("Properties of type 0x%1 cannot be set").arg(type, 4, 16, QLatin1Char('0')));
    }
}

Variant fromPropValue(const pst::PropValue &value)
{
    switch (value.type()) {
    case pst::PtypInteger16:
    case pst::PtypInteger32:
    // Error codes come back as plain integers.
    case pst::PtypErrorCode: return Variant(int(value.asInt32()));
    case pst::PtypBoolean: return Variant(value.asBool());
    case pst::PtypInteger64:
    case pst::PtypCurrency: return Variant(int64_t(value.asInt64()));
    case pst::PtypFloating32:
    case pst::PtypFloating64: return Variant(value.asDouble());
    // A floating time is passed through as the automation date it already is.
    case pst::PtypFloatingTime: return Variant::date(value.asDouble());
    case pst::PtypTime: return Variant::date(fromFileTime(value.asTime()));
    case pst::PtypString8:
    case pst::PtypString: return Variant(QString::fromStdU16String(value.asString()));
    case pst::PtypMultipleString:
    case pst::PtypMultipleString8: {
        QStringList parts;
        for (const std::u16string &s : value.asStrings())
            parts << QString::fromStdU16String(s);
        // Joined with "; ", the form that toPropValue splits, so a round trip keeps the entries
        // unless one is empty or holds a semicolon.
        return Variant(parts.join(QStringLiteral("; ")));
    }
    default: {
        // Binary values and every other type come back as their raw bytes.
        const pst::Bytes &raw = value.raw();
        return Variant(QByteArray(reinterpret_cast<const char *>(raw.data()), qsizetype(raw.size())));
    }
    }
}

} // namespace outlook
