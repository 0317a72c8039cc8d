#include "platform/outlook/time_zone_blobs.h"

#include "platform/pst/bytes.h"

namespace outlook {
namespace {

constexpr uint16_t kRuleRecurCurrent = 0x0001; // TZRULE_FLAG_RECUR_CURRENT_TZREG
constexpr uint16_t kRuleEffective = 0x0002;    // TZRULE_FLAG_EFFECTIVE_TZREG
constexpr qsizetype kKeyNameMax = 260;
constexpr size_t kStructSize = 48;

void put16(pst::Bytes &b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void put32(pst::Bytes &b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A SYSTEMTIME of a change: year 0 (every year), month, weekday, week, time.
void putChange(pst::Bytes &b, const ferry::ZoneChange &c)
{
    put16(b, 0);
    put16(b, uint32_t(c.month));
    put16(b, uint32_t(c.dayOfWeek));
    put16(b, uint32_t(c.week));
    put16(b, uint32_t(c.time.hour()));
    put16(b, uint32_t(c.time.minute()));
    put16(b, 0);
    put16(b, 0);
}

uint32_t get16(const pst::Bytes &b, size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; }
int32_t get32(const pst::Bytes &b, size_t at) { return int32_t(get16(b, at) | get16(b, at + 2) << 16); }

ferry::ZoneChange changeAt(const pst::Bytes &b, size_t at)
{
    ferry::ZoneChange c;
    c.month = int(get16(b, at + 2));
    c.dayOfWeek = int(get16(b, at + 4));
    c.week = int(get16(b, at + 6));
    c.time = QTime(int(get16(b, at + 8)) % 24, int(get16(b, at + 10)) % 60);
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
    plain.daylightBias = zone.standardBias;
    return plain;
}

} // namespace

pst::Bytes timeZoneStruct(const ferry::ZoneRule &in)
{
    const ferry::ZoneRule zone = written(in);
    pst::Bytes b;
    put32(b, uint32_t(zone.bias));
    put32(b, uint32_t(zone.standardBias));
    put32(b, uint32_t(zone.daylightBias));
    put16(b, 0);
    putChange(b, zone.standardDate);
    put16(b, 0);
    putChange(b, zone.daylightDate);
    return b;
}

std::optional<ferry::ZoneRule> zoneOfTimeZoneStruct(const pst::Bytes &b)
{
    if (b.size() != kStructSize)
        return std::nullopt;
    ferry::ZoneRule zone;
    zone.bias = get32(b, 0);
    zone.standardBias = get32(b, 4);
    zone.daylightBias = get32(b, 8);
    zone.standardDate = changeAt(b, 14);
    zone.daylightDate = changeAt(b, 32);
    if (zone.standardDate.month < 1 || zone.standardDate.month > 12 || zone.daylightDate.month < 1
        || zone.daylightDate.month > 12)
        zone.standardDate = zone.daylightDate = ferry::ZoneChange{};
    return zone;
}

pst::Bytes timeZoneDefinition(const ferry::ZoneRule &in, const QString &keyName, bool recurring)
{
    const ferry::ZoneRule zone = written(in);
    const QString key = keyName.left(kKeyNameMax);
    pst::Bytes b;
    b.push_back(0x02);
    b.push_back(0x01);
    put16(b, uint32_t(6 + 2 * key.size())); // Reserved, cchKeyName, KeyName and cRules
    put16(b, 0x0002);
    put16(b, uint32_t(key.size()));
    for (const QChar c : key)
        put16(b, c.unicode());
    put16(b, 1);
    b.push_back(0x02);
    b.push_back(0x01);
    put16(b, 0x003E);
    put16(b, recurring ? kRuleEffective | kRuleRecurCurrent : kRuleEffective);
    put16(b, 1601); // in force from the first year a store can hold
    b.insert(b.end(), 14, 0);
    put32(b, uint32_t(zone.bias));
    put32(b, uint32_t(zone.standardBias));
    put32(b, uint32_t(zone.daylightBias));
    putChange(b, zone.standardDate);
    putChange(b, zone.daylightDate);
    return b;
}

QString timeZoneDescription(const ferry::ZoneRule &zone, const QString &name)
{
    const int offset = zone.standardOffset();
    const QString utc = offset == 0 ? QStringLiteral("(UTC)")
                                    : QStringLiteral("(UTC%1%2:%3)")
                                          .arg(QLatin1Char(offset < 0 ? '-' : '+'))
                                          .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                                          .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    return name.isEmpty() ? utc : utc + u' ' + name;
}

} // namespace outlook
