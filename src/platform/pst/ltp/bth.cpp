/*
 * Reads and changes a B-tree-on-heap whose records, sorted by key, sit in items of a Heap that may
 * move an item when it grows. The constructor reads the header item once and keeps the key size,
 * data size, level count and root hid in members. put() rewrites the header through writeHeader()
 * when the root hid or the depth changes. Insertion recurses through putRec(), which returns a
 * Split with the child's new hid and first key and any new right sibling, so each index level can
 * update its record and split in turn. build() and create() write new trees without a Bth object.
 */
#include "platform/pst/ltp/bth.h"

#include "platform/pst/ltp/heap.h"
#include "platform/pst/pst_error.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace pst {

namespace {

// Bounds both a header read from the file and growth by put(), so a descent goes at most this many
// index levels.
constexpr uint8_t kMaxLevels = 8;

Bytes header(uint8_t keySize, uint8_t dataSize, uint8_t levels, uint32_t root)
{
    Bytes h(8);
    h[0] = HeapBTree;
    h[1] = keySize;
    h[2] = dataSize;
    h[3] = levels;
    put32(&h[4], root);
    return h;
}

[[noreturn]] void damaged(const Heap& heap, const std::string& detail = {})
{
    throw Error("\"" + heap.path() + "\" has a damaged B-tree-on-heap" + (detail.empty() ? "" : " (" + detail + ")"));
}

} // namespace

struct Bth::Split {
    uint32_t hid = 0;        // the child's hid after the change
    uint64_t firstKey = 0;   // the child's first key after the change
    bool hasRight = false;   // the child split: a new item follows it
    uint64_t rightKey = 0;
    uint32_t rightHid = 0;
};

Bth::Bth(Heap& heap, uint32_t hidHeader)
    : m_heap(heap)
    , m_hidHeader(hidHeader)
{
    auto [h, n] = heap.item(hidHeader);
    // Key or data sizes of zero, and more than kMaxLevels index levels, are rejected here. Later
    // code can then divide by record sizes and rely on the depth.
    if (!h || n < 8 || h[0] != HeapBTree || h[1] == 0 || h[2] == 0 || h[3] > kMaxLevels)
        damaged(heap);
    m_keySize = h[1];
    m_dataSize = h[2];
    m_levels = h[3];
    m_root = get32(h + 4);
}

uint32_t Bth::create(Heap& heap, uint8_t keySize, uint8_t dataSize)
{
    return heap.allocate(header(keySize, dataSize, 0, 0));
}

uint32_t Bth::build(Heap& heap, uint8_t keySize, uint8_t dataSize, const std::vector<BthRecord>& records)
{
    uint32_t root = 0;
    uint8_t levels = 0;
    if (!records.empty()) {
        // Same layout as buildBth: leaves of perLeaf records, then index items of first key plus
        // 4-byte hid until one root remains. The header is allocated last, and its hid is
        // returned.
        const size_t perLeaf = kMaxHeapItem / (keySize + dataSize);
        std::vector<std::pair<Bytes, uint32_t>> level; // first key, hid
        for (size_t from = 0; from < records.size(); from += perLeaf) {
            Bytes item;
            for (size_t i = from; i < std::min(records.size(), from + perLeaf); ++i) {
                item.insert(item.end(), records[i].key.begin(), records[i].key.end());
                item.insert(item.end(), records[i].data.begin(), records[i].data.end());
            }
            level.emplace_back(records[from].key, heap.allocate(item));
        }
        const size_t perIndex = kMaxHeapItem / (keySize + 4u);
        while (level.size() > 1) {
            std::vector<std::pair<Bytes, uint32_t>> up;
            for (size_t from = 0; from < level.size(); from += perIndex) {
                Bytes item;
                for (size_t i = from; i < std::min(level.size(), from + perIndex); ++i) {
                    item.insert(item.end(), level[i].first.begin(), level[i].first.end());
                    uint8_t h[4];
                    put32(h, level[i].second);
                    item.insert(item.end(), h, h + 4);
                }
                up.emplace_back(level[from].first, heap.allocate(item));
            }
            level = std::move(up);
            ++levels;
        }
        root = level[0].second;
    }
    return heap.allocate(header(keySize, dataSize, levels, root));
}

uint64_t Bth::keyAt(const uint8_t* p) const
{
    uint64_t k = 0;
    // Keys are little-endian and only their first 8 bytes count; for example, bytes 34 12 give
    // 0x1234.
    for (size_t i = std::min<size_t>(m_keySize, 8); i-- > 0;)
        k = (k << 8) | p[i];
    return k;
}

void Bth::forEach(const std::function<void(const uint8_t* key, const uint8_t* data)>& visit)
{
    std::unordered_set<uint32_t> seen;
    std::function<void(uint32_t, int)> walk = [&](uint32_t hid, int level) {
        if (hid == 0)
            return;
        // A hid met a second time throws instead of being walked again.
        if (!seen.insert(hid).second)
            damaged(m_heap, "an item is listed twice");
        // The item is copied, so the pointers passed to visit stay valid only during that call.
        const Bytes item = m_heap.itemBytes(hid);
        if (level > 0) {
            const size_t rec = m_keySize + 4u;
            for (size_t off = 0; off + rec <= item.size(); off += rec)
                walk(get32(&item[off + m_keySize]), level - 1);
            return;
        }
        const size_t rec = size_t(m_keySize) + m_dataSize;
        for (size_t off = 0; off + rec <= item.size(); off += rec)
            visit(&item[off], &item[off + m_keySize]);
    };
    walk(m_root, m_levels);
}

std::optional<Bytes> Bth::find(uint64_t key)
{
    uint32_t hid = m_root;
    // Each pass goes down one level; the loop also ends when an index record holds hid 0.
    for (int level = m_levels; hid != 0; --level) {
        const Bytes item = m_heap.itemBytes(hid);
        const size_t rec = m_keySize + size_t(level > 0 ? 4 : m_dataSize);
        const size_t count = item.size() / rec;
        // The last record whose key is not above the one sought.
        size_t lo = 0, hi = count;
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (keyAt(&item[mid * rec]) <= key)
                lo = mid + 1;
            else
                hi = mid;
        }
        // lo is 0 when every key in the item is above the one sought, so the key cannot be below
        // this item. For keys 10, 20, 30 and a search for 25, lo ends at 2 and record 1 (key 20)
        // is taken.
        if (lo == 0)
            return std::nullopt;
        const uint8_t* r = &item[(lo - 1) * rec];
        if (level == 0) {
            if (keyAt(r) != key)
                return std::nullopt;
            return Bytes(r + m_keySize, r + rec);
        }
        hid = get32(r + m_keySize);
    }
    return std::nullopt;
}

Bth::Split Bth::putRec(uint32_t hid, int level, uint64_t key, const uint8_t* data)
{
    Bytes item = m_heap.itemBytes(hid);
    // Index records hold a 4-byte child hid in place of data.
    const size_t rec = m_keySize + size_t(level > 0 ? 4 : m_dataSize);
    size_t count = item.size() / rec;
    if (level > 0 && count == 0)
        damaged(m_heap, "an empty index item");
    item.resize(count * rec);
    size_t pos = 0; // first record whose key is above the new one
    // A linear scan. pos lands after any record with an equal key, which is where a new record
    // goes.
    while (pos < count && keyAt(&item[pos * rec]) <= key)
        ++pos;
    bool appended = false;
    if (level == 0) {
        if (pos > 0 && keyAt(&item[(pos - 1) * rec]) == key) {
            std::memcpy(&item[(pos - 1) * rec + m_keySize], data, m_dataSize);
        } else {
            Bytes r(rec);
            for (size_t i = 0; i < m_keySize; ++i)
                r[i] = i < 8 ? uint8_t(key >> (8 * i)) : 0;
            std::memcpy(&r[m_keySize], data, m_dataSize);
            item.insert(item.begin() + long(pos * rec), r.begin(), r.end());
            appended = pos == count;
            ++count;
        }
    } else {
        // A key below every index key goes into the first child, whose first key then drops to it.
        // That is why the record's key is rewritten from s.firstKey.
        const size_t child = pos == 0 ? 0 : pos - 1;
        uint8_t* r = &item[child * rec];
        const Split s = putRec(get32(r + m_keySize), level - 1, key, data);
        for (size_t i = 0; i < m_keySize && i < 8; ++i)
            r[i] = uint8_t(s.firstKey >> (8 * i));
        // The child's hid is written back because replace() may have moved it.
        put32(r + m_keySize, s.hid);
        if (s.hasRight) {
            Bytes right(rec, 0);
            for (size_t i = 0; i < m_keySize && i < 8; ++i)
                right[i] = uint8_t(s.rightKey >> (8 * i));
            put32(&right[m_keySize], s.rightHid);
            item.insert(item.begin() + long((child + 1) * rec), right.begin(), right.end());
            appended = child + 1 == count;
            ++count;
        }
    }
    Split out;
    const size_t max = kMaxHeapItem / rec;
    if (count > max) {
        // Appends (the usual case) leave the left item full.
        const size_t keep = appended ? count - 1 : count / 2;
        const Bytes right(item.begin() + long(keep * rec), item.end());
        item.resize(keep * rec);
        out.hasRight = true;
        out.rightKey = keyAt(right.data());
        out.rightHid = m_heap.allocate(right);
    }
    // replace() returns a new hid when the block has no room, and the caller stores it as the
    // child's hid.
    out.hid = m_heap.replace(hid, item);
    out.firstKey = keyAt(item.data());
    return out;
}

void Bth::put(uint64_t key, const uint8_t* data)
{
    if (m_keySize > 8)
        throw Error("internal error: B-tree-on-heap keys longer than 8 bytes cannot be added");
    // An empty tree gets one leaf item that holds the record, at depth 0.
    if (m_root == 0) {
        Bytes r(size_t(m_keySize) + m_dataSize, 0);
        for (size_t i = 0; i < m_keySize; ++i)
            r[i] = uint8_t(key >> (8 * i));
        std::memcpy(&r[m_keySize], data, m_dataSize);
        m_root = m_heap.allocate(r);
        m_levels = 0;
        writeHeader();
        return;
    }
    const Split s = putRec(m_root, m_levels, key, data);
    const uint32_t oldRoot = m_root;
    m_root = s.hid;
    if (s.hasRight) {
        // A split root becomes the left child of a new root with two records, so the tree grows by
        // one level, up to kMaxLevels.
        if (m_levels == kMaxLevels)
            throw Error("A table of the PST file has grown too large");
        Bytes item(2 * (m_keySize + 4u), 0);
        for (size_t i = 0; i < m_keySize; ++i) {
            item[i] = uint8_t(s.firstKey >> (8 * i));
            item[m_keySize + 4 + i] = uint8_t(s.rightKey >> (8 * i));
        }
        put32(&item[m_keySize], s.hid);
        put32(&item[2 * m_keySize + 4], s.rightHid);
        m_root = m_heap.allocate(item);
        ++m_levels;
    }
    if (m_root != oldRoot || s.hasRight)
        writeHeader();
}

void Bth::writeHeader()
{
    // The header item can move too, so the stored hid is replaced by the one replace() returns.
    m_hidHeader = m_heap.replace(m_hidHeader, header(m_keySize, m_dataSize, m_levels, m_root));
}

} // namespace pst
