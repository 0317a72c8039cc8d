/*
 * Encodes a zone rule into the two binary layouts an appointment carries: a 48-byte structure of
 * biases and two change dates, and a definition holding a key name and one rule, plus the
 * "(UTC±hh:mm) name" description text. Both encoders first pass the rule through written(), so a
 * zone without summer time is stored with equal biases and no change dates. zoneOfTimeZoneStruct
 * reads back exactly the offsets timeZoneStruct writes.
 */
#include "platform/outlook/time_zone_blobs.h"

#include "platform/pst/bytes.h"

namespace outlook {
namespace {

constexpr uint16_t kRuleRecurCurrent = 0x0001; // TZRULE_FLAG_RECUR_CURRENT_TZREG
constexpr uint16_t kRuleEffective = 0x0002;    // TZRULE_FLAG_EFFECTIVE_TZREG
constexpr qsizetype kKeyNameMax = 260;
constexpr size_t kStructSize = 48;

// A SYSTEMTIME of a change: year 0 (every year), month, weekday, week, time.
void putChange(pst::ByteWriter &b, const ferry::ZoneChange &c)
{
    // Sixteen bytes in all: eight 16-bit fields, with the year, seconds and milliseconds left at
    // zero, so only month, weekday, week and hour:minute survive a round trip.
    b.u16(0);
    b.u16(uint16_t(c.month));
    b.u16(uint16_t(c.dayOfWeek));
    b.u16(uint16_t(c.week));
    b.u16(uint16_t(c.time.hour()));
    b.u16(uint16_t(c.time.minute()));
    b.u16(0);
    b.u16(0);
}

// The change of a SYSTEMTIME as putChange writes it.
ferry::ZoneChange changeAt(const uint8_t *p)
{
    ferry::ZoneChange c;
    c.month = int(pst::get16(p + 2));
    c.dayOfWeek = int(pst::get16(p + 4));
    c.week = int(pst::get16(p + 6));
    // The modulo keeps the QTime valid for a stored hour or minute out of range; for example,
    // 25:61 reads as 01:01.
    c.time = QTime(int(pst::get16(p + 8)) % 24, int(pst::get16(p + 10)) % 60);
    return c;
}

// A zone without summer time writes no changes.
ferry::ZoneRule written(const ferry::ZoneRule &zone)
{
    if (zone.hasDaylightTime())
        return zone;
    ferry::ZoneRule plain;
    plain.bias = zone.bias;
    plain.standardBias = zone.standardBias;
    // The daylight bias is set equal to the standard bias, so summer time would shift nothing even
    // if a reader ignored the absent change dates.
    plain.daylightBias = zone.standardBias;
    return plain;
}

} // namespace

pst::Bytes timeZoneStruct(const ferry::ZoneRule &in)
{
    const ferry::ZoneRule zone = written(in);
    pst::ByteWriter b;
    b.u32(uint32_t(zone.bias));
    b.u32(uint32_t(zone.standardBias));
    b.u32(uint32_t(zone.daylightBias));
    b.u16(0);
    // Each change is preceded by a 2-byte gap: 12 bytes of biases + 2 + 16 + 2 + 16 gives the 48
    // bytes of kStructSize. The standard date therefore starts at offset 14 and the daylight date
    // at 32.
    putChange(b, zone.standardDate);
    b.u16(0);
    putChange(b, zone.daylightDate);
    return std::move(b.bytes());
}

std::optional<ferry::ZoneRule> zoneOfTimeZoneStruct(const pst::Bytes &b)
{
    if (b.size() != kStructSize)
        return std::nullopt;
    ferry::ZoneRule zone;
    zone.bias = int32_t(pst::get32(b.data()));
    zone.standardBias = int32_t(pst::get32(b.data() + 4));
    zone.daylightBias = int32_t(pst::get32(b.data() + 8));
    zone.standardDate = changeAt(b.data() + 14);
    zone.daylightDate = changeAt(b.data() + 32);
    // A month outside 1 to 12 in either change clears both changes, so a rule with one usable
    // change date is never returned.
    if (zone.standardDate.month < 1 || zone.standardDate.month > 12 || zone.daylightDate.month < 1
        || zone.daylightDate.month > 12)
        zone.standardDate = zone.daylightDate = ferry::ZoneChange{};
    return zone;
}

pst::Bytes timeZoneDefinition(const ferry::ZoneRule &in, const QString &keyName, bool recurring)
{
    const ferry::ZoneRule zone = written(in);
    // Keys longer than kKeyNameMax characters are cut, which keeps the 16-bit header size small:
    // at most 6 + 520 bytes.
    const QString key = keyName.left(kKeyNameMax);
    pst::ByteWriter b;
    b.u8(0x02);
    b.u8(0x01);
    b.u16(uint16_t(6 + 2 * key.size())); // Reserved, cchKeyName, KeyName and cRules
    b.u16(0x0002);
    b.u16(uint16_t(key.size()));
    for (const QChar c : key)
        b.u16(c.unicode());
    b.u16(1);
    b.u8(0x02);
    b.u8(0x01);
    b.u16(0x003E);
    b.u16(recurring ? kRuleEffective | kRuleRecurCurrent : kRuleEffective);
    b.u16(1601); // in force from the first year a store can hold
    b.zeros(14);
    b.u32(uint32_t(zone.bias));
    b.u32(uint32_t(zone.standardBias));
    b.u32(uint32_t(zone.daylightBias));
    // Unlike timeZoneStruct, the two changes follow each other here with no 2-byte gaps.
    putChange(b, zone.standardDate);
    putChange(b, zone.daylightDate);
    return std::move(b.bytes());
}

QString timeZoneDescription(const ferry::ZoneRule &zone, const QString &name)
{
    // The offset is read as minutes: for example, -330 gives "-05:30", with the sign taken apart
    // from qAbs so hours and minutes each pad to two digits.
    const int offset = zone.standardOffset();
    const QString utc = offset == 0 ? QStringLiteral("(UTC)")
                                    : QStringLiteral("(UTC%1%2:%3)")
                                          .arg(QLatin1Char(offset < 0 ? '-' : '+'))
                                          .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                                          .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    return name.isEmpty() ? utc : utc + u' ' + name;
}

} // namespace outlook
