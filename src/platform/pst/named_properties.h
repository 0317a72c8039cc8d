#pragma once

#include "platform/pst/ndb.h"
#include "platform/pst/property.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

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

// The store's name-to-id map: gives named properties their property ids (0x8000 and up).
class NameToIdMap {
public:
    explicit NameToIdMap(NodeDatabase& db);
    std::optional<uint16_t> find(const NamedProperty& name) const;
    uint16_t idFor(const NamedProperty& name); // adds the name when new
    std::optional<NamedProperty> nameOf(uint16_t propId) const;
    bool dirty() const { return m_dirty; }
    // Rewrites the map node when names were added.
    void flush();
    void discardChanges();

private:
    void load();
    uint16_t guidIndex(const Guid& g);

    NodeDatabase& m_db;
    std::vector<Guid> m_guids;
    std::vector<NamedProperty> m_entries; // index = prop id - 0x8000
    Bytes m_stringStream;
    std::map<NamedProperty, uint16_t> m_ids;
    uint32_t m_bucketCount = 251;
    bool m_dirty = false;
    size_t m_committedEntries = 0;
    size_t m_committedGuids = 0;
    size_t m_committedStrings = 0;
};

} // namespace pst
