#pragma once

#include "platform/pst/ltp/bth.h"
#include "platform/pst/ltp/heap.h"
#include "platform/pst/ltp/property.h"
#include "platform/pst/ndb/data_tree.h"
#include "platform/pst/ndb/node_database.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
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

// A table context (a folder's hierarchy or contents table, a message's
// recipient or attachment table), read and changed in place.
//
// The row index (row id -> row number, sorted by row id) and the cell values
// live in the node's heap; the rows live in one heap item while they fit,
// else in the blocks of a subnode, a whole number of rows per block and every
// block but the last 8,176 bytes long (readers find row n by that size). Adding a
// row writes the row block being filled, the heap blocks that gained items and
// the data-tree blocks over them; the rest of the table is neither read nor
// written, so adding a row costs the same in a table of ten rows or of
// 200,000, whatever the row ids the table already holds. A new table whose
// rows come in rising row ids (a message's recipients and attachments) has its
// row index built once, at the first flush, instead of row by row.
class TableContext {
public:
    // An existing table.
    TableContext(NodeDatabase& db, const NodeData& node);
    // A new, empty table with these columns (row id and version are added).
    TableContext(NodeDatabase& db, const std::vector<PropTag>& columns);
    ~TableContext();

    const std::vector<TableColumn>& columns() const { return m_columns; }
    bool hasRow(uint32_t rowId);
    // Adds a row; its id must be new to the table.
    void addRow(uint32_t rowId, const PropertyMap& values);
    // Sets the given columns of an existing row.
    void updateRow(uint32_t rowId, const PropertyMap& values);
    // Writes what changed; returns the table's node data. stopRequested, when
    // given, is asked between the blocks written (Heap::flush).
    NodeData flush(const std::function<bool()>& stopRequested = {});

    // The rows in the order they were added (row matrix order); idsOnly
    // leaves the cells out.
    TableRows read(bool idsOnly);

private:
    void loadInfo();
    void writeInfo();
    size_t rowCount();
    Bytes encodeRow(uint32_t rowId, const PropertyMap& values, const Bytes* base);
    Bytes rowAt(size_t index);
    void putRow(size_t index, const Bytes& row);
    Bytes& rowBlock(size_t block);
    void moveRowsToSubnode(const Bytes& rows);
    // Writes the row index of the rows added to a new table so far, and from
    // then on indexes each row as it comes.
    void writeDeferredIndex();

    NodeDatabase& m_db;
    Heap m_heap;
    uint32_t m_hidInfo = 0;
    std::vector<TableColumn> m_columns;
    uint16_t m_rgib[4] = {};
    uint32_t m_hidRowIndex = 0;
    uint32_t m_hnidRows = 0;
    std::unique_ptr<Bth> m_rowIndex;
    size_t m_rowSize = 0;
    size_t m_rowsPerBlock = 0;

    uint64_t m_bidSub = 0;
    std::map<uint64_t, NodeEntry> m_subnodes; // read when first needed
    bool m_subnodesLoaded = false;
    bool m_subnodesChanged = false;
    std::unique_ptr<DataTree> m_rowTree;      // the row matrix, when in a subnode
    std::map<size_t, Bytes> m_rowBlocks;      // row blocks read or changed
    std::map<size_t, bool> m_dirtyRowBlocks;  // block -> new
    std::optional<size_t> m_rowCount;
    NodeData m_last;
    bool m_dirty = false;
    // A new table's rows not yet in the row index: row id and row number, in
    // rising row ids.
    bool m_indexDeferred = false;
    std::vector<std::pair<uint32_t, uint32_t>> m_deferredIndex;
};

// The whole table at once.
TableRows readTableContext(NodeDatabase& db, const NodeData& node, bool idsOnly = false);

} // namespace pst
