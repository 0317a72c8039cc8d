#pragma once

#include "platform/pst/ndb/node_database.h"
#include "platform/pst/ltp/property.h"
#include "platform/pst/messaging/named_property.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pst {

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
};

} // namespace pst
