/*
 * Builds GUIDs in on-disk byte order, defines the well-known property-set GUIDs during static
 * initialization, and gives named properties the ordering and equality they need to key the
 * name-to-id map.
 */
#include "platform/pst/messaging/named_property.h"

#include "platform/pst/pst_error.h"

#include <cctype>
#include <tuple>

namespace pst {

Guid parseGuid(const std::string& text)
{
    // Every non-hex character, braces and dashes included, is dropped, and exactly 32 hex digits
    // must remain.
    std::string hex;
    for (char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex.push_back(c);
    }
    if (hex.size() != 32)
        throw Error("invalid GUID " + text);
    // For "00062008-…" the first four bytes, 00 06 20 08, are stored as 08 20 06 00.
    uint8_t b[16];
    for (int i = 0; i < 16; ++i)
        b[i] = uint8_t(std::stoi(hex.substr(size_t(i) * 2, 2), nullptr, 16));
    // Data1, Data2 and Data3 are stored little-endian.
    Guid g{b[3], b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]};
    return g;
}

namespace psetid {
const Guid Common = parseGuid("00062008-0000-0000-C000-000000000046");
const Guid Address = parseGuid("00062004-0000-0000-C000-000000000046");
const Guid Appointment = parseGuid("00062002-0000-0000-C000-000000000046");
const Guid Meeting = parseGuid("6ED8DA90-450B-101B-98DA-00AA003F1305");
const Guid Task = parseGuid("00062003-0000-0000-C000-000000000046");
const Guid Log = parseGuid("0006200A-0000-0000-C000-000000000046");
const Guid Note = parseGuid("0006200E-0000-0000-C000-000000000046");
const Guid PublicStrings = parseGuid("00020329-0000-0000-C000-000000000046");
const Guid InternetHeaders = parseGuid("00020386-0000-0000-C000-000000000046");
const Guid Mapi = parseGuid("00020328-0000-0000-C000-000000000046");
} // namespace psetid

bool NamedProperty::operator<(const NamedProperty& o) const
{
    // All four fields take part, so a numbered name and a string name in the same set never
    // compare equal, and names compare exactly, case included.
    return std::tie(set, isString, lid, name) < std::tie(o.set, o.isString, o.lid, o.name);
}

bool NamedProperty::operator==(const NamedProperty& o) const
{
    return set == o.set && isString == o.isString && lid == o.lid && name == o.name;
}

} // namespace pst
