#pragma once

#include "platform/pst/ltp/property.h"

#include <string>

namespace pst {

// Parses "{00062008-0000-0000-C000-000000000046}" (braces optional) into the
// on-disk byte order of a GUID.
Guid parseGuid(const std::string& text);

namespace psetid {
extern const Guid Common;
extern const Guid Address;
extern const Guid Appointment;
extern const Guid Meeting;
extern const Guid Task;
extern const Guid Log;
extern const Guid Note;
extern const Guid PublicStrings;
extern const Guid InternetHeaders;
extern const Guid Mapi;
} // namespace psetid

// A named property: a property set and a number (LID) or a name.
struct NamedProperty {
    Guid set{};
    bool isString = false;
    uint32_t lid = 0;
    std::u16string name;

    static NamedProperty byId(const Guid& set, uint32_t lid) { return NamedProperty{set, false, lid, {}}; }
    static NamedProperty byName(const Guid& set, const std::u16string& name) { return NamedProperty{set, true, 0, name}; }
    bool operator<(const NamedProperty& o) const;
    bool operator==(const NamedProperty& o) const;
};

} // namespace pst
