/*
 * Opens, builds, edits and reads a table context. It is a heap whose user root is a header item
 * giving the row layout and columns, plus a BTH mapping row id to row number. Fixed-size rows live
 * either in a single heap item or in the blocks of a data tree held by a subnode. addRow and
 * updateRow encode values into cells through encodeRow, and putRow places the result, moving all
 * rows into a subnode once the heap item would exceed kMaxHeapItem. Row blocks, a deferred row
 * index and the subnode map stay in memory until flush writes blocks, data tree, heap and subnode
 * tree, in that order. read returns rows in row-number order.
 */
#include "platform/pst/ltp/table_context.h"

#include "platform/pst/ltp/property_context.h"
#include "platform/pst/ndb/format.h"
#include "platform/pst/pst_error.h"

#include <algorithm>
#include <cstring>

namespace pst {

namespace {

// This counts UTF-16 units, so a table cell keeps at most 510 bytes of a PtypString.
constexpr size_t kMaxTableString = 255; // characters kept in table cells

// A variable-size value takes a 4-byte cell that holds its HNID.
size_t cellSize(uint16_t type)
{
    const size_t f = fixedSize(type);
    return f ? f : 4;
}

// Bits count from the high bit of each byte. For example, iBit 10 tests mask 0x20 in byte
// cebOffset + 1.
bool cellBit(const uint8_t* row, size_t cebOffset, uint8_t iBit)
{
    return row[cebOffset + iBit / 8] & (0x80 >> (iBit % 8));
}

} // namespace

// ------------------------------------------------------------------ opening

TableContext::TableContext(NodeDatabase& db, const NodeData& node)
    : m_db(db)
    , m_heap(db, node.bidData)
    , m_bidSub(node.bidSub)
    , m_last(node)
{
    // The existing header item is the heap's user root.
    if (m_heap.clientSig() != HeapTableContext)
        throw Error("\"" + db.path() + "\" has a damaged table");
    m_hidInfo = m_heap.userRoot();
    loadInfo();
}

TableContext::TableContext(NodeDatabase& db, const std::vector<PropTag>& tags)
    : m_db(db)
    , m_heap(db, uint8_t(HeapTableContext))
    , m_subnodesLoaded(true)
    , m_rowCount(0)
    , m_dirty(true)
{
    // Row id and row version are always the first two columns, so they are dropped from the
    // caller's tags along with duplicates.
    std::vector<PropTag> sorted;
    for (PropTag t : tags) {
        if (t != kTagLtpRowId && t != kTagLtpRowVer && std::find(sorted.begin(), sorted.end(), t) == sorted.end())
            sorted.push_back(t);
    }
    std::sort(sorted.begin(), sorted.end());
    // The column count is stored in one byte of the header.
    if (sorted.size() + 2 > 255)
        throw Error("internal error: too many table columns");
    // Row id sits at offset 0 and row version at offset 4, with existence bits 0 and 1; the other
    // cells start at offset 8.
    m_columns.push_back(TableColumn{kTagLtpRowId, 0, 4, 0});
    m_columns.push_back(TableColumn{kTagLtpRowVer, 4, 4, 1});
    uint8_t bit = 2;
    for (PropTag t : sorted)
        m_columns.push_back(TableColumn{t, 0, uint8_t(cellSize(tagType(t))), bit++});
    // Cells by width: 8 and 4 bytes, then 2, then 1, then the cell-existence bits.
    uint16_t ib = 8;
    // Here is a trace for one 8-byte column and one 2-byte column. The 8-byte cell lands at 8,
    // which gives rgib[0]=16. The 2-byte cell lands at 16, which gives rgib[1]=18 and rgib[2]=18.
    // Three columns then need (3+7)/8 = 1 bit byte, so rgib[3]=19. Widths 8 and 4 share slot 0, so
    // it ends at the end of the 4-byte cells.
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
    // Columns are kept and written sorted by tag.
    std::sort(m_columns.begin(), m_columns.end(), [](const TableColumn& a, const TableColumn& b) { return a.tag < b.tag; });
    m_rowSize = m_rgib[3];
    // Rows never straddle blocks, so a row's block and offset follow from its index alone.
    m_rowsPerBlock = kMaxBlockData / m_rowSize;
    // The header is 22 bytes plus 8 per column; the placeholder is filled by writeInfo.
    m_hidInfo = m_heap.allocate(Bytes(22 + m_columns.size() * 8, 0));
    m_hidRowIndex = Bth::create(m_heap, 4, 4);
    m_rowIndex = std::make_unique<Bth>(m_heap, m_hidRowIndex);
    m_heap.setUserRoot(m_hidInfo);
    writeInfo();
    // A new table collects rising row ids in m_deferredIndex instead of inserting each one into
    // the BTH.
    m_indexDeferred = true;
}

TableContext::~TableContext() = default;

void TableContext::loadInfo()
{
    const Bytes info = m_heap.itemBytes(m_hidInfo);
    auto damaged = [&] { return Error("\"" + m_db.path() + "\" has a damaged table"); };
    // The item must hold the 22-byte header and all the column entries that info[1] announces.
    if (info.size() < 22 || info[0] != HeapTableContext || info.size() < 22 + size_t(info[1]) * 8)
        throw damaged();
    for (int i = 0; i < 4; ++i)
        m_rgib[i] = get16(&info[2 + 2 * i]);
    m_rowSize = m_rgib[3];
    m_hidRowIndex = get32(&info[10]);
    m_hnidRows = get32(&info[14]);
    // These bounds, together with the per-column check, keep every cell and existence bit inside a
    // row. That lets rowAt and read index rows without further checks.
    if (m_rowSize < 4 || m_rowSize > kMaxBlockData || m_rgib[2] > m_rowSize)
        throw damaged();
    m_rowsPerBlock = kMaxBlockData / m_rowSize;
    for (size_t i = 0; i < info[1]; ++i) {
        const uint8_t* c = &info[22 + i * 8];
        TableColumn col{get32(c), get16(c + 4), c[6], c[7]};
        if (col.ib + col.cb > m_rowSize || m_rgib[2] + col.iBit / 8u >= m_rowSize)
            throw damaged();
        m_columns.push_back(col);
    }
    m_rowIndex = std::make_unique<Bth>(m_heap, m_hidRowIndex);
    if (m_rowIndex->keySize() != 4 || m_rowIndex->dataSize() != 4)
        throw damaged();
}

void TableContext::writeInfo()
{
    ByteWriter info;
    info.u8(HeapTableContext);
    info.u8(uint8_t(m_columns.size()));
    for (uint16_t v : m_rgib)
        info.u16(v);
    info.u32(m_hidRowIndex);
    info.u32(m_hnidRows);
    info.u32(0); // deprecated index
    for (const TableColumn& c : m_columns) {
        info.u32(c.tag);
        info.u16(c.ib);
        info.u8(c.cb);
        info.u8(c.iBit);
    }
    // Replacing can move the item, so a new hid also becomes the heap's user root.
    const uint32_t hid = m_heap.replace(m_hidInfo, info.bytes());
    if (hid != m_hidInfo) {
        m_hidInfo = hid;
        m_heap.setUserRoot(hid);
    }
}

// --------------------------------------------------------------------- rows

size_t TableContext::rowCount()
{
    // The count is cached; addRow keeps it current.
    if (m_rowCount)
        return *m_rowCount;
    size_t count = 0;
    if (m_hnidRows != 0 && isHid(m_hnidRows)) {
        // Rows in a heap item are packed, so the count is the item size divided by the row size.
        count = m_heap.item(m_hnidRows).second / m_rowSize;
    } else if (m_hnidRows != 0) {
        if (!m_subnodesLoaded) {
            m_subnodes = m_db.readSubnodes(m_bidSub);
            m_subnodesLoaded = true;
        }
        auto it = m_subnodes.find(m_hnidRows);
        if (it == m_subnodes.end())
            throw Error("\"" + m_db.path() + "\" has a table without its rows");
        m_rowTree = std::make_unique<DataTree>(m_db, it->second.bidData);
        const size_t n = m_rowTree->size();
        if (n > 0)
            count = (n - 1) * m_rowsPerBlock + m_rowTree->blockSize(n - 1) / m_rowSize;
    }
    m_rowCount = count;
    return count;
}

// Blocks are cached by index; edits made through the returned reference are what flush writes
// later.
Bytes& TableContext::rowBlock(size_t block)
{
    auto it = m_rowBlocks.find(block);
    if (it != m_rowBlocks.end())
        return it->second;
    return m_rowBlocks.emplace(block, m_db.readBlock(m_rowTree->bid(block))).first->second;
}

Bytes TableContext::rowAt(size_t index)
{
    if (index >= rowCount())
        throw Error("\"" + m_db.path() + "\" has a damaged table (a row index points past its rows)");
    const uint8_t* p;
    size_t available;
    if (isHid(m_hnidRows)) {
        auto [item, size] = m_heap.item(m_hnidRows);
        p = item + index * m_rowSize;
        available = size - index * m_rowSize;
    } else {
        const Bytes& b = rowBlock(index / m_rowsPerBlock);
        const size_t off = (index % m_rowsPerBlock) * m_rowSize;
        if (off + m_rowSize > b.size())
            throw Error("\"" + m_db.path() + "\" has a damaged table (a row block is short)");
        p = b.data() + off;
        available = b.size() - off;
    }
    // A short heap item yields a shorter row; read skips cells that fall past its end.
    return Bytes(p, p + std::min(available, m_rowSize));
}

void TableContext::moveRowsToSubnode(const Bytes& rows)
{
    if (m_hnidRows != 0)
        m_heap.free(m_hnidRows);
    rowCount(); // reads the subnodes
    // Nids 0x20 apart are tried, starting from LTP local index 1, until one is not yet in the
    // subnode map.
    uint32_t nid = makeNid(NidTypeLtp, 1);
    while (m_subnodes.count(nid))
        nid += 0x20;
    m_subnodes[nid] = NodeEntry{nid, 0, 0, 0};
    m_subnodesChanged = true;
    m_rowTree = std::make_unique<DataTree>(m_db, 0);
    // Every block except the last is padded to kMaxBlockData, which keeps the index-to-block
    // arithmetic of rowAt and putRow valid. All of these blocks are marked new, so flush appends
    // them to the empty tree.
    const size_t perBlock = m_rowsPerBlock * m_rowSize;
    for (size_t off = 0, block = 0; off < rows.size(); off += perBlock, ++block) {
        Bytes& b = m_rowBlocks[block];
        b.assign(rows.begin() + long(off), rows.begin() + long(std::min(rows.size(), off + perBlock)));
        if (off + perBlock < rows.size())
            b.resize(kMaxBlockData, 0);
        m_dirtyRowBlocks[block] = true;
    }
    m_hnidRows = nid;
    writeInfo();
}

void TableContext::putRow(size_t index, const Bytes& row)
{
    if (m_hnidRows == 0 || isHid(m_hnidRows)) {
        Bytes rows = m_heap.itemBytes(m_hnidRows);
        // An index equal to the current row count appends; any smaller index overwrites that row
        // in place.
        if (index * m_rowSize == rows.size())
            rows.insert(rows.end(), row.begin(), row.end());
        else
            std::copy(row.begin(), row.end(), rows.begin() + long(index * m_rowSize));
        // Once the packed rows outgrow a heap item, all of them go to a subnode and the heap item
        // is freed.
        if (rows.size() > kMaxHeapItem) {
            moveRowsToSubnode(rows);
            return;
        }
        const uint32_t hid = m_hnidRows == 0 ? m_heap.allocate(rows) : m_heap.replace(m_hnidRows, rows);
        if (hid != m_hnidRows) {
            m_hnidRows = hid;
            writeInfo();
        }
        return;
    }
    const size_t block = index / m_rowsPerBlock;
    const size_t off = (index % m_rowsPerBlock) * m_rowSize;
    // Blocks cached but not yet flushed count too, so a second new block is not started before the
    // first has been written.
    const size_t blocks = std::max(m_rowTree->size(), m_rowBlocks.empty() ? 0 : m_rowBlocks.rbegin()->first + 1);
    if (block == blocks) {
        // The block filled so far is no longer the last: it takes its full size.
        if (block > 0) {
            Bytes& previous = rowBlock(block - 1);
            previous.resize(kMaxBlockData, 0);
            if (!m_dirtyRowBlocks.count(block - 1))
                m_dirtyRowBlocks[block - 1] = false;
        }
        m_rowBlocks[block] = row;
        m_dirtyRowBlocks[block] = true;
        return;
    }
    Bytes& b = rowBlock(block);
    if (off == b.size())
        b.insert(b.end(), row.begin(), row.end());
    else
        std::copy(row.begin(), row.end(), b.begin() + long(off));
    if (!m_dirtyRowBlocks.count(block))
        m_dirtyRowBlocks[block] = false;
}

Bytes TableContext::encodeRow(uint32_t rowId, const PropertyMap& values, const Bytes* base)
{
    // Without a base, the row starts as all zeros. With a base, every cell not named in values
    // keeps its old content and existence bit.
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
            // An updated row keeps its old version; only a new row gets version 1.
            if (!base) {
                put32(&row[c.ib], 1);
                setBit(c.iBit);
            }
            continue;
        }
        auto it = values.find(tagId(c.tag));
        // A value whose type differs from the column's type is ignored, and the cell keeps its old
        // content.
        if (it == values.end() || it->second.type() != tagType(c.tag))
            continue;
        const Bytes& raw = it->second.raw();
        const size_t fixed = fixedSize(tagType(c.tag));
        if (fixed) {
            // Zeroing first means a shorter raw value leaves no old bytes behind in the cell.
            std::memset(&row[c.ib], 0, c.cb);
            std::memcpy(&row[c.ib], raw.data(), std::min<size_t>({raw.size(), fixed, c.cb}));
        } else {
            // A long text is cut in the table; the message keeps it whole.
            const bool cut = tagType(c.tag) == PtypString && raw.size() > kMaxTableString * 2;
            const size_t size = cut ? kMaxTableString * 2 : raw.size();
            // If the value still does not fit a heap item, or the cell is narrower than an HNID,
            // the cell is left unset.
            if (size > kMaxHeapItem || c.cb < 4)
                continue;
            // When the existing cell is marked present and holds a heap id, that item is freed
            // before the new one is allocated.
            if (base && cellBit(row.data(), ceb, c.iBit)) {
                const uint32_t old = get32(&row[c.ib]);
                if (old != 0 && isHid(old))
                    m_heap.free(old);
            }
            put32(&row[c.ib], m_heap.allocate(cut ? Bytes(raw.begin(), raw.begin() + long(size)) : raw));
        }
        setBit(c.iBit);
    }
    return row;
}

void TableContext::writeDeferredIndex()
{
    if (!m_indexDeferred)
        return;
    // The flag is cleared even when nothing was collected, so any later addRow writes straight
    // into the BTH.
    m_indexDeferred = false;
    if (m_deferredIndex.empty())
        return;
    std::vector<BthRecord> records;
    records.reserve(m_deferredIndex.size());
    for (const auto& [rowId, index] : m_deferredIndex) {
        BthRecord r{Bytes(4), Bytes(4)};
        put32(r.key.data(), rowId);
        put32(r.data.data(), index);
        records.push_back(std::move(r));
    }
    m_deferredIndex.clear();
    m_deferredIndex.shrink_to_fit();
    // The new index is built in one pass from the rising pairs and replaces the empty BTH made at
    // creation.
    const uint32_t hid = Bth::build(m_heap, 4, 4, records);
    m_heap.free(m_hidRowIndex);
    m_hidRowIndex = hid;
    m_rowIndex = std::make_unique<Bth>(m_heap, m_hidRowIndex);
    writeInfo();
}

bool TableContext::hasRow(uint32_t rowId)
{
    writeDeferredIndex();
    return m_rowIndex->find(rowId).has_value();
}

void TableContext::addRow(uint32_t rowId, const PropertyMap& values)
{
    // Rising row ids of a new table: none can be in the table already.
    const bool deferred = m_indexDeferred && (m_deferredIndex.empty() || rowId > m_deferredIndex.back().first);
    if (!deferred && hasRow(rowId))
        throw Error("internal error: table row " + std::to_string(rowId) + " exists already");
    // New rows always go at the end, so the row number is the current count.
    const size_t index = rowCount();
    putRow(index, encodeRow(rowId, values, nullptr));
    m_rowCount = index + 1;
    if (deferred) {
        m_deferredIndex.emplace_back(rowId, uint32_t(index));
    } else {
        uint8_t data[4];
        put32(data, uint32_t(index));
        m_rowIndex->put(rowId, data);
    }
    m_dirty = true;
}

void TableContext::updateRow(uint32_t rowId, const PropertyMap& values)
{
    writeDeferredIndex();
    std::optional<Bytes> found = m_rowIndex->find(rowId);
    if (!found)
        throw Error("internal error: no table row " + std::to_string(rowId));
    // The index data is the row number, which is used to read the row's old cells as the base.
    const size_t index = get32(found->data());
    const Bytes base = rowAt(index);
    putRow(index, encodeRow(rowId, values, &base));
    m_dirty = true;
}

NodeData TableContext::flush(const std::function<bool()>& stopRequested)
{
    writeDeferredIndex();
    // An unchanged table returns the node as it was opened or last flushed.
    if (!m_dirty)
        return m_last;
    if (!m_dirtyRowBlocks.empty()) {
        for (auto& [index, isNew] : m_dirtyRowBlocks) {
            // The stop request is checked before each block write and ends the flush with Stopped.
            if (stopRequested && stopRequested())
                throw Stopped();
            const Bytes& b = m_rowBlocks.at(index);
            const uint64_t bid = m_db.writeBlock(b, false);
            if (isNew)
                m_rowTree->append(bid, uint32_t(b.size()));
            else
                m_rowTree->set(index, bid, uint32_t(b.size()));
        }
        m_dirtyRowBlocks.clear();
        // The subnode holding the rows now points at the rewritten data tree, so the subnode tree
        // must be written again.
        m_subnodes.at(m_hnidRows).bidData = m_rowTree->write();
        m_subnodesChanged = true;
        // Keep the block being filled; others are read again when needed.
        const size_t last = m_rowTree->size() - 1;
        for (auto it = m_rowBlocks.begin(); it != m_rowBlocks.end();)
            it = it->first == last ? std::next(it) : m_rowBlocks.erase(it);
    }
    // The heap goes after the deferred index and the row cells, both of which allocate inside it.
    const uint64_t bidData = m_heap.flush(stopRequested);
    if (m_subnodesChanged) {
        std::vector<NodeEntry> entries;
        for (const auto& [nid, e] : m_subnodes)
            entries.push_back(e);
        const uint64_t bidSub = m_db.writeSubnodes(entries);
        // The previous subnode index is released only after its replacement has been written.
        m_db.releaseSubnodeIndex(m_bidSub);
        m_bidSub = bidSub;
        m_subnodesChanged = false;
    }
    m_last = NodeData{bidData, m_bidSub};
    m_dirty = false;
    return m_last;
}

// ------------------------------------------------------------------ reading

TableRows TableContext::read(bool idsOnly)
{
    writeDeferredIndex();
    TableRows out;
    out.columns = m_columns;
    std::vector<std::pair<uint32_t, uint32_t>> order; // row number, row id
    m_rowIndex->forEach([&](const uint8_t* key, const uint8_t* data) { order.emplace_back(get32(data), get32(key)); });
    // Sorting by row number returns rows in stored order rather than in row-id order.
    std::sort(order.begin(), order.end());
    // Subnodes are only needed to resolve variable-size cells, so an ids-only read skips loading
    // them.
    if (!idsOnly && !m_subnodesLoaded) {
        m_subnodes = m_db.readSubnodes(m_bidSub);
        m_subnodesLoaded = true;
    }
    const size_t ceb = m_rgib[2];
    for (const auto& [index, rowId] : order) {
        out.rowIds.push_back(rowId);
        if (idsOnly)
            continue;
        const Bytes row = rowAt(index);
        PropertyMap values;
        for (const TableColumn& c : m_columns) {
            // A cell that lies past the row's end or has its existence bit clear yields no
            // property.
            if (c.ib + c.cb > row.size() || !cellBit(row.data(), ceb, c.iBit))
                continue;
            const uint16_t type = tagType(c.tag);
            const size_t fixed = fixedSize(type);
            if (fixed)
                values[tagId(c.tag)] = PropValue(type, Bytes(&row[c.ib], &row[c.ib] + std::min<size_t>(fixed, c.cb)));
            else if (c.cb >= 4)
                values[tagId(c.tag)] =
                    checkedValue(m_db, tagId(c.tag), PropValue(type, readHnid(m_db, m_heap, m_subnodes, get32(&row[c.ib]))));
        }
        out.rows.push_back(std::move(values));
    }
    return out;
}

TableRows readTableContext(NodeDatabase& db, const NodeData& node, bool idsOnly)
{
    // A node without data gives an empty result, without opening a heap.
    if (node.bidData == 0)
        return {};
    return TableContext(db, node).read(idsOnly);
}

} // namespace pst
