/*
 * Converts a tagged automation value between its kinds and maps automation dates to and from local
 * Qt dates. Integers of all three widths share m_int, with UInt64 kept bit-for-bit. Date shares
 * m_double with Double, so the numeric readers treat a date as its day count. Every failed
 * conversion goes through mismatch or overflow, which throw a DispatchException with the
 * TypeMismatch code.
 */
#include "platform/outlook/variant.h"

#include "platform/outlook/dispatch.h"
#include "platform/outlook/errors.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace outlook {
namespace {

const QDate kAutomationEpoch(1899, 12, 30);
// The automation dates of the years 1 to 9999 (the calendar of Notes dates; the
// years before 100, which automation itself does not take, are kept so that a
// store can refuse them by their date): from 1 January 1 to the end of
// 31 December 9999.
constexpr double kFirstAutomationDate = -693593;
constexpr double kEndAutomationDate = 2958466;

// The message names the source by typeName, so Int32, Int64, UInt64 and Double all read as
// "number".
[[noreturn]] void mismatch(Variant::Type from, const QString &to)
{
    throw DispatchException(scode::TypeMismatch,
                            QStringLiteral("Type mismatch: a %1 cannot be used as a %2").arg(Variant::typeName(from), to));
}

[[noreturn]] void overflow(const QString &to)
{
    throw DispatchException(scode::TypeMismatch, QStringLiteral("Type mismatch: the value does not fit a %1").arg(to));
}

double parseNumber(const QString &text, Variant::Type from, const QString &to)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok)
        mismatch(from, to);
    return d;
}

} // namespace

Variant::Variant(const DispatchRef &ref)
{
    // A reference with no object leaves the value Empty rather than an Object holding null.
    if (ref.object()) {
        m_type = Type::Object;
        m_object = ref.object();
    }
}

Variant::Variant(std::shared_ptr<DispatchObject> object)
{
    if (object) {
        m_type = Type::Object;
        m_object = std::move(object);
    }
}

Variant Variant::date(double automationDate)
{
    Variant v;
    v.m_type = Type::Date;
    v.m_double = automationDate;
    return v;
}

Variant Variant::fromDateTime(const QDateTime &localTime) { return date(toAutomationDate(localTime)); }

QString Variant::typeName(Type type)
{
    switch (type) {
    case Type::Empty: return QStringLiteral("empty value");
    case Type::Bool: return QStringLiteral("Boolean");
    case Type::Int32:
    case Type::Int64:
    case Type::UInt64:
    case Type::Double: return QStringLiteral("number");
    case Type::Date: return QStringLiteral("date");
    case Type::String: return QStringLiteral("text");
    case Type::Bytes: return QStringLiteral("byte array");
    case Type::Object: return QStringLiteral("object");
    }
    return {};
}

bool Variant::toBool() const
{
    switch (m_type) {
    case Type::Empty: return false;
    case Type::Bool:
    case Type::Int32:
    case Type::Int64:
    case Type::UInt64: return m_int != 0;
    case Type::Double:
    case Type::Date: return m_double != 0;
    case Type::String: {
        // Only "true" and "false", in any case, are words; other text must parse as a number, so "
        // 2 " gives true and "yes" raises a mismatch.
        const QString t = m_string.trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        return parseNumber(t, m_type, QStringLiteral("Boolean")) != 0;
    }
    default: mismatch(m_type, QStringLiteral("Boolean"));
    }
}

int64_t Variant::toInt64() const
{
    switch (m_type) {
    case Type::Empty: return 0;
    case Type::Bool:
    case Type::Int32:
    case Type::Int64: return m_int;
    case Type::UInt64:
        // m_int holds the unsigned value's bits, so the value is compared as unsigned; anything
        // above INT64_MAX would turn negative if returned.
        if (uint64_t(m_int) > uint64_t(std::numeric_limits<int64_t>::max()))
            overflow(QStringLiteral("64-bit number"));
        return m_int;
    case Type::Double:
    case Type::Date:
    case Type::String: {
        const double d = m_type == Type::String ? parseNumber(m_string, m_type, QStringLiteral("number")) : m_double;
        // The 9.2e18 bound lies just under INT64_MAX (about 9.22e18), so llround can never
        // overflow. llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            overflow(QStringLiteral("64-bit number"));
        return int64_t(std::llround(d));
    }
    default: mismatch(m_type, QStringLiteral("number"));
    }
}

int32_t Variant::toInt32() const
{
    if (m_type == Type::UInt64) {
        // Window handles travel as unsigned 64-bit numbers; those that fit are accepted.
        if (uint64_t(m_int) > uint64_t(std::numeric_limits<uint32_t>::max()))
            overflow(QStringLiteral("32-bit number"));
        // Values up to UINT32_MAX wrap into the signed result: 4294967295 returns -1.
        return int32_t(uint32_t(m_int));
    }
    const int64_t v = toInt64();
    // The accepted range runs from INT32_MIN to UINT32_MAX, so 3000000000 passes and returns
    // -1294967296.
    if (v < std::numeric_limits<int32_t>::min() || v > int64_t(std::numeric_limits<uint32_t>::max()))
        overflow(QStringLiteral("32-bit number"));
    return int32_t(v);
}

double Variant::toDouble() const
{
    switch (m_type) {
    case Type::Empty: return 0;
    case Type::Bool:
    case Type::Int32:
    case Type::Int64: return double(m_int);
    case Type::UInt64: return double(uint64_t(m_int));
    case Type::Double:
    case Type::Date: return m_double;
    case Type::String: return parseNumber(m_string, m_type, QStringLiteral("number"));
    default: mismatch(m_type, QStringLiteral("number"));
    }
}

double Variant::toDate() const
{
    if (m_type == Type::String) {
        QDateTime t = QDateTime::fromString(m_string.trimmed(), Qt::ISODate);
        if (!t.isValid())
            mismatch(m_type, QStringLiteral("date"));
        // A text date with an offset or a UTC mark is first moved to local time, because
        // automation dates are local.
        return toAutomationDate(t.toLocalTime());
    }
    if (m_type == Type::Bool)
        mismatch(m_type, QStringLiteral("date"));
    return toDouble();
}

QDateTime Variant::toDateTime() const { return fromAutomationDate(toDate()); }

QString Variant::toString() const
{
    switch (m_type) {
    case Type::Empty: return {};
    case Type::Bool: return m_int ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Int32:
    case Type::Int64: return QString::number(m_int);
    case Type::UInt64: return QString::number(uint64_t(m_int));
    case Type::Double: return QString::number(m_double, 'g', 15);
    // This can throw through fromAutomationDate when the stored date lies outside the years 1 to
    // 9999.
    case Type::Date: return fromAutomationDate(m_double).toString(Qt::ISODate);
    case Type::String: return m_string;
    default: mismatch(m_type, QStringLiteral("text"));
    }
}

QByteArray Variant::toBytes() const
{
    if (m_type == Type::Bytes)
        return m_bytes;
    if (m_type == Type::Empty)
        return {};
    mismatch(m_type, QStringLiteral("byte array"));
}

DispatchRef Variant::toDispatch() const
{
    if (m_type == Type::Object)
        return DispatchRef(m_object);
    if (m_type == Type::Empty)
        return {};
    mismatch(m_type, QStringLiteral("object"));
}

double toAutomationDate(const QDateTime &localTime)
{
    const QDateTime local = localTime.toLocalTime();
    return automationDateOf(local.date(), local.time());
}

double automationDateOf(const QDate &date, const QTime &time)
{
    const double days = double(kAutomationEpoch.daysTo(date));
    const double fraction = time.msecsSinceStartOfDay() / 86400000.0;
    // For days before the epoch, the time of day moves away from zero: 29 December 1899 06:00 is
    // -1 - 0.25 = -1.25. automationWallClock undoes this by truncating and taking the absolute
    // fraction.
    return days >= 0 ? days + fraction : days - fraction;
}

ferry::LocalTime automationWallClock(double automationDate)
{
    // The bounds allow a date from just after kFirstAutomationDate - 1 up to, but not including,
    // kEndAutomationDate; NaN and infinities are refused too.
    if (!std::isfinite(automationDate) || automationDate <= kFirstAutomationDate - 1 || automationDate >= kEndAutomationDate)
        overflow(QStringLiteral("date"));
    const double whole = std::trunc(automationDate);
    const double fraction = std::fabs(automationDate - whole);
    qint64 msecs = qint64(std::llround(fraction * 86400000.0));
    QDate date = kAutomationEpoch.addDays(qint64(whole));
    // Rounding to milliseconds can reach a full day, for example 0.9999999999 gives 86400000 ms;
    // that case becomes midnight of the next calendar day, because QTime cannot hold 24:00.
    if (msecs >= 86400000) {
        msecs -= 86400000;
        date = date.addDays(1);
    }
    return {date, QTime::fromMSecsSinceStartOfDay(int(msecs))};
}

QDateTime fromAutomationDate(double automationDate)
{
    const ferry::LocalTime wall = automationWallClock(automationDate);
    // The date and time are read as the local zone's wall clock.
    return QDateTime(wall.date, wall.time);
}

} // namespace outlook
