#pragma once

#include "platform/pst/ltp/property.h"
#include "platform/pst/ndb/node_database.h"

#include <map>
#include <vector>

namespace pst {

class Heap;

// Reads the property context stored in a node (large values come from its subnodes).
PropertyMap readPropertyContext(NodeDatabase& db, const NodeData& node);

// Writes a property context; values over the heap item limit go to subnodes,
// which share the subnode tree with extraSubnodes (recipient table, attachments).
// Values in borrowed are written as if props held them (large attachment data
// is written from where it is, without a copy).
struct BorrowedValue {
    PropTag tag;
    const Bytes* raw;
};
NodeData writePropertyContext(NodeDatabase& db, const PropertyMap& props, std::vector<NodeEntry> extraSubnodes = {},
                              const std::vector<BorrowedValue>& borrowed = {});

// A value read from the file, refused as damage when it is malformed.
PropValue checkedValue(NodeDatabase& db, uint16_t id, PropValue value);

// The bytes of a value referenced by a heap id or subnode id.
Bytes readHnid(NodeDatabase& db, Heap& heap, const std::map<uint64_t, NodeEntry>& subnodes, uint32_t hnid);

} // namespace pst
