#pragma once

#include "platform/pst/heap.h"
#include "platform/pst/ndb.h"
#include "platform/pst/property.h"
#include "platform/pst/property_context.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace pst {

constexpr PropTag kTagLtpRowId = 0x67F20003;
constexpr PropTag kTagLtpRowVer = 0x67F30003;

struct TableColumn {
    PropTag tag = 0;
    uint16_t ib = 0;
    uint8_t cb = 0;
    uint8_t iBit = 0;
};

struct TableRows {
    std::vector<TableColumn> columns;
    std::vector<uint32_t> rowIds;
    std::vector<PropertyMap> rows;
};

// idsOnly leaves the cells out (a folder with many messages reads quickly).
TableRows readTableContext(NodeDatabase& db, const NodeData& node, bool idsOnly = false);

// Writes a table context and keeps it up to date as rows are added.
//
// Rows are appended in increasing row id order (node ids only grow). Blocks
// that filled up are written once and kept; each flush rewrites only the first
// heap block (table header, row index spine), the heap block being filled and
// the row block being filled.
class TableWriter {
public:
    // A new, empty table with these columns (row id and version are added).
    TableWriter(NodeDatabase& db, const std::vector<PropTag>& columns);
    // An existing table; the first flush rewrites it in this writer's layout.
    static std::unique_ptr<TableWriter> load(NodeDatabase& db, const NodeData& node);

    const std::vector<TableColumn>& columns() const { return m_columns; }
    bool hasColumn(PropTag tag) const;
    size_t rowCount() const { return m_rowCount; }
    bool hasRow(uint32_t rowId) const { return m_rowIndex.count(rowId) != 0; }
    void appendRow(uint32_t rowId, const PropertyMap& values);
    // Sets the given columns of an existing row.
    void updateRow(uint32_t rowId, const PropertyMap& values);
    // Writes what changed; releases what the new version replaced.
    NodeData flush();

private:
    void layout(const std::vector<PropTag>& tags);
    Bytes encodeRow(uint32_t rowId, const PropertyMap& values, const Bytes* base);
    uint32_t addHeapItem(const Bytes& item);
    void addIndexRecord(uint32_t rowId, uint32_t rowIndex);
    void sealRowBlockIfFull();

    NodeDatabase& m_db;
    std::vector<TableColumn> m_columns;
    uint16_t m_rgib[4] = {};
    size_t m_rowSize = 0;
    size_t m_rowsPerBlock = 0;

    size_t m_rowCount = 0;
    std::unordered_map<uint32_t, uint32_t> m_rowIndex;
    uint32_t m_lastRowId = 0;
    bool m_rowsInHeap = true;
    std::vector<uint64_t> m_sealedRowBlocks;
    std::map<size_t, Bytes> m_changedRowBlocks;
    Bytes m_pendingRows;
    bool m_pendingRowsDirty = true;

    std::vector<uint64_t> m_sealedHeapBlocks;
    std::vector<uint32_t> m_sealedHeapSizes;
    uint32_t m_openSize = 0;
    HeapBlockBuilder m_open{1};
    bool m_openDirty = false;

    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> m_spine; // per level: key, value/hid

    // Blocks of the last flushed version this writer owns and replaces on the next flush.
    uint64_t m_block0 = 0;
    uint64_t m_openBid = 0;
    uint64_t m_pendingRowBid = 0;
    std::vector<uint64_t> m_treeBlocks;
    NodeData m_replaced; // a loaded table's original blocks, given up on the first flush
    bool m_dirty = true;
    NodeData m_last;
};

} // namespace pst
