/*
 * Implements the copy-on-write B-tree. readPage checks each 512-byte page, and loadPage turns it
 * into an in-memory Page holding its keys, 32-byte entries and children, which are loaded only
 * when first reached through child(). insertRec and eraseRec edit the tree recursively, splitting
 * full pages, dropping emptied ones and collapsing the root. Each touched page goes through
 * markDirty, which gives its old disk place back to the AllocationMap. write() then stores dirty
 * pages children first at freshly allocated places with new page ids and updates the parents'
 * child references. walk is a static, uncached traversal for checking a tree on disk.
 */
#include "platform/pst/ndb/btree.h"

#include "platform/pst/bytes.h"
#include "platform/pst/ndb/allocation_map.h"
#include "platform/pst/ndb/crc.h"
#include "platform/pst/ndb/file_io.h"
#include "platform/pst/pst_error.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

namespace pst {

namespace {

// Entries fill bytes 0..487, followed by the count, maximum, entry size and level bytes at
// 488..491. A 24-byte index entry is key, child bid and child ib, so an index page holds 20
// entries; NBT leaves (32 bytes) hold 15 and BBT leaves (24 bytes) hold 20.
constexpr size_t kEntriesSize = 488;
constexpr size_t kIndexEntrySize = 24;
constexpr size_t kIndexMax = kEntriesSize / kIndexEntrySize;
constexpr size_t kMaxLoadedPages = 8192;

[[noreturn]] void damaged(const FileIo& file, uint64_t ib)
{
    throw Error("\"" + file.path() + "\" has a damaged B-tree page at offset " + std::to_string(ib));
}

// Reads and checks one page; returns its level.
int readPage(FileIo& file, uint8_t type, const BlockRef& ref, int expectedLevel, uint8_t (&page)[kPageSize])
{
    // Pages must lie past the start of the first allocation region and on a 512-byte boundary;
    // anything else is rejected before reading.
    if (ref.ib < kFirstAMapOffset || ref.ib % kPageSize != 0)
        damaged(file, ref.ib);
    file.read(ref.ib, page, kPageSize);
    // The trailer holds the page type twice (496, 497), the CRC of bytes 0..495 (500) and the page
    // id (504). A page overwritten with other data or never written fails one of these.
    if (page[496] != type || page[497] != type || crc32(page, 496) != get32(page + 500)
        || get64(page + 504) != ref.bid)
        damaged(file, ref.ib);
    const int level = page[491];
    const size_t cEnt = page[488];
    const size_t cbEnt = page[490];
    const size_t leafSize = type == PageNbt ? 32 : 24;
    // An expectedLevel of -1 (the root) accepts any level up to kMaxBTreeLevels; a child must be
    // exactly one below its parent. The cEnt * cbEnt bound keeps entry reads inside the 488-byte
    // area.
    if (level > kMaxBTreeLevels || (expectedLevel >= 0 && level != expectedLevel)
        || cbEnt != (level > 0 ? kIndexEntrySize : leafSize) || cEnt * cbEnt > kEntriesSize)
        damaged(file, ref.ib);
    // Keys must strictly increase, so duplicates and unsorted pages are damage.
    for (size_t i = 1; i < cEnt; ++i) {
        if (get64(page + i * cbEnt) <= get64(page + (i - 1) * cbEnt))
            damaged(file, ref.ib);
    }
    return level;
}

} // namespace

struct BTree::Page {
    uint8_t level = 0;
    bool dirty = false;
    BlockRef ref;
    std::vector<uint64_t> keys;
    // For index pages, keys holds the separator and the Entry holds the child's bid at byte 0 and
    // ib at byte 8. kids runs parallel to keys and stays null until child() loads it.
    std::vector<Entry> entries; // leaf: the entry; index: the child's bid and ib
    std::vector<std::unique_ptr<Page>> kids;
};

BTree::BTree(FileIo& file, AllocationMap& space, uint8_t pageType)
    : m_file(file)
    , m_space(space)
    , m_type(pageType)
    , m_leafSize(pageType == PageNbt ? 32 : 24)
{
}

BTree::~BTree() = default;

size_t BTree::leafMax() const { return kEntriesSize / m_leafSize; }

void BTree::load(const BlockRef& root)
{
    // loadPage has already counted the root; the reset makes the count start from the root alone.
    m_root = loadPage(root, -1);
    m_loadedPages = 1;
    m_changed = false;
}

void BTree::makeEmpty()
{
    // A new root has a zero ref, so markDirty releases nothing for it, and being dirty it is
    // written even with no entries.
    m_root = std::make_unique<Page>();
    m_root->dirty = true;
    m_changed = true;
}

BlockRef BTree::root() const { return m_root->ref; }

std::unique_ptr<BTree::Page> BTree::loadPage(const BlockRef& ref, int expectedLevel)
{
    uint8_t raw[kPageSize];
    const int level = readPage(m_file, m_type, ref, expectedLevel, raw);
    auto page = std::make_unique<Page>();
    page->ref = ref;
    page->level = uint8_t(level);
    const size_t cEnt = raw[488];
    const size_t cbEnt = raw[490];
    for (size_t i = 0; i < cEnt; ++i) {
        const uint8_t* e = raw + i * cbEnt;
        Entry entry{};
        if (level > 0)
            std::memcpy(entry.data(), e + 8, 16);
        else
            std::memcpy(entry.data(), e, cbEnt);
        page->keys.push_back(get64(e));
        page->entries.push_back(entry);
    }
    page->kids.resize(level > 0 ? cEnt : 0);
    ++m_loadedPages;
    return page;
}

BTree::Page* BTree::child(Page* page, size_t i)
{
    if (!page->kids[i]) {
        const BlockRef ref{get64(page->entries[i].data()), get64(page->entries[i].data() + 8)};
        page->kids[i] = loadPage(ref, page->level - 1);
    }
    return page->kids[i].get();
}

const uint8_t* BTree::find(uint64_t key)
{
    Page* page = m_root.get();
    while (page->level > 0) {
        // upper_bound minus one picks the last child whose first key is not above key. With keys
        // {10, 50} and key 49, upper_bound lands on 50 (index 1), so child 0 is searched; a key
        // below 10 cannot be in the tree.
        auto it = std::upper_bound(page->keys.begin(), page->keys.end(), key);
        if (it == page->keys.begin())
            return nullptr;
        page = child(page, size_t(it - page->keys.begin()) - 1);
    }
    auto it = std::lower_bound(page->keys.begin(), page->keys.end(), key);
    if (it == page->keys.end() || *it != key)
        return nullptr;
    return page->entries[size_t(it - page->keys.begin())].data();
}

void BTree::markDirty(Page* page)
{
    if (page->dirty)
        return;
    page->dirty = true;
    // Only a page with a disk place releases it, once per write cycle. Its id tells whether a
    // header already on disk may reference it: ids at or above m_firstUnflushedPage were written
    // after the last flush.
    if (page->ref.ib != 0)
        m_space.release(page->ref.ib, kPageSize, page->ref.bid >= m_firstUnflushedPage);
}

std::unique_ptr<BTree::Page> BTree::insertRec(Page* page, uint64_t key, const Entry& entry, bool& existed)
{
    size_t maxEntries;
    if (page->level == 0) {
        auto it = std::lower_bound(page->keys.begin(), page->keys.end(), key);
        if (it != page->keys.end() && *it == key) {
            existed = true;
            return nullptr;
        }
        markDirty(page);
        const size_t pos = size_t(it - page->keys.begin());
        page->keys.insert(it, key);
        page->entries.insert(page->entries.begin() + long(pos), entry);
        maxEntries = leafMax();
    } else {
        auto it = std::upper_bound(page->keys.begin(), page->keys.end(), key);
        const size_t pos = it == page->keys.begin() ? 0 : size_t(it - page->keys.begin()) - 1;
        Page* kid = child(page, pos);
        std::unique_ptr<Page> sibling = insertRec(kid, key, entry, existed);
        if (existed)
            return nullptr;
        markDirty(page);
        page->keys[pos] = kid->keys.front();
        if (!sibling)
            return nullptr;
        page->keys.insert(page->keys.begin() + long(pos) + 1, sibling->keys.front());
        // The new sibling's entry stays zeroed until writePage stores its bid and ib.
        page->entries.insert(page->entries.begin() + long(pos) + 1, Entry{});
        page->kids.insert(page->kids.begin() + long(pos) + 1, std::move(sibling));
        maxEntries = kIndexMax;
    }
    if (page->keys.size() <= maxEntries)
        return nullptr;
    // Split; appends (the usual case) leave the left page full.
    const bool appending = page->keys.back() == key;
    const size_t keep = appending ? page->keys.size() - 1 : page->keys.size() / 2;
    auto right = std::make_unique<Page>();
    right->level = page->level;
    right->dirty = true;
    right->keys.assign(page->keys.begin() + long(keep), page->keys.end());
    right->entries.assign(page->entries.begin() + long(keep), page->entries.end());
    page->keys.resize(keep);
    page->entries.resize(keep);
    if (page->level > 0) {
        for (size_t i = keep; i < page->kids.size(); ++i)
            right->kids.push_back(std::move(page->kids[i]));
        page->kids.resize(keep);
    }
    ++m_loadedPages;
    return right;
}

bool BTree::insert(uint64_t key, const uint8_t* raw)
{
    Entry entry{};
    // Only m_leafSize bytes are copied; for BBT entries the last 8 bytes stay zero.
    std::memcpy(entry.data(), raw, m_leafSize);
    bool existed = false;
    std::unique_ptr<Page> sibling = insertRec(m_root.get(), key, entry, existed);
    if (existed)
        return false;
    if (sibling) {
        // A split root gets a parent one level up with two children; its entries are filled in
        // when written.
        auto root = std::make_unique<Page>();
        root->level = uint8_t(m_root->level + 1);
        root->dirty = true;
        root->keys = {m_root->keys.front(), sibling->keys.front()};
        root->entries.resize(2);
        root->kids.push_back(std::move(m_root));
        root->kids.push_back(std::move(sibling));
        m_root = std::move(root);
    }
    m_changed = true;
    return true;
}

bool BTree::replace(uint64_t key, const uint8_t* raw)
{
    // Dirty the path down to the entry, then change it in place.
    std::vector<Page*> path{m_root.get()};
    while (path.back()->level > 0) {
        Page* page = path.back();
        auto it = std::upper_bound(page->keys.begin(), page->keys.end(), key);
        if (it == page->keys.begin())
            return false;
        path.push_back(child(page, size_t(it - page->keys.begin()) - 1));
    }
    Page* leaf = path.back();
    auto it = std::lower_bound(leaf->keys.begin(), leaf->keys.end(), key);
    if (it == leaf->keys.end() || *it != key)
        return false;
    for (Page* p : path)
        markDirty(p);
    std::memcpy(leaf->entries[size_t(it - leaf->keys.begin())].data(), raw, m_leafSize);
    m_changed = true;
    return true;
}

bool BTree::eraseRec(Page* page, uint64_t key, bool& emptied)
{
    if (page->level == 0) {
        auto it = std::lower_bound(page->keys.begin(), page->keys.end(), key);
        if (it == page->keys.end() || *it != key)
            return false;
        markDirty(page);
        const size_t pos = size_t(it - page->keys.begin());
        page->keys.erase(it);
        page->entries.erase(page->entries.begin() + long(pos));
        emptied = page->keys.empty();
        return true;
    }
    auto it = std::upper_bound(page->keys.begin(), page->keys.end(), key);
    if (it == page->keys.begin())
        return false;
    const size_t pos = size_t(it - page->keys.begin()) - 1;
    Page* kid = child(page, pos);
    bool kidEmpty = false;
    if (!eraseRec(kid, key, kidEmpty))
        return false;
    markDirty(page);
    // An emptied child leaves its parent entirely; its old place was already released when it was
    // dirtied.
    if (kidEmpty) {
        page->keys.erase(page->keys.begin() + long(pos));
        page->entries.erase(page->entries.begin() + long(pos));
        page->kids.erase(page->kids.begin() + long(pos));
    } else {
        page->keys[pos] = kid->keys.front();
    }
    emptied = page->keys.empty();
    return true;
}

bool BTree::erase(uint64_t key)
{
    bool emptied = false;
    const bool found = eraseRec(m_root.get(), key, emptied);
    // When the last entry goes, the root becomes an empty leaf again.
    if (emptied && m_root->level > 0) {
        markDirty(m_root.get());
        m_root->level = 0;
        m_root->kids.clear();
    }
    // Collapse a root with a single child.
    while (m_root->level > 0 && m_root->keys.size() == 1) {
        // Loads the only child if needed, then drops the old root. The child becomes the root with
        // a zero ref, its old place having been released by markDirty.
        child(m_root.get(), 0);
        markDirty(m_root.get());
        std::unique_ptr<Page> kid = std::move(m_root->kids[0]);
        markDirty(kid.get());
        kid->ref = BlockRef{};
        m_root = std::move(kid);
    }
    if (found)
        m_changed = true;
    return found;
}

void BTree::writePage(Page* page, uint64_t& nextPageBid)
{
    if (!page->dirty)
        return;
    // Zero-filled, so unused entry bytes and bytes 492..495 are written as zeros.
    uint8_t raw[kPageSize] = {};
    const size_t cbEnt = page->level > 0 ? kIndexEntrySize : m_leafSize;
    for (size_t i = 0; i < page->keys.size(); ++i) {
        uint8_t* e = raw + i * cbEnt;
        if (page->level > 0) {
            Page* kid = page->kids[i].get();
            // Dirty children are written first so their new bid and ib go into this entry.
            // Unloaded children (null) keep the references already stored.
            if (kid) {
                writePage(kid, nextPageBid);
                put64(page->entries[i].data(), kid->ref.bid);
                put64(page->entries[i].data() + 8, kid->ref.ib);
                page->keys[i] = kid->keys.front();
            }
            put64(e, page->keys[i]);
            std::memcpy(e + 8, page->entries[i].data(), 16);
        } else {
            std::memcpy(e, page->entries[i].data(), cbEnt);
        }
    }
    raw[488] = uint8_t(page->keys.size());
    raw[489] = uint8_t(page->level > 0 ? kIndexMax : leafMax());
    raw[490] = uint8_t(cbEnt);
    raw[491] = page->level;
    // Page ids are handed out one per written page; 0 and the maximum value are refused.
    if (nextPageBid == 0 || nextPageBid == std::numeric_limits<uint64_t>::max())
        throw Error("\"" + m_file.path() + "\" has no page ids left for new data");
    // Always a new place; the old one was given up in markDirty.
    page->ref.ib = m_space.allocate(kPageSize, kPageSize);
    page->ref.bid = nextPageBid++;
    raw[496] = m_type;
    raw[497] = m_type;
    put16(raw + 498, blockSignature(page->ref.ib, page->ref.bid));
    put32(raw + 500, crc32(raw, 496));
    put64(raw + 504, page->ref.bid);
    m_file.write(page->ref.ib, raw, kPageSize);
    page->dirty = false;
}

bool BTree::write(uint64_t& nextPageBid)
{
    // m_changed covers an erase that found its key; a freshly emptied tree still has a dirty root.
    if (!m_changed && !m_root->dirty)
        return false;
    writePage(m_root.get(), nextPageBid);
    m_changed = false;
    return true;
}

void BTree::trimCache()
{
    // Every change dirties the whole path up to the root, so a clean root means nothing below it
    // is unwritten. Dropping the root's children is then harmless: child() reloads them from the
    // stored entries.
    if (m_loadedPages <= kMaxLoadedPages || m_root->dirty)
        return;
    for (auto& k : m_root->kids)
        k.reset();
    m_loadedPages = 1;
}

void BTree::walk(FileIo& file, uint8_t pageType, const BlockRef& root, const std::function<void(uint64_t ib)>& page,
                 const std::function<void(const uint8_t* entry)>& entry)
{
    // A sound tree references each page once; a page met twice would make the
    // walk repeat whole subtrees.
    std::unordered_set<uint64_t> seen;
    std::function<void(const BlockRef&, int)> visit = [&](const BlockRef& ref, int expectedLevel) {
        // A page reached twice means a cycle or shared subtree, which is reported as damage.
        if (!seen.insert(ref.ib).second)
            damaged(file, ref.ib);
        uint8_t raw[kPageSize];
        const int level = readPage(file, pageType, ref, expectedLevel, raw);
        page(ref.ib);
        const size_t cEnt = raw[488];
        const size_t cbEnt = raw[490];
        for (size_t i = 0; i < cEnt; ++i) {
            const uint8_t* e = raw + i * cbEnt;
            if (level > 0)
                visit(BlockRef{get64(e + 8), get64(e + 16)}, level - 1);
            else
                entry(e);
        }
    };
    visit(root, -1);
}

} // namespace pst
