/*
 * Reads and writes table contexts held in a heap-on-node. readTableContext parses the table info
 * item, its column descriptors and the row index BTH. It then decodes each row from the row
 * matrix, which sits either as a heap item or in a subnode, using the cell-existence bits.
 * TableWriter lays out the columns, takes rows in increasing id order and builds the row index
 * spine as it goes. Row bytes collect in a pending buffer that is later sealed into blocks, and
 * variable-size values go into heap blocks. flush writes block 0 with the info, BTH header, spine
 * and inline rows, builds the data trees and releases the blocks it replaces.
 */
#include "platform/pst/table_context.h"

#include "platform/pst/ndb_format.h"
#include "platform/pst/pst_error.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace pst {

namespace {

// Each spine level gathers 256 (rowId, index) records before they are packed into one 2048-byte
// heap item. A (first key, hid) record for that item then moves up one level.
constexpr size_t kSpineFanout = 256;
// Subnode id that holds the row matrix once rows no longer fit in the heap; flush also stores it
// as hnidRows in that case.
constexpr uint32_t kRowMatrixNid = makeNid(NidTypeLtp, 1);
// Strings are cut to 510 bytes, because encodeRow multiplies this by 2.
constexpr size_t kMaxTableString = 255; // characters kept in table cells

// Fixed-size types take their own width, for example 8 bytes for an 8-byte type. Variable types
// take 4 bytes, which hold an HNID.
size_t cellSize(uint16_t type)
{
    const size_t f = fixedSize(type);
    return f ? f : 4;
}

// Bits are counted from the most significant bit first. For iBit 10 the code reads byte
// cebOffset+1 with mask 0x80>>2 = 0x20.
bool cellBit(const uint8_t* row, size_t cebOffset, uint8_t iBit)
{
    return row[cebOffset + iBit / 8] & (0x80 >> (iBit % 8));
}

} // namespace

// ------------------------------------------------------------------ reading

TableRows readTableContext(NodeDatabase& db, const NodeData& node, bool idsOnly)
{
    TableRows out;
    // A node without data has no columns and no rows.
    if (node.bidData == 0)
        return out;
    HeapReader heap(db.readDataBlocks(node.bidData));
    if (heap.clientSig() != HeapTableContext)
        throw Error("\"" + db.path() + "\" has a damaged table");
    // The info item is laid out as: signature, column count, four u16 rgib entries at offset 2,
    // the row index HID at 10, hnidRows at 14, a u32 at 18, then 8-byte column descriptors from
    // offset 22.
    auto [info, infoSize] = heap.item(heap.userRoot());
    if (!info || infoSize < 22 || info[0] != HeapTableContext)
        throw Error("\"" + db.path() + "\" has a damaged table");
    const size_t cCols = info[1];
    if (infoSize < 22 + cCols * 8)
        throw Error("\"" + db.path() + "\" has a damaged table");
    // rgib[2] is where the existence bitmap starts, and rgib[3] is the full row width, as
    // TableWriter::layout derives them.
    const size_t cebOffset = get16(info + 6);
    const size_t rowSize = get16(info + 8);
    const uint32_t hidRowIndex = get32(info + 10);
    const uint32_t hnidRows = get32(info + 14);
    for (size_t i = 0; i < cCols; ++i) {
        const uint8_t* c = info + 22 + i * 8;
        out.columns.push_back(TableColumn{get32(c), get16(c + 4), c[6], c[7]});
    }
    const std::map<uint64_t, NodeEntry> subnodes = db.readSubnodes(node.bidSub);
    // The row count comes from the number of entries in the row index. Bytes after the last
    // counted row in a block are therefore never decoded.
    const size_t count = readBth(heap, hidRowIndex).size();
    if (count == 0 || hnidRows == 0 || rowSize == 0)
        return out;

    std::vector<Bytes> rowBlocks;
    // hnidRows is either a heap id, meaning the rows are inline in the heap, or a subnode id
    // looked up among the node's subnodes.
    if (isHid(hnidRows)) {
        rowBlocks.push_back(heap.itemBytes(hnidRows));
    } else {
        auto it = subnodes.find(hnidRows);
        if (it == subnodes.end())
            throw Error("\"" + db.path() + "\" has a table without its rows");
        rowBlocks = db.readDataBlocks(it->second.bidData);
    }
    for (const Bytes& block : rowBlocks) {
        // A row never spans two blocks; any tail shorter than rowSize is skipped.
        for (size_t off = 0; off + rowSize <= block.size() && out.rowIds.size() < count; off += rowSize) {
            const uint8_t* row = block.data() + off;
            PropertyMap values;
            for (const TableColumn& c : out.columns) {
                // With idsOnly set, only the row id is kept and rows stays empty.
                if (idsOnly)
                    break;
                // A cell whose bit is clear, or whose descriptor runs past the row, is left out of
                // the map.
                if (!cellBit(row, cebOffset, c.iBit) || c.ib + c.cb > rowSize)
                    continue;
                const uint16_t type = tagType(c.tag);
                const size_t fixed = fixedSize(type);
                if (fixed) {
                    values[tagId(c.tag)] = PropValue(type, Bytes(row + c.ib, row + c.ib + std::min<size_t>(fixed, c.cb)));
                } else {
                    // Variable-size cells hold an HNID, which readHnid resolves through the heap
                    // or the subnodes.
                    values[tagId(c.tag)] = PropValue(type, readHnid(db, heap, subnodes, get32(row + c.ib)));
                }
            }
            // The row id is read from offset 0, where layout places the LtpRowId column.
            out.rowIds.push_back(get32(row));
            if (!idsOnly)
                out.rows.push_back(std::move(values));
        }
    }
    return out;
}

// ------------------------------------------------------------------ writing

TableWriter::TableWriter(NodeDatabase& db, const std::vector<PropTag>& columns)
    : m_db(db)
{
    layout(columns);
}

// Drops LtpRowId, LtpRowVer and duplicate tags, then sorts the rest. The row id takes offset 0 and
// bit 0, and the row version takes offset 4 and bit 1. The other columns get bits 2 upward in tag
// order.
void TableWriter::layout(const std::vector<PropTag>& tags)
{
    std::vector<PropTag> sorted;
    for (PropTag t : tags) {
        if (t != kTagLtpRowId && t != kTagLtpRowVer && std::find(sorted.begin(), sorted.end(), t) == sorted.end())
            sorted.push_back(t);
    }
    std::sort(sorted.begin(), sorted.end());
    m_columns.clear();
    m_columns.push_back(TableColumn{kTagLtpRowId, 0, 4, 0});
    m_columns.push_back(TableColumn{kTagLtpRowVer, 4, 4, 1});
    uint8_t bit = 2;
    for (PropTag t : sorted)
        m_columns.push_back(TableColumn{t, 0, uint8_t(cellSize(tagType(t))), bit++});
    // Cell offsets start at 8 and are grouped by width 8, 4, 2, then 1. Example with one 4-byte
    // column and one string: the offsets are 8 and 12. rgib[0], rgib[1] and rgib[2] are all 16,
    // and with 4 columns rgib[3] = 16+1 = 17.
    uint16_t ib = 8;
    for (size_t width : {8, 4, 2, 1}) {
        for (size_t i = 2; i < m_columns.size(); ++i) {
            if (m_columns[i].cb == width) {
                m_columns[i].ib = ib;
                ib = uint16_t(ib + width);
            }
        }
        const int slot = width == 8 || width == 4 ? 0 : width == 2 ? 1 : 2;
        m_rgib[slot] = ib;
    }
    m_rgib[3] = uint16_t(ib + (m_columns.size() + 7) / 8);
    m_rowSize = m_rgib[3];
    m_rowsPerBlock = kMaxBlockData / m_rowSize;
    // Descriptors end up ordered by tag, which is the order flush writes them. Each keeps its own
    // offset and bit.
    std::sort(m_columns.begin(), m_columns.end(), [](const TableColumn& a, const TableColumn& b) { return a.tag < b.tag; });
}

// Rebuilds a writer from a stored table. The rows are re-appended sorted by id, because appendRow
// rejects ids that do not increase. m_replaced records the old node so that flush can release its
// blocks once the new copy is written.
std::unique_ptr<TableWriter> TableWriter::load(NodeDatabase& db, const NodeData& node)
{
    TableRows rows = readTableContext(db, node);
    std::vector<PropTag> tags;
    for (const TableColumn& c : rows.columns)
        tags.push_back(c.tag);
    auto writer = std::make_unique<TableWriter>(db, tags);
    std::vector<size_t> order(rows.rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rows.rowIds[a] < rows.rowIds[b]; });
    for (size_t i : order)
        writer->appendRow(rows.rowIds[i], rows.rows[i]);
    writer->m_replaced = node;
    return writer;
}

bool TableWriter::hasColumn(PropTag tag) const
{
    return std::any_of(m_columns.begin(), m_columns.end(), [&](const TableColumn& c) { return c.tag == tag; });
}

uint32_t TableWriter::addHeapItem(const Bytes& item)
{
    // When the open heap block cannot take the item, it is written as a sealed block and its size
    // is recorded. Any copy written by an earlier flush is released, and a new builder starts at
    // the next block index. Sealed heap blocks are never rewritten.
    if (!m_open.fits(item.size())) {
        const Bytes sealed = m_open.serialize();
        const uint64_t bid = m_db.writeBlock(sealed, false);
        m_sealedHeapSizes.push_back(uint32_t(sealed.size()));
        if (m_openBid)
            m_db.release(m_openBid);
        m_openBid = 0;
        m_sealedHeapBlocks.push_back(bid);
        m_open = HeapBlockBuilder(m_open.index() + 1);
    }
    m_openDirty = true;
    return m_open.add(item);
}

Bytes TableWriter::encodeRow(uint32_t rowId, const PropertyMap& values, const Bytes* base)
{
    // With a base row, the update starts from the existing bytes, so columns missing from values
    // keep their old cell and bit.
    Bytes row = base ? *base : Bytes(m_rowSize, 0);
    const size_t ceb = m_rgib[2];
    auto setBit = [&](uint8_t iBit) { row[ceb + iBit / 8] |= uint8_t(0x80 >> (iBit % 8)); };
    for (const TableColumn& c : m_columns) {
        if (c.tag == kTagLtpRowId) {
            put32(&row[c.ib], rowId);
            setBit(c.iBit);
            continue;
        }
        if (c.tag == kTagLtpRowVer) {
            // The version is written as 1 only for new rows; updates leave the stored version
            // untouched.
            if (!base) {
                put32(&row[c.ib], 1);
                setBit(c.iBit);
            }
            continue;
        }
        auto it = values.find(tagId(c.tag));
        // A value whose type differs from the column type is skipped.
        if (it == values.end() || it->second.type() != tagType(c.tag))
            continue;
        const Bytes& raw = it->second.raw();
        const size_t fixed = fixedSize(tagType(c.tag));
        if (fixed) {
            std::memset(&row[c.ib], 0, c.cb);
            std::memcpy(&row[c.ib], raw.data(), std::min<size_t>({raw.size(), fixed, c.cb}));
        } else {
            Bytes value = raw;
            if (tagType(c.tag) == PtypString && value.size() > kMaxTableString * 2)
                value.resize(kMaxTableString * 2);
            // A value larger than one heap item is skipped, and its bit is not set here.
            if (value.size() > kMaxHeapItem)
                continue;
            put32(&row[c.ib], addHeapItem(value));
        }
        setBit(c.iBit);
    }
    return row;
}

void TableWriter::addIndexRecord(uint32_t rowId, uint32_t rowIndex)
{
    // m_spine[0] collects leaf records. When a level reaches 256 entries it becomes a heap item,
    // and its first key with the item's hid is pushed one level up. This can cascade: after 65536
    // rows, level 1 also fills and level 2 gets its first entry.
    if (m_spine.empty())
        m_spine.emplace_back();
    m_spine[0].emplace_back(rowId, rowIndex);
    for (size_t level = 0; level < m_spine.size() && m_spine[level].size() == kSpineFanout; ++level) {
        Bytes item;
        for (auto& [k, v] : m_spine[level]) {
            uint8_t b[8];
            put32(b, k);
            put32(b + 4, v);
            item.insert(item.end(), b, b + 8);
        }
        const uint32_t firstKey = m_spine[level].front().first;
        const uint32_t hid = addHeapItem(item);
        m_spine[level].clear();
        if (level + 1 == m_spine.size())
            m_spine.emplace_back();
        m_spine[level + 1].emplace_back(firstKey, hid);
    }
}

void TableWriter::sealRowBlockIfFull()
{
    // Rows stay inline in the heap until the pending bytes exceed one heap item. After that they
    // stay in the subnode row matrix.
    if (m_rowsInHeap && m_pendingRows.size() > kMaxHeapItem)
        m_rowsInHeap = false;
    if (m_rowsInHeap)
        return;
    // Only whole blocks of m_rowsPerBlock rows are sealed, so updateRow can find a row from its
    // index alone. Any earlier flushed copy of the pending block is released because its rows now
    // live in a sealed block.
    while (m_pendingRows.size() >= m_rowsPerBlock * m_rowSize) {
        const size_t bytes = m_rowsPerBlock * m_rowSize;
        Bytes block(m_pendingRows.begin(), m_pendingRows.begin() + long(bytes));
        m_sealedRowBlocks.push_back(m_db.writeBlock(block, false));
        m_pendingRows.erase(m_pendingRows.begin(), m_pendingRows.begin() + long(bytes));
        if (m_pendingRowBid) {
            m_db.release(m_pendingRowBid);
            m_pendingRowBid = 0;
        }
    }
}

void TableWriter::appendRow(uint32_t rowId, const PropertyMap& values)
{
    if (m_rowCount > 0 && rowId <= m_lastRowId)
        throw Error("internal error: table rows must be added in increasing id order");
    const Bytes row = encodeRow(rowId, values, nullptr);
    // A row's index is its position in append order. The row index maps each id to that position.
    const uint32_t index = uint32_t(m_rowCount++);
    m_pendingRows.insert(m_pendingRows.end(), row.begin(), row.end());
    m_pendingRowsDirty = true;
    m_rowIndex[rowId] = index;
    m_lastRowId = rowId;
    addIndexRecord(rowId, index);
    sealRowBlockIfFull();
    m_dirty = true;
}

void TableWriter::updateRow(uint32_t rowId, const PropertyMap& values)
{
    auto it = m_rowIndex.find(rowId);
    if (it == m_rowIndex.end())
        throw Error("internal error: no table row " + std::to_string(rowId));
    const size_t index = it->second;
    // Example with 481 rows per block and 2 sealed blocks (962 rows): index 1000 lies in pending
    // at offset 38*rowSize. Index 500 lies in block 1 at offset 19*rowSize. While rows are inline,
    // no blocks are sealed, so every row is in pending.
    const size_t sealedRows = m_sealedRowBlocks.size() * m_rowsPerBlock;
    if (index >= sealedRows) {
        const size_t off = (index - sealedRows) * m_rowSize;
        Bytes base(m_pendingRows.begin() + long(off), m_pendingRows.begin() + long(off + m_rowSize));
        Bytes row = encodeRow(rowId, values, &base);
        std::copy(row.begin(), row.end(), m_pendingRows.begin() + long(off));
        m_pendingRowsDirty = true;
    } else {
        const size_t block = index / m_rowsPerBlock;
        auto changed = m_changedRowBlocks.find(block);
        if (changed == m_changedRowBlocks.end())
            changed = m_changedRowBlocks.emplace(block, m_db.readBlock(m_sealedRowBlocks[block])).first;
        const size_t off = (index % m_rowsPerBlock) * m_rowSize;
        Bytes base(changed->second.begin() + long(off), changed->second.begin() + long(off + m_rowSize));
        Bytes row = encodeRow(rowId, values, &base);
        std::copy(row.begin(), row.end(), changed->second.begin() + long(off));
    }
    m_dirty = true;
}

NodeData TableWriter::flush()
{
    // With nothing changed, the NodeData from the previous flush is returned.
    if (!m_dirty)
        return m_last;
    // Tree and subnode blocks written by the last flush are released shallowly only after the new
    // trees are written.
    std::vector<uint64_t> oldTree = std::move(m_treeBlocks);
    m_treeBlocks.clear();

    // Row blocks changed by updates.
    for (auto& [index, bytes] : m_changedRowBlocks) {
        const uint64_t bid = m_db.writeBlock(bytes, false);
        m_db.release(m_sealedRowBlocks[index]);
        m_sealedRowBlocks[index] = bid;
    }
    m_changedRowBlocks.clear();

    // Row matrix in a subnode.
    uint64_t bidSub = 0;
    // The partial pending block is rewritten only if it changed. The row matrix tree then lists
    // every sealed block at full size, followed by the pending block at its actual size.
    if (!m_rowsInHeap) {
        if (m_pendingRowsDirty) {
            if (m_pendingRowBid)
                m_db.release(m_pendingRowBid);
            m_pendingRowBid = m_pendingRows.empty() ? 0 : m_db.writeBlock(m_pendingRows, false);
        }
        std::vector<uint64_t> rowBids = m_sealedRowBlocks;
        if (m_pendingRowBid)
            rowBids.push_back(m_pendingRowBid);
        std::vector<uint32_t> rowSizes(m_sealedRowBlocks.size(), uint32_t(m_rowsPerBlock * m_rowSize));
        if (m_pendingRowBid)
            rowSizes.push_back(uint32_t(m_pendingRows.size()));
        const uint64_t top = m_db.writeDataTree(rowBids, rowSizes, &m_treeBlocks);
        bidSub = m_db.writeSubnodes({NodeEntry{kRowMatrixNid, top, 0, 0}});
        m_treeBlocks.push_back(bidSub);
    }
    m_pendingRowsDirty = false;

    // Block 0: table header, row index header and spine, rows when they fit.
    HeapBlockBuilder b0(0);
    std::vector<Bytes> spineItems;
    uint32_t root = 0;
    uint8_t levels = 0;
    {
        const uint32_t firstSpineIndex = 3;
        std::optional<std::pair<uint32_t, uint32_t>> childEntry;
        // Walks the spine from the bottom. Each level's unfinished entries, plus a pointer to the
        // item built for the level below, become one item in block 0 with HIDs from index 3. The
        // walk stops at the first level with nothing above it. Example with 256 rows: level 0 is
        // empty and level 1 holds one entry, so that full item is the root with levels 0. Example
        // with 300 rows: 44 leaf entries make item 3, and level 1 makes item 4 as root with levels
        // 1.
        for (size_t level = 0; level < std::max<size_t>(m_spine.size(), 1); ++level) {
            std::vector<std::pair<uint32_t, uint32_t>> entries;
            if (level < m_spine.size())
                entries = m_spine[level];
            if (childEntry)
                entries.push_back(*childEntry);
            bool higher = false;
            for (size_t l = level + 1; l < m_spine.size(); ++l)
                higher = higher || !m_spine[l].empty();
            if (!higher && level > 0 && entries.size() == 1) {
                root = entries[0].second;
                levels = uint8_t(level - 1);
                break;
            }
            if (entries.empty()) {
                childEntry.reset();
                if (!higher)
                    break;
                continue;
            }
            Bytes item;
            for (auto& [k, v] : entries) {
                uint8_t b[8];
                put32(b, k);
                put32(b + 4, v);
                item.insert(item.end(), b, b + 8);
            }
            spineItems.push_back(item);
            const uint32_t hid = makeHid(0, firstSpineIndex + uint32_t(spineItems.size()) - 1);
            if (!higher) {
                root = hid;
                levels = uint8_t(level);
                break;
            }
            childEntry = std::make_pair(entries.front().first, hid);
        }
    }
    // The inline rows are added after the spine items, so their index is 3 plus the spine count.
    const uint32_t rowsHid = makeHid(0, 3 + uint32_t(spineItems.size()));
    uint32_t hnidRows = 0;
    if (m_rowCount > 0)
        hnidRows = m_rowsInHeap ? rowsHid : kRowMatrixNid;

    ByteWriter info;
    info.u8(HeapTableContext);
    info.u8(uint8_t(m_columns.size()));
    for (uint16_t v : m_rgib)
        info.u16(v);
    // The row index BTH header is the second item added, so its HID index is 2, and the info item
    // is index 1.
    info.u32(makeHid(0, 2));
    info.u32(hnidRows);
    info.u32(0);
    for (const TableColumn& c : m_columns) {
        info.u32(c.tag);
        info.u16(c.ib);
        info.u8(c.cb);
        info.u8(c.iBit);
    }
    b0.add(info.bytes());
    // BTH header: 4-byte keys, 4-byte data, the index depth and the root.
    Bytes bth(8);
    bth[0] = HeapBTree;
    bth[1] = 4;
    bth[2] = 4;
    bth[3] = levels;
    put32(&bth[4], root);
    b0.add(bth);
    for (const Bytes& s : spineItems)
        b0.add(s);
    if (m_rowsInHeap && m_rowCount > 0)
        b0.add(m_pendingRows);
    // Everything in block 0 has to fit in a single heap block.
    if (!b0.fits(0))
        throw Error("internal error: table header block overflow");

    const Bytes block0Bytes = b0.serialize(HeapTableContext, makeHid(0, 1));
    const uint64_t block0 = m_db.writeBlock(block0Bytes, false);
    // The open heap block is written again only if items were added since the last flush.
    if (m_openDirty) {
        if (m_openBid)
            m_db.release(m_openBid);
        m_openBid = 0;
        if (!m_open.empty()) {
            const Bytes open = m_open.serialize();
            m_openBid = m_db.writeBlock(open, false);
            m_openSize = uint32_t(open.size());
        }
        m_openDirty = false;
    }
    // The heap's data tree lists block 0 first, then the sealed heap blocks, then the open block.
    std::vector<uint64_t> heapBids{block0};
    std::vector<uint32_t> heapSizes{uint32_t(block0Bytes.size())};
    heapBids.insert(heapBids.end(), m_sealedHeapBlocks.begin(), m_sealedHeapBlocks.end());
    heapSizes.insert(heapSizes.end(), m_sealedHeapSizes.begin(), m_sealedHeapSizes.end());
    if (m_openBid) {
        heapBids.push_back(m_openBid);
        heapSizes.push_back(m_openSize);
    }
    const uint64_t bidData = m_db.writeDataTree(heapBids, heapSizes, &m_treeBlocks);

    if (m_block0)
        m_db.release(m_block0);
    m_block0 = block0;
    for (uint64_t bid : oldTree)
        m_db.releaseShallow(bid);
    // The node loaded by load is released once, after its first replacement has been written.
    if (m_replaced.bidData || m_replaced.bidSub) {
        m_db.release(m_replaced.bidData);
        m_db.releaseSubnodes(m_replaced.bidSub);
        m_replaced = NodeData{};
    }
    m_last = NodeData{bidData, bidSub};
    m_dirty = false;
    return m_last;
}

} // namespace pst
