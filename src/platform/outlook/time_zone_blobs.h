#pragma once
// The time zone of an appointment as Outlook stores it: PidLidTimeZoneStruct (a
// TZREG structure), the TZDEFINITION structures of
// PidLidAppointmentTimeZoneDefinitionRecur, ...StartDisplay and ...EndDisplay,
// each with the one rule of the zone, and PidLidTimeZoneDescription.

#include "platform/clock/zone_rule.h"
#include "platform/pst/property.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace outlook {

// PidLidTimeZoneStruct: 48 bytes, little-endian.
pst::Bytes timeZoneStruct(const ferry::ZoneRule &zone);
// The zone of a PidLidTimeZoneStruct; nothing for a value of another size.
std::optional<ferry::ZoneRule> zoneOfTimeZoneStruct(const pst::Bytes &bytes);

// A TZDEFINITION of the zone's one rule under the zone's key name: the rule is
// the effective one, and for a series' definition (recurring) the one
// PidLidTimeZoneStruct holds too.
pst::Bytes timeZoneDefinition(const ferry::ZoneRule &zone, const QString &keyName, bool recurring);

// PidLidTimeZoneDescription: "(UTC-05:00) " and the name; "(UTC) " alone for UTC.
QString timeZoneDescription(const ferry::ZoneRule &zone, const QString &name);

} // namespace outlook
