#include "platform/pst/ndb/node_ids.h"

#include "platform/pst/ndb/format.h"
#include "platform/pst/pst_error.h"

#include <algorithm>
#include <initializer_list>

namespace pst {

namespace {

constexpr uint32_t kMaxIndex = (1u << 27) - 1;
// Indexes up to this one are the format's own (the special nodes, the
// templates, the search bookkeeping); a file starts its counters here.
constexpr uint32_t kLastReservedIndex = 0x400;

bool indexTaken(uint32_t type, uint32_t index, const std::function<bool(uint32_t)>& exists)
{
    if (type != NidTypeNormalFolder && type != NidTypeSearchFolder)
        return exists(makeNid(type, index));
    for (uint32_t t : {NidTypeNormalFolder, NidTypeSearchFolder, NidTypeHierarchyTable, NidTypeContentsTable,
                       NidTypeAssocContentsTable, NidTypeSearchContentsTable}) {
        if (exists(makeNid(t, index)))
            return true;
    }
    return false;
}

} // namespace

uint32_t allocateNid(std::array<uint32_t, 32>& lastIndex, uint32_t type, const std::function<bool(uint32_t nid)>& exists,
                     const std::string& path)
{
    // A counter below the reserved range (a damaged or foreign header) would
    // hand out ids readers take for the format's own nodes.
    uint32_t index = std::max(lastIndex[type], kLastReservedIndex);
    do {
        if (index >= kMaxIndex)
            throw Error("\"" + path + "\" has no node ids left for new items");
        ++index;
    } while (indexTaken(type, index, exists));
    lastIndex[type] = index;
    return makeNid(type, index);
}

} // namespace pst
