/*
 * Encodes and decodes the little-endian value lists of items: a 32-bit count followed by
 * length-prefixed texts, 8-byte doubles or 12-byte date/times. The number and date/time decoders
 * first use readCount to reject counts the bytes cannot hold, then require the exact size.
 * decodeTextsAsStored salvages what it can of a damaged text list, while decodeTexts accepts only
 * an intact one.
 */
#include "platform/notes/item_values.h"

#include <QStringDecoder>
#include <QtEndian>

#include <cstring>

namespace notesrt::values {
namespace {

void putU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Reads the count and checks that count * unitSize more bytes follow (for fixed
// units) or at least count * 4 (for texts).
std::optional<quint32> readCount(const QByteArray &value, qsizetype minimumPerValue)
{
    if (value.size() < 4)
        return std::nullopt;
    const quint32 count = qFromLittleEndian<quint32>(value.constData());
    // Dividing rather than multiplying keeps a huge count from overflowing; for example, 20 bytes
    // with 8-byte units allow at most (20-4)/8 = 2 values.
    if (qsizetype(count) > (value.size() - 4) / minimumPerValue)
        return std::nullopt;
    return count;
}

// A value cut inside a character: the bytes that begin a UTF-8 sequence its end
// does not complete go, when all before them is UTF-8 (a text in 8 bits keeps
// every byte).
void dropCutSequence(QByteArray &value)
{
    // ConvertInitialBom keeps a leading byte-order mark in the decoded text, so the re-encoded
    // length still matches the stored bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString whole = decoder.decode(value);
    // A decoding error means the bytes are not UTF-8, so the value stays whole as 8-bit text.
    if (decoder.hasError())
        return;
    // An incomplete last sequence is held back, not decoded.
    value.truncate(whole.toUtf8().size());
}

} // namespace

QByteArray encodeTexts(const QList<QByteArray> &texts)
{
    QByteArray out;
    putU32(out, quint32(texts.size()));
    for (const QByteArray &t : texts) {
        putU32(out, quint32(t.size()));
        out += t;
    }
    return out;
}

std::optional<TextList> decodeTextsAsStored(const QByteArray &value)
{
    if (value.size() < 4)
        return std::nullopt;
    const quint32 count = qFromLittleEndian<quint32>(value.constData());
    TextList list;
    qsizetype pos = 4;
    // Each value needs its own 4-byte length, so a count larger than what is stored stops at the
    // first missing length rather than reading on.
    for (quint32 i = 0; i < count; ++i) {
        if (value.size() - pos < 4) {
            list.damaged = true;
            break;
        }
        const quint32 length = qFromLittleEndian<quint32>(value.constData() + pos);
        pos += 4;
        // A length running past the end makes the remaining bytes the last, cut value.
        if (qsizetype(length) > value.size() - pos) {
            list.values.append(value.mid(pos));
            list.damaged = true;
            break;
        }
        list.values.append(value.mid(pos, length));
        pos += length;
    }
    // Bytes left after the last counted value also mark the list damaged, though every value is
    // kept.
    if (!list.damaged)
        list.damaged = pos != value.size();
    // Where the list is damaged, its last value is where it was cut.
    if (list.damaged && !list.values.isEmpty())
        dropCutSequence(list.values.last());
    return list;
}

std::optional<QList<QByteArray>> decodeTexts(const QByteArray &value)
{
    const std::optional<TextList> list = decodeTextsAsStored(value);
    if (!list || list->damaged)
        return std::nullopt;
    return list->values;
}

QByteArray encodeNumbers(const QList<double> &numbers)
{
    QByteArray out;
    putU32(out, quint32(numbers.size()));
    for (double d : numbers) {
        quint64 bits;
        // The double's bit pattern is copied unchanged and stored as a little-endian 64-bit
        // integer.
        std::memcpy(&bits, &d, sizeof bits);
        char b[8];
        qToLittleEndian(bits, b);
        out.append(b, 8);
    }
    return out;
}

std::optional<QList<double>> decodeNumbers(const QByteArray &value)
{
    const auto count = readCount(value, 8);
    if (!count || value.size() != 4 + qsizetype(*count) * 8)
        return std::nullopt;
    QList<double> numbers;
    for (quint32 i = 0; i < *count; ++i) {
        const quint64 bits = qFromLittleEndian<quint64>(value.constData() + 4 + i * 8);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        numbers.append(d);
    }
    return numbers;
}

QByteArray encodeDatetimes(const QList<LNDatetime> &datetimes)
{
    QByteArray out;
    putU32(out, quint32(datetimes.size()));
    for (const LNDatetime &dt : datetimes) {
        const auto date = dt.date();
        const auto time = dt.time();
        // No date is stored as 0 and no time as -1. The time is kept in hundredths of a second, so
        // 09:00:00.005 (32400005 ms) is stored as 3240000 and the last millisecond digit is lost.
        putU32(out, date ? quint32(date->toJulianDay()) : 0);
        putU32(out, time ? quint32(time->msecsSinceStartOfDay() / 10) : quint32(-1));
        putU32(out, quint32(dt.GetZoneOffset()));
    }
    return out;
}

namespace {

constexpr qsizetype kDatetimeSize = 12;

// The value of 12 bytes at p.
std::optional<LNDatetime> decodeDatetime(const char *p)
{
    const qint32 julian = qFromLittleEndian<qint32>(p);
    const qint32 hundredths = qFromLittleEndian<qint32>(p + 4);
    const qint32 zone = qFromLittleEndian<qint32>(p + 8);
    std::optional<QDate> date;
    std::optional<QTime> time;
    if (julian != 0) {
        // Notes dates lie in the years 1 to 9999; any other is no date.
        date = QDate::fromJulianDay(julian);
        if (!date->isValid() || date->year() < 1 || date->year() > 9999)
            return std::nullopt;
    }
    if (hundredths != -1) {
        // 8640000 hundredths is 24 hours; -1 was taken above, so any other negative value makes
        // the value damaged.
        if (hundredths < 0 || hundredths >= 8640000)
            return std::nullopt;
        time = QTime::fromMSecsSinceStartOfDay(hundredths * 10);
    }
    return LNDatetime::fromParts(date, time, zone);
}

} // namespace

std::optional<QList<LNDatetime>> decodeDatetimes(const QByteArray &value)
{
    const auto count = readCount(value, kDatetimeSize);
    if (!count || value.size() != 4 + qsizetype(*count) * kDatetimeSize)
        return std::nullopt;
    QList<LNDatetime> list;
    list.reserve(*count);
    for (quint32 i = 0; i < *count; ++i) {
        const auto one = decodeDatetime(value.constData() + 4 + i * kDatetimeSize);
        if (!one)
            return std::nullopt;
        list.append(*one);
    }
    return list;
}

std::optional<LNDatetime> decodeOneDatetime(QByteArrayView value)
{
    // Exactly 16 bytes are required: a count of 1 followed by one 12-byte date/time.
    if (value.size() != 4 + kDatetimeSize || qFromLittleEndian<quint32>(value.data()) != 1)
        return std::nullopt;
    return decodeDatetime(value.data() + 4);
}

} // namespace notesrt::values
