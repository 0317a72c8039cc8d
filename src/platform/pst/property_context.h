#pragma once

#include "platform/pst/ndb.h"
#include "platform/pst/property.h"

#include <vector>

namespace pst {

struct NodeData {
    uint64_t bidData = 0;
    uint64_t bidSub = 0;
};

// Reads the property context stored in a node (large values come from its subnodes).
PropertyMap readPropertyContext(NodeDatabase& db, const NodeData& node);

// Writes a property context; values over the heap item limit go to subnodes,
// which share the subnode tree with extraSubnodes (recipient table, attachments).
NodeData writePropertyContext(NodeDatabase& db, const PropertyMap& props,
                              std::vector<NodeEntry> extraSubnodes = {});

// The bytes of a value referenced by a heap id or subnode id.
Bytes readHnid(NodeDatabase& db, const class HeapReader& heap, const std::map<uint64_t, NodeEntry>& subnodes,
               uint32_t hnid);

} // namespace pst
