#pragma once

// The stored form of item values (see docs/nsf-format.md): little-endian, a 32-bit
// count of values, then the values. Shared by the reader and the builder.

#include "platform/notes/lndatetime.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace notesrt::values {

// Text lists: per value a 32-bit byte length and the bytes (UTF-8 as a rule, kept
// as they are).
QByteArray encodeTexts(const QList<QByteArray> &texts);
// Only a list stored whole; nothing for a damaged one.
std::optional<QList<QByteArray>> decodeTexts(const QByteArray &value);

// A text list read as far as it is stored. A value whose length runs past the end
// keeps the bytes that are there and ends the list, as does a count that promises
// more values than are stored; bytes after the last value are left. damaged tells
// whether any of that happened; the last value of a damaged list, where it was
// cut, then ends without the bytes of a UTF-8 character it does not complete (when
// all before them is UTF-8). Nothing when not even the count is stored.
struct TextList {
    QList<QByteArray> values;
    bool damaged = false;
};
std::optional<TextList> decodeTextsAsStored(const QByteArray &value);

// Number lists: per value an IEEE 754 double.
QByteArray encodeNumbers(const QList<double> &numbers);
std::optional<QList<double>> decodeNumbers(const QByteArray &value);

// Date/time lists: per value 12 bytes: the date as a Julian day number (0 = no
// date), the time in hundredths of a second since midnight (-1 = no time), the zone
// offset in minutes east of UTC. A date outside the years 1 to 9999 makes the value
// damaged.
QByteArray encodeDatetimes(const QList<LNDatetime> &datetimes);
std::optional<QList<LNDatetime>> decodeDatetimes(const QByteArray &value);
// A list of exactly one value (a note's creation and modification dates); nothing
// for any other list.
std::optional<LNDatetime> decodeOneDatetime(QByteArrayView value);

} // namespace notesrt::values
