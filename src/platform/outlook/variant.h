#pragma once
// The value of an automation argument or result (a VARIANT): empty, Boolean,
// 32- and 64-bit integers, double, date, text, byte array or object reference.
// Dates are automation dates: days since 30 December 1899, local time, with the
// time of day as the fraction.
//
// The to...() readers convert the way automation converts arguments: numbers,
// Booleans and numeric texts into each other, anything but an object into text.
// A value that cannot be converted raises a DispatchException (type mismatch).

#include "platform/clock/local_time.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>

namespace outlook {

class DispatchObject;
class DispatchRef;

class Variant {
public:
    enum class Type { Empty, Bool, Int32, Int64, UInt64, Double, Date, String, Bytes, Object };

    Variant() = default;
    Variant(bool v) : m_type(Type::Bool), m_int(v ? 1 : 0) {}
    Variant(int v) : m_type(Type::Int32), m_int(v) {}
    Variant(int64_t v) : m_type(Type::Int64), m_int(v) {}
    Variant(uint64_t v) : m_type(Type::UInt64), m_int(int64_t(v)) {}
    Variant(double v) : m_type(Type::Double), m_double(v) {}
    Variant(const QString &v) : m_type(Type::String), m_string(v) {}
    Variant(const char16_t *v) : m_type(Type::String), m_string(QString::fromUtf16(v)) {}
    Variant(const QByteArray &v) : m_type(Type::Bytes), m_bytes(v) {}
    Variant(const DispatchRef &ref);
    Variant(std::shared_ptr<DispatchObject> object);
    // Plain C strings would silently become Booleans: say what they are.
    Variant(const char *) = delete;

    static Variant date(double automationDate);
    static Variant fromDateTime(const QDateTime &localTime);

    Type type() const { return m_type; }
    bool isEmpty() const { return m_type == Type::Empty; }
    bool isObject() const { return m_type == Type::Object; }

    bool toBool() const;
    int32_t toInt32() const;
    int64_t toInt64() const;
    double toDouble() const;
    double toDate() const; // automation date
    QDateTime toDateTime() const;
    QString toString() const;
    QByteArray toBytes() const;
    DispatchRef toDispatch() const; // an empty reference for an empty value
    std::shared_ptr<DispatchObject> object() const { return m_object; }

    // A short name of the type for messages ("text", "number", ...).
    static QString typeName(Type type);

private:
    Type m_type = Type::Empty;
    int64_t m_int = 0;
    double m_double = 0;
    QString m_string;
    QByteArray m_bytes;
    std::shared_ptr<DispatchObject> m_object;
};

// Automation dates and local date-times. An automation date outside the years 1
// to 9999 raises a type mismatch.
double toAutomationDate(const QDateTime &localTime);
QDateTime fromAutomationDate(double automationDate);
// The local date and time of an automation date, with no time zone attached.
ferry::LocalTime automationWallClock(double automationDate);
// The automation date of a date and time with no time zone attached.
double automationDateOf(const QDate &date, const QTime &time);

} // namespace outlook
