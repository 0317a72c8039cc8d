/*
 * Keeps a PST file's node and block B-trees partly in memory and changes them copy-on-write: a
 * page's old disk space is queued for release the first time it changes, and dirty pages get fresh
 * space only at commit. Blocks are written with trailers and CRCs, and larger values become data
 * trees or subnode trees of internal blocks. Space comes from allocation-map bitmaps, with free
 * extents indexed by offset and by size. A cursor hands out one run at a time, and new regions are
 * added when nothing fits. Commit writes the trees, then the dirty map pages, then the header, and
 * only after that frees the space given up. Rollback returns space taken since the last commit and
 * reloads the trees from the saved header.
 */
#include "platform/pst/ndb.h"

#include "platform/pst/crc.h"
#include "platform/pst/pst_error.h"

#include <algorithm>
#include <cstring>

namespace pst {

namespace {

// Bytes of a B-tree page given to entries: 488 / 32 = 15 node-tree leaf entries, 488 / 24 = 20
// block-tree leaf or intermediate entries.
constexpr size_t kBtEntriesSize = 488;
// Once more B-tree nodes than this are loaded, trimCache drops everything below the roots.
constexpr size_t kMaxLoadedNodes = 8192;

uint16_t computeSig(uint64_t ib, uint64_t bid)
{
    // XORs the offset with the id, then folds the low 32 bits into 16: ib 0x1000 with bid 4 gives
    // 0x1004, whose upper half is 0, so the result is 0x1004.
    ib ^= bid;
    return uint16_t(uint16_t(ib >> 16) ^ uint16_t(ib));
}

// Rounds up to a multiple of a, e.g. align(100, 64) = 128; a must not be 0.
uint64_t align(uint64_t v, uint64_t a) { return (v + a - 1) / a * a; }

uint64_t blockDiskSize(uint64_t cb) { return align(cb + kBlockTrailerSize, 64); }

// Map pages at the start of AMap region n (AMap, then PMap, FMap, FPMap where due).
uint64_t mapPagesInRegion(uint64_t n)
{
    // Region 0 gets AMap and PMap (2 pages); region 1 only the AMap; region 128 gets AMap, PMap
    // and FMap (3 pages).
    uint64_t pages = 1;
    if (n % 8 == 0)
        ++pages;
    if (n >= 128 && (n - 128) % 496 == 0)
        ++pages;
    if (n >= 8192 && (n - 8192) % 3968 == 0)
        ++pages;
    return pages;
}

uint64_t regionStart(uint64_t n) { return kFirstAMapOffset + n * kAMapCoverage; }

} // namespace

// In-memory B-tree page: keys and raw run in parallel, and on intermediate pages kids does too,
// with null entries not yet loaded. ib 0 means the page has no disk copy yet; dirty means it is
// rewritten at the next commit.
struct NodeDatabase::BtNode {
    uint8_t level = 0;
    bool dirty = false;
    uint64_t ib = 0;
    uint64_t bid = 0;
    std::vector<uint64_t> keys;
    std::vector<std::array<uint8_t, 32>> raw; // leaf: the entry; intermediate: bid, ib
    std::vector<std::unique_ptr<BtNode>> kids;
};

// One B-tree: the page type written into its pages, its leaf entry size and the current root.
struct NodeDatabase::Tree {
    uint8_t type = 0;   // PageNbt or PageBbt
    size_t leafSize = 0; // 32 for the NBT, 24 for the BBT
    std::unique_ptr<BtNode> root;
    size_t leafMax() const { return kBtEntriesSize / leafSize; }
    static constexpr size_t indexMax() { return kBtEntriesSize / 24; }
};

// ---------------------------------------------------------------- open/create

std::unique_ptr<NodeDatabase> NodeDatabase::create(const std::string& path, CryptMethod crypt)
{
    // A new file is writable and starts with an in-memory header that reaches disk only at the
    // first commit.
    std::unique_ptr<NodeDatabase> db(new NodeDatabase);
    db->m_file = std::make_unique<FileIo>(path, FileIo::Mode::CreateNew);
    db->m_writable = true;
    db->m_crypt = crypt;
    db->initialiseNew();
    return db;
}

std::unique_ptr<NodeDatabase> NodeDatabase::open(const std::string& path, bool writable)
{
    std::unique_ptr<NodeDatabase> db(new NodeDatabase);
    // An existing file is opened read-only unless writable is asked for; readHeader rejects
    // anything that is not a supported PST.
    db->m_file = std::make_unique<FileIo>(path, writable ? FileIo::Mode::ReadWrite : FileIo::Mode::Read);
    db->m_writable = writable;
    db->readHeader();
    return db;
}

NodeDatabase::~NodeDatabase() = default;

uint64_t NodeDatabase::fileSize() const { return m_file->size(); }

void NodeDatabase::initialiseNew()
{
    m_headerRaw.assign(kHeaderSize, 0);
    uint8_t* h = m_headerRaw.data();
    std::memcpy(h, "!BDN", 4);
    put16(h + 8, 0x4D53);  // wMagicClient "SM"
    put16(h + 10, 23);     // Unicode
    put16(h + 12, 19);     // client version
    h[14] = 1;
    h[15] = 1;
    std::memset(h + 256, 0xFF, 128); // deprecated FMap
    std::memset(h + 384, 0xFF, 128); // deprecated FPMap
    h[512] = 0x80;
    h[513] = uint8_t(m_crypt);
    // Every nid type starts its counter at 0x400, then four types get their own starting index.
    m_rgnid.fill(0x400);
    m_rgnid[NidTypeNormalFolder] = 0x400;
    m_rgnid[NidTypeSearchFolder] = 0x4000;
    m_rgnid[NidTypeNormalMessage] = 0x10000;
    m_rgnid[NidTypeAssocMessage] = 0x8000;
    m_nextBid = 4;
    m_nextPageBid = 1;
    m_unique = 0;

    // The bytes before the first AMap hold the header and the density list page; addRegion then
    // lays out region 0 at that offset.
    m_file->resize(kFirstAMapOffset);
    m_fileEof = kFirstAMapOffset;
    addRegion();
    writeDList();

    m_nbt = std::make_unique<Tree>();
    m_nbt->type = PageNbt;
    m_nbt->leafSize = 32;
    // Both roots are dirty empty leaves with ib 0, so markDirty queues no old page for them and
    // commit writes them.
    m_nbt->root = std::make_unique<BtNode>();
    m_nbt->root->dirty = true;
    m_bbt = std::make_unique<Tree>();
    m_bbt->type = PageBbt;
    m_bbt->leafSize = 24;
    m_bbt->root = std::make_unique<BtNode>();
    m_bbt->root->dirty = true;
    m_changed = true;
    // Snapshot of the counters that rollback restores.
    m_committed = {m_nextBid, m_nextPageBid, m_fileEof, m_amapLast, m_amapFree, m_rgnid};
}

void NodeDatabase::readHeader()
{
    const uint64_t size = m_file->size();
    // Checked in order: size, magic bytes, version (14 and 15 get a separate message, only 23 to
    // 35 pass), then both header CRCs computed from offset 8.
    if (size < 0x200)
        throw Error("\"" + path() + "\" is not an Outlook data file (too small)");
    Bytes h = m_file->read(0, std::min<uint64_t>(size, kHeaderSize));
    if (std::memcmp(h.data(), "!BDN", 4) != 0 || get16(&h[8]) != 0x4D53)
        throw Error("\"" + path() + "\" is not an Outlook data file (PST)");
    const uint16_t ver = get16(&h[10]);
    if (ver == 14 || ver == 15)
        throw Error("\"" + path() + "\" is an ANSI (Outlook 97-2002) PST file; only Unicode PST files are supported");
    if (ver < 23 || ver >= 36 || h.size() < kHeaderSize)
        throw Error("\"" + path() + "\" has an unsupported PST format version " + std::to_string(ver));
    if (crc32(&h[8], 471) != get32(&h[4]) || crc32(&h[8], 516) != get32(&h[524]))
        throw Error("\"" + path() + "\" has a damaged header (checksum mismatch)");
    m_headerRaw = h;
    // Encoding values above 2 are unknown, and the Cyclic method is refused, so reading and
    // writing only see the remaining methods.
    m_crypt = CryptMethod(h[513]);
    if (h[513] > 2)
        throw Error("\"" + path() + "\" uses an unknown encoding " + std::to_string(h[513]));
    if (m_crypt == CryptMethod::Cyclic)
        throw Error("\"" + path() + "\" uses high encryption, which is not supported");
    m_nextPageBid = get64(&h[32]);
    m_unique = get32(&h[40]);
    for (int i = 0; i < 32; ++i)
        m_rgnid[i] = get32(&h[44 + 4 * i]);
    m_fileEof = get64(&h[184]);
    m_amapLast = get64(&h[192]);
    m_amapFree = get64(&h[200]);
    m_nextBid = get64(&h[516]);

    m_nbt = std::make_unique<Tree>();
    m_nbt->type = PageNbt;
    m_nbt->leafSize = 32;
    // Each root's page offset is read from 224 (node tree) or 240 (block tree), with its bid at
    // 216 or 232; lower pages are loaded on demand.
    m_nbt->root = loadNode(get64(&h[224]), get64(&h[216]), PageNbt);
    m_bbt = std::make_unique<Tree>();
    m_bbt->type = PageBbt;
    m_bbt->leafSize = 24;
    m_bbt->root = loadNode(get64(&h[240]), get64(&h[232]), PageBbt);
    m_committed = {m_nextBid, m_nextPageBid, m_fileEof, m_amapLast, m_amapFree, m_rgnid};

    // Only the last region is scanned, so only its free space reaches the free lists; bits at or
    // past EOF count as used. Each bit covers 64 bytes, and runs of clear bits become free
    // extents.
    if (m_writable) {
        // Space left free in the last region (Outlook extends files a region at a time).
        if (m_amapLast < kFirstAMapOffset || (m_amapLast - kFirstAMapOffset) % kAMapCoverage != 0
            || m_amapLast + kAMapCoverage > m_fileEof + kAMapCoverage)
            throw Error("\"" + path() + "\" has inconsistent allocation maps");
        const uint64_t region = (m_amapLast - kFirstAMapOffset) / kAMapCoverage;
        AMapPage& page = amap(region);
        const uint64_t end = std::min(m_fileEof, m_amapLast + kAMapCoverage);
        uint64_t runStart = 0;
        bool inRun = false;
        for (uint64_t bit = 0; bit < 496 * 8; ++bit) {
            const uint64_t off = m_amapLast + bit * 64;
            const bool used = off >= end || (page.bits[bit / 8] & (0x80 >> (bit % 8)));
            if (!used && !inRun) {
                runStart = off;
                inRun = true;
            } else if (used && inRun) {
                addFree(runStart, off - runStart);
                inRun = false;
            }
        }
        // A run reaching the end of the bitmap is closed at the last byte the bitmap covers.
        if (inRun)
            addFree(runStart, m_amapLast + 496 * 8 * 64 - runStart);
    }
}

void NodeDatabase::writeHeader()
{
    // Only the fields this code maintains are updated; the rest of the header stays as it was read
    // or built.
    uint8_t* h = m_headerRaw.data();
    put64(h + 32, m_nextPageBid);
    put32(h + 40, m_unique);
    for (int i = 0; i < 32; ++i)
        put32(h + 44 + 4 * i, m_rgnid[i]);
    put64(h + 184, m_fileEof);
    put64(h + 192, m_amapLast);
    put64(h + 200, m_amapFree);
    put64(h + 208, 0);
    put64(h + 216, m_nbt->root->bid);
    put64(h + 224, m_nbt->root->ib);
    put64(h + 232, m_bbt->root->bid);
    put64(h + 240, m_bbt->root->ib);
    h[248] = 2; // VALID_AMAP2
    put64(h + 516, m_nextBid);
    // Both CRCs are computed last because they cover the fields just written.
    put32(h + 4, crc32(h + 8, 471));
    put32(h + 524, crc32(h + 8, 516));
    m_file->write(0, h, kHeaderSize);
}

// ------------------------------------------------------------------ B-trees

std::unique_ptr<NodeDatabase::BtNode> NodeDatabase::loadNode(uint64_t ib, uint64_t bid, uint8_t type)
{
    uint8_t page[kPageSize];
    m_file->read(ib, page, kPageSize);
    // Both type bytes and the CRC over the first 496 bytes must match; a page that fails is
    // reported with its offset.
    if (page[496] != type || page[497] != type || crc32(page, 496) != get32(page + 500))
        throw Error("\"" + path() + "\" has a damaged B-tree page at offset " + std::to_string(ib));
    auto node = std::make_unique<BtNode>();
    node->ib = ib;
    node->bid = bid;
    node->level = page[491];
    const size_t cEnt = page[488];
    const size_t cbEnt = page[490];
    // The entry count times entry size must fit in the 488 entry bytes, or the reads below would
    // overrun the page.
    if (cbEnt == 0 || cEnt * cbEnt > kBtEntriesSize)
        throw Error("\"" + path() + "\" has a damaged B-tree page at offset " + std::to_string(ib));
    for (size_t i = 0; i < cEnt; ++i) {
        const uint8_t* e = page + i * cbEnt;
        std::array<uint8_t, 32> raw{};
        if (node->level > 0) {
            // An intermediate entry keeps its bid and ib (bytes 8 to 24) in raw; the first 8 bytes
            // are its key.
            std::memcpy(raw.data(), e + 8, 16);
        } else {
            std::memcpy(raw.data(), e, std::min<size_t>(cbEnt, 32));
        }
        node->keys.push_back(get64(e));
        node->raw.push_back(raw);
    }
    // Children start unloaded; child() reads each one the first time it is needed.
    node->kids.resize(node->level > 0 ? cEnt : 0);
    ++m_loadedNodes;
    return node;
}

NodeDatabase::BtNode* NodeDatabase::child(BtNode* node, size_t i, uint8_t type)
{
    // Lazy load: raw holds the child's bid at 0 and its page offset at 8.
    if (!node->kids[i])
        node->kids[i] = loadNode(get64(node->raw[i].data() + 8), get64(node->raw[i].data()), type);
    return node->kids[i].get();
}

const uint8_t* NodeDatabase::find(Tree& tree, uint64_t key)
{
    BtNode* node = tree.root.get();
    while (node->level > 0) {
        // Intermediate keys are each child's first key, so the child is the last one whose key is
        // not greater: keys {10, 50} send key 30 to child 0. A key below every separator cannot be
        // in the tree.
        auto it = std::upper_bound(node->keys.begin(), node->keys.end(), key);
        if (it == node->keys.begin())
            return nullptr;
        node = child(node, size_t(it - node->keys.begin()) - 1, tree.type);
    }
    auto it = std::lower_bound(node->keys.begin(), node->keys.end(), key);
    if (it == node->keys.end() || *it != key)
        return nullptr;
    // The pointer is into the node's raw entry and holds only until the tree is changed or
    // trimmed.
    return node->raw[size_t(it - node->keys.begin())].data();
}

void NodeDatabase::markDirty(BtNode* node)
{
    // Only the first change to a page queues its old disk space; later changes reuse the same
    // in-memory page.
    if (node->dirty)
        return;
    node->dirty = true;
    if (node->ib != 0)
        freeLater(node->ib, kPageSize);
}

std::unique_ptr<NodeDatabase::BtNode> NodeDatabase::insertRec(Tree& tree, BtNode* node, uint64_t key,
                                                              const uint8_t* raw)
{
    // Marking on the way down dirties every page from the root to the leaf, which writeDirty
    // relies on when it stops at clean pages.
    markDirty(node);
    size_t maxEntries;
    if (node->level == 0) {
        auto it = std::lower_bound(node->keys.begin(), node->keys.end(), key);
        const size_t pos = size_t(it - node->keys.begin());
        std::array<uint8_t, 32> r{};
        std::memcpy(r.data(), raw, tree.leafSize);
        // An existing key has its entry replaced in place, so the tree shape does not change.
        if (it != node->keys.end() && *it == key) {
            node->raw[pos] = r;
            return nullptr;
        }
        node->keys.insert(it, key);
        node->raw.insert(node->raw.begin() + long(pos), r);
        maxEntries = tree.leafMax();
    } else {
        auto it = std::upper_bound(node->keys.begin(), node->keys.end(), key);
        // A key below every separator goes into child 0, whose separator is then lowered to it.
        size_t pos = it == node->keys.begin() ? 0 : size_t(it - node->keys.begin()) - 1;
        BtNode* kid = child(node, pos, tree.type);
        std::unique_ptr<BtNode> sibling = insertRec(tree, kid, key, raw);
        // Refreshed even without a split, because the insert may have given the child a new first
        // key.
        node->keys[pos] = kid->keys.front();
        if (!sibling)
            return nullptr;
        const uint64_t sk = sibling->keys.front();
        node->keys.insert(node->keys.begin() + long(pos) + 1, sk);
        // The new sibling's raw entry stays zeroed until writeDirty fills in its bid and ib.
        node->raw.insert(node->raw.begin() + long(pos) + 1, std::array<uint8_t, 32>{});
        node->kids.insert(node->kids.begin() + long(pos) + 1, std::move(sibling));
        maxEntries = Tree::indexMax();
    }
    if (node->keys.size() <= maxEntries)
        return nullptr;
    // Split; appends (the usual case) leave the left page full.
    const bool appending = node->keys.back() == key;
    const size_t keep = appending ? node->keys.size() - 1 : node->keys.size() / 2;
    auto right = std::make_unique<BtNode>();
    right->level = node->level;
    right->dirty = true;
    right->keys.assign(node->keys.begin() + long(keep), node->keys.end());
    right->raw.assign(node->raw.begin() + long(keep), node->raw.end());
    node->keys.resize(keep);
    node->raw.resize(keep);
    if (node->level > 0) {
        for (size_t i = keep; i < node->kids.size(); ++i)
            right->kids.push_back(std::move(node->kids[i]));
        node->kids.resize(keep);
    }
    // The new right page counts toward the trim limit like a loaded page.
    ++m_loadedNodes;
    return right;
}

void NodeDatabase::upsert(Tree& tree, uint64_t key, const uint8_t* raw)
{
    std::unique_ptr<BtNode> sibling = insertRec(tree, tree.root.get(), key, raw);
    // A split root grows the tree one level: the new root holds the old root and its sibling,
    // keyed by their first keys.
    if (sibling) {
        auto root = std::make_unique<BtNode>();
        root->level = uint8_t(tree.root->level + 1);
        root->dirty = true;
        root->keys = {tree.root->keys.front(), sibling->keys.front()};
        root->raw.resize(2);
        root->kids.push_back(std::move(tree.root));
        root->kids.push_back(std::move(sibling));
        tree.root = std::move(root);
    }
    m_changed = true;
}

bool NodeDatabase::eraseRec(Tree& tree, BtNode* node, uint64_t key, bool& emptied)
{
    // A missing key returns false before any page is marked dirty, so a failed erase leaves the
    // tree untouched.
    if (node->level == 0) {
        auto it = std::lower_bound(node->keys.begin(), node->keys.end(), key);
        if (it == node->keys.end() || *it != key)
            return false;
        markDirty(node);
        const size_t pos = size_t(it - node->keys.begin());
        node->keys.erase(it);
        node->raw.erase(node->raw.begin() + long(pos));
        emptied = node->keys.empty();
        return true;
    }
    auto it = std::upper_bound(node->keys.begin(), node->keys.end(), key);
    if (it == node->keys.begin())
        return false;
    const size_t pos = size_t(it - node->keys.begin()) - 1;
    BtNode* kid = child(node, pos, tree.type);
    bool kidEmpty = false;
    if (!eraseRec(tree, kid, key, kidEmpty))
        return false;
    markDirty(node);
    // An emptied child is unlinked; its disk page was already queued when it was marked dirty.
    // Otherwise the separator follows the child's new first key.
    if (kidEmpty) {
        node->keys.erase(node->keys.begin() + long(pos));
        node->raw.erase(node->raw.begin() + long(pos));
        node->kids.erase(node->kids.begin() + long(pos));
    } else {
        node->keys[pos] = kid->keys.front();
    }
    emptied = node->keys.empty();
    return true;
}

bool NodeDatabase::erase(Tree& tree, uint64_t key)
{
    bool emptied = false;
    const bool found = eraseRec(tree, tree.root.get(), key, emptied);
    // An intermediate root left with no children turns into an empty leaf.
    if (emptied && tree.root->level > 0) {
        markDirty(tree.root.get());
        tree.root->level = 0;
        tree.root->kids.clear();
    }
    // Collapse a root with a single child.
    while (tree.root->level > 0 && tree.root->keys.size() == 1) {
        // Loads the only child, so kids[0] is non-null before it is moved up.
        BtNode* only = child(tree.root.get(), 0, tree.type);
        (void)only;
        markDirty(tree.root.get());
        std::unique_ptr<BtNode> kid = std::move(tree.root->kids[0]);
        // A promoted child that was dirty has already queued its old page. A clean one queues it
        // here, and ib 0 makes commit write it afresh.
        if (kid->ib != 0 && !kid->dirty)
            freeLater(kid->ib, kPageSize);
        kid->dirty = true;
        kid->ib = 0;
        tree.root = std::move(kid);
    }
    if (found)
        m_changed = true;
    return found;
}

void NodeDatabase::writeDirty(Tree& tree, BtNode* node)
{
    // A clean page needs no visit, since every change dirties all pages on its path from the root.
    if (!node->dirty)
        return;
    uint8_t page[kPageSize] = {};
    const size_t cbEnt = node->level > 0 ? 24 : tree.leafSize;
    for (size_t i = 0; i < node->keys.size(); ++i) {
        uint8_t* e = page + i * cbEnt;
        if (node->level > 0) {
            BtNode* kid = node->kids[i].get();
            if (kid) {
                // Children are written first so the parent entry can take their new bid and ib;
                // unloaded or clean children keep the values already in raw.
                writeDirty(tree, kid);
                put64(node->raw[i].data(), kid->bid);
                put64(node->raw[i].data() + 8, kid->ib);
                node->keys[i] = kid->keys.front();
            }
            put64(e, node->keys[i]);
            std::memcpy(e + 8, node->raw[i].data(), 16);
        } else {
            std::memcpy(e, node->raw[i].data(), cbEnt);
        }
    }
    // Footer layout: entry count, maximum entries, entry size and level at 488 to 491, the type
    // twice at 496, the signature at 498, the CRC of the first 496 bytes at 500 and the page bid
    // at 504.
    page[488] = uint8_t(node->keys.size());
    page[489] = uint8_t(node->level > 0 ? Tree::indexMax() : tree.leafMax());
    page[490] = uint8_t(cbEnt);
    page[491] = node->level;
    // Each written page gets fresh space and a new page bid, leaving the previous copy to the
    // committed header until release.
    node->ib = allocate(kPageSize, kPageSize);
    node->bid = m_nextPageBid++;
    page[496] = tree.type;
    page[497] = tree.type;
    put16(page + 498, computeSig(node->ib, node->bid));
    put32(page + 500, crc32(page, 496));
    put64(page + 504, node->bid);
    m_file->write(node->ib, page, kPageSize);
    node->dirty = false;
}

void NodeDatabase::trimCache()
{
    // Meant for after commit, when no page is dirty: dropping the roots' children loses nothing,
    // and child() reloads them from disk.
    if (m_loadedNodes <= kMaxLoadedNodes)
        return;
    for (Tree* t : {m_nbt.get(), m_bbt.get()}) {
        for (auto& k : t->root->kids)
            k.reset();
    }
    // Counts just the two roots that stay loaded.
    m_loadedNodes = 2;
}

// ------------------------------------------------------------------- nodes

std::optional<NodeEntry> NodeDatabase::node(uint64_t nid)
{
    const uint8_t* r = find(*m_nbt, nid);
    if (!r)
        return std::nullopt;
    // Node-tree leaf layout: nid, data bid, subnode bid, then a 32-bit parent nid at 24.
    return NodeEntry{get64(r), get64(r + 8), get64(r + 16), get32(r + 24)};
}

void NodeDatabase::setNode(const NodeEntry& e)
{
    uint8_t raw[32] = {};
    put64(raw, e.nid);
    put64(raw + 8, e.bidData);
    put64(raw + 16, e.bidSub);
    put32(raw + 24, e.nidParent);
    upsert(*m_nbt, e.nid, raw);
}

void NodeDatabase::removeNode(uint64_t nid) { erase(*m_nbt, nid); }

uint32_t NodeDatabase::newNid(uint32_t type)
{
    // The per-type counter is taken then advanced; rollback puts it back to the committed value.
    const uint32_t index = m_rgnid[type]++;
    m_changed = true;
    return makeNid(type, index);
}

// ------------------------------------------------------------------- blocks

std::optional<BlockEntry> NodeDatabase::block(uint64_t bid)
{
    // Bit 0 of the bid is ignored in the lookup.
    const uint8_t* r = find(*m_bbt, bid & ~uint64_t(1));
    if (!r)
        return std::nullopt;
    return BlockEntry{get64(r), get64(r + 8), get16(r + 16), get16(r + 18)};
}

Bytes NodeDatabase::readBlock(uint64_t bid)
{
    bid &= ~uint64_t(1);
    const std::optional<BlockEntry> e = block(bid);
    if (!e)
        throw Error("\"" + path() + "\" refers to a missing block " + std::to_string(bid));
    // Reads the block's full aligned length so the trailer at its end can be checked.
    Bytes b = m_file->read(e->ib, blockDiskSize(e->cb));
    const uint8_t* t = b.data() + b.size() - kBlockTrailerSize;
    // The trailer must repeat the size and bid, and the CRC covers only the cb data bytes, not the
    // padding.
    if (get16(t) != e->cb || (get64(t + 8) & ~uint64_t(1)) != bid || crc32(b.data(), e->cb) != get32(t + 4))
        throw Error("\"" + path() + "\" has a damaged block at offset " + std::to_string(e->ib));
    b.resize(e->cb);
    // Blocks carrying the value 2 (internal blocks from writeBlock) are stored unencoded; others
    // are decoded keyed by the low 32 bits of the bid.
    if (!(bid & 2))
        decodeBlock(m_crypt, b.data(), b.size(), uint32_t(bid));
    return b;
}

std::vector<Bytes> NodeDatabase::readDataBlocks(uint64_t bid)
{
    std::vector<Bytes> out;
    // bid 0 means no data and yields no blocks.
    if (bid == 0)
        return out;
    Bytes b = readBlock(bid);
    if (!(bid & 2)) {
        out.push_back(std::move(b));
        return out;
    }
    // An internal block must be a data tree (first byte 1); its bids start at offset 8, and level
    // 2 trees are followed by recursion.
    if (b.size() < 8 || b[0] != 1)
        throw Error("\"" + path() + "\" has a damaged data tree");
    const size_t cEnt = get16(&b[2]);
    // The loop also stops at the end of the block, so a count larger than the block holds reads no
    // further.
    for (size_t i = 0; i < cEnt && 8 + i * 8 + 8 <= b.size(); ++i) {
        std::vector<Bytes> sub = readDataBlocks(get64(&b[8 + i * 8]));
        for (auto& s : sub)
            out.push_back(std::move(s));
    }
    return out;
}

Bytes NodeDatabase::readData(uint64_t bid)
{
    std::vector<Bytes> blocks = readDataBlocks(bid);
    // A single block is moved out without copying.
    if (blocks.size() == 1)
        return std::move(blocks[0]);
    Bytes all;
    for (auto& b : blocks)
        all.insert(all.end(), b.begin(), b.end());
    return all;
}

std::map<uint64_t, NodeEntry> NodeDatabase::readSubnodes(uint64_t bidSub)
{
    std::map<uint64_t, NodeEntry> out;
    if (bidSub == 0)
        return out;
    Bytes b = readBlock(bidSub);
    if (b.size() < 8 || b[0] != 2)
        throw Error("\"" + path() + "\" has a damaged subnode tree");
    const size_t cEnt = get16(&b[2]);
    // Byte 1 is the level: leaves hold 24-byte entries of nid, data bid and subnode bid, with the
    // nid cut to 32 bits; index entries are 16 bytes with the child's bid at +8.
    if (b[1] == 0) {
        for (size_t i = 0; i < cEnt && 8 + (i + 1) * 24 <= b.size(); ++i) {
            const uint8_t* e = &b[8 + i * 24];
            // For a nid that appears twice, a leaf keeps the later entry, while merging children
            // keeps the earlier one.
            out[get64(e) & 0xFFFFFFFF] = NodeEntry{get64(e) & 0xFFFFFFFF, get64(e + 8), get64(e + 16), 0};
        }
    } else {
        for (size_t i = 0; i < cEnt && 8 + (i + 1) * 16 <= b.size(); ++i) {
            auto sub = readSubnodes(get64(&b[8 + i * 16 + 8]));
            out.insert(sub.begin(), sub.end());
        }
    }
    return out;
}

void NodeDatabase::storeBlockEntry(const BlockEntry& e)
{
    uint8_t raw[32] = {};
    put64(raw, e.bid);
    put64(raw + 8, e.ib);
    put16(raw + 16, e.cb);
    put16(raw + 18, e.cRef);
    upsert(*m_bbt, e.bid, raw);
}

uint64_t NodeDatabase::writeBlock(const uint8_t* data, size_t cb, bool internal)
{
    if (cb > kMaxBlockData)
        throw Error("internal error: block too large");
    // Bids advance by 4, leaving the low two bits clear; internal blocks carry the value 2 so
    // readers skip decoding.
    const uint64_t bid = m_nextBid | (internal ? 2 : 0);
    m_nextBid += 4;
    const uint64_t size = blockDiskSize(cb);
    const uint64_t ib = allocate(size, 64);
    Bytes b(size, 0);
    std::memcpy(b.data(), data, cb);
    // Only the copy is encoded, and only for external data, and the CRC is taken over the encoded
    // bytes that reach disk.
    if (!internal)
        encodeBlock(m_crypt, b.data(), cb, uint32_t(bid));
    // Trailer layout: size at 0, signature at 2, CRC at 4, bid at 8.
    uint8_t* t = b.data() + size - kBlockTrailerSize;
    put16(t, uint16_t(cb));
    put16(t + 2, computeSig(ib, bid));
    put32(t + 4, crc32(b.data(), cb));
    put64(t + 8, bid);
    m_file->write(ib, b.data(), b.size());
    // A new block starts with reference count 2, the level releaseBlock treats as a single
    // remaining holder.
    storeBlockEntry(BlockEntry{bid, ib, uint16_t(cb), 2});
    return bid;
}

uint64_t NodeDatabase::writeDataTree(const std::vector<uint64_t>& bids, const std::vector<uint32_t>& sizes,
                                     std::vector<uint64_t>* internalBlocks)
{
    // No blocks gives 0 and one block is returned as is; only two or more get a data tree.
    if (bids.empty())
        return 0;
    if (bids.size() == 1)
        return bids[0];
    constexpr size_t perBlock = (kMaxBlockData - 8) / 8;
    // Builds one data-tree block: marker 1, level, count, 32-bit total size, then the bids. Each
    // tree block's bid is reported through internalBlocks when given.
    auto makeX = [&](uint8_t level, const std::vector<uint64_t>& ids, size_t from, size_t count, uint64_t total) {
        ByteWriter w;
        w.u8(1);
        w.u8(level);
        w.u16(uint16_t(count));
        w.u32(uint32_t(total));
        for (size_t i = 0; i < count; ++i)
            w.u64(ids[from + i]);
        const uint64_t bid = writeBlock(w.bytes(), true);
        if (internalBlocks)
            internalBlocks->push_back(bid);
        return bid;
    };
    uint64_t total = 0;
    for (uint32_t s : sizes)
        total += s;
    if (total > 0xFFFFFFFFull)
        throw Error("A value is too large for a PST file (over 4 GB)");
    // Up to perBlock bids fit one level-1 block. With perBlock + 1 bids, two level-1 blocks hold
    // perBlock and 1, and a level-2 block lists those two.
    if (bids.size() <= perBlock)
        return makeX(1, bids, 0, bids.size(), total);
    if (bids.size() > perBlock * perBlock)
        throw Error("A value is too large for a PST file");
    std::vector<uint64_t> xs;
    for (size_t from = 0; from < bids.size(); from += perBlock) {
        const size_t count = std::min(perBlock, bids.size() - from);
        uint64_t covered = 0;
        for (size_t i = from; i < from + count; ++i)
            covered += sizes[i];
        xs.push_back(makeX(1, bids, from, count, covered));
    }
    return makeX(2, xs, 0, xs.size(), total);
}

uint64_t NodeDatabase::writeData(const uint8_t* data, size_t size)
{
    std::vector<uint64_t> bids;
    std::vector<uint32_t> sizes;
    size_t off = 0;
    // The do-while writes one block even for size 0, so empty data still gets a real bid rather
    // than 0.
    do {
        const size_t n = std::min<size_t>(kMaxBlockData, size - off);
        bids.push_back(writeBlock(data + off, n, false));
        sizes.push_back(uint32_t(n));
        off += n;
    } while (off < size);
    return writeDataTree(bids, sizes);
}

uint64_t NodeDatabase::writeSubnodes(const std::vector<NodeEntry>& entries)
{
    // No entries gives subnode bid 0.
    if (entries.empty())
        return 0;
    constexpr size_t perSl = (kMaxBlockData - 8) / 24;
    constexpr size_t perSi = (kMaxBlockData - 8) / 16;
    std::vector<std::pair<uint64_t, uint64_t>> leaves; // first nid, bid
    for (size_t from = 0; from < entries.size(); from += perSl) {
        const size_t count = std::min(perSl, entries.size() - from);
        ByteWriter w;
        w.u8(2);
        w.u8(0);
        w.u16(uint16_t(count));
        w.u32(0);
        for (size_t i = 0; i < count; ++i) {
            w.u64(entries[from + i].nid);
            w.u64(entries[from + i].bidData);
            w.u64(entries[from + i].bidSub);
        }
        // Each leaf is indexed by its first nid, so entries must come sorted by nid for lookups to
        // find them.
        leaves.emplace_back(entries[from].nid, writeBlock(w.bytes(), true));
    }
    // One leaf needs no index block; more than one index block's worth of leaves is refused.
    if (leaves.size() == 1)
        return leaves[0].second;
    if (leaves.size() > perSi)
        throw Error("Too many subnodes for a PST item");
    ByteWriter w;
    w.u8(2);
    w.u8(1);
    w.u16(uint16_t(leaves.size()));
    w.u32(0);
    for (auto& [nid, bid] : leaves) {
        w.u64(nid);
        w.u64(bid);
    }
    return writeBlock(w.bytes(), true);
}

void NodeDatabase::addRef(uint64_t bid)
{
    // bid 0 means no block and gets no reference.
    if (bid == 0)
        return;
    std::optional<BlockEntry> e = block(bid);
    if (!e)
        throw Error("\"" + path() + "\" refers to a missing block " + std::to_string(bid));
    ++e->cRef;
    storeBlockEntry(*e);
}

void NodeDatabase::release(uint64_t bid) { releaseBlock(bid, true); }

void NodeDatabase::releaseBlock(uint64_t bid, bool deep)
{
    if (bid == 0)
        return;
    std::optional<BlockEntry> e = block(bid);
    if (!e)
        return; // already gone: nothing references it any more
    // Counts above 2 mean other holders remain, so the count drops and the block stays.
    if (e->cRef > 2) {
        --e->cRef;
        storeBlockEntry(*e);
        return;
    }
    // When deep, an internal block's children are released first: data-tree bids, both bids of
    // each subnode leaf entry, or the child bids of a subnode index.
    if (deep && (e->bid & 2)) {
        Bytes b = readBlock(e->bid);
        const size_t cEnt = b.size() >= 8 ? get16(&b[2]) : 0;
        if (b[0] == 1) {
            for (size_t i = 0; i < cEnt; ++i)
                releaseBlock(get64(&b[8 + i * 8]), true);
        } else if (b[0] == 2 && b[1] == 0) {
            for (size_t i = 0; i < cEnt; ++i) {
                releaseBlock(get64(&b[8 + i * 24 + 8]), true);
                releaseBlock(get64(&b[8 + i * 24 + 16]), true);
            }
        } else if (b[0] == 2) {
            for (size_t i = 0; i < cEnt; ++i)
                releaseBlock(get64(&b[8 + i * 16 + 8]), true);
        }
    }
    // The block leaves the block tree now, but its space waits in freeLater until nothing
    // committed can still reach it.
    erase(*m_bbt, e->bid);
    freeLater(e->ib, blockDiskSize(e->cb));
}

void NodeDatabase::releaseSubnodes(uint64_t bidSub) { releaseBlock(bidSub, true); }

// -------------------------------------------------------------------- space

NodeDatabase::AMapPage& NodeDatabase::amap(uint64_t region)
{
    auto it = m_amaps.find(region);
    if (it != m_amaps.end())
        return it->second;
    AMapPage page;
    const uint64_t ib = regionStart(region);
    // A map page addRegion created since the last commit is taken from the copy it kept; any other
    // page is read from disk and must carry the AMap type.
    auto created = m_txnMapPages.find(ib);
    if (created != m_txnMapPages.end()) {
        std::memcpy(page.bits.data(), created->second.data(), 496);
    } else {
        uint8_t raw[kPageSize];
        m_file->read(ib, raw, kPageSize);
        if (raw[496] != PageAMap)
            throw Error("\"" + path() + "\" has a damaged allocation map at offset " + std::to_string(ib));
        std::memcpy(page.bits.data(), raw, 496);
    }
    return m_amaps.emplace(region, page).first->second;
}

void NodeDatabase::setBits(uint64_t ib, uint64_t size, bool used)
{
    // One bit per 64 bytes, most significant first: an offset 640 bytes into a region is bit 10,
    // byte 1, mask 0x20.
    for (uint64_t off = ib; off < ib + size; off += 64) {
        const uint64_t region = (off - kFirstAMapOffset) / kAMapCoverage;
        const uint64_t bit = (off - regionStart(region)) / 64;
        AMapPage& page = amap(region);
        const uint8_t mask = uint8_t(0x80 >> (bit % 8));
        if (used)
            page.bits[bit / 8] |= mask;
        else
            page.bits[bit / 8] &= uint8_t(~mask);
        page.dirty = true;
    }
}

void NodeDatabase::writeMapPage(uint64_t ib, uint8_t type, const uint8_t* body)
{
    uint8_t page[kPageSize] = {};
    std::memcpy(page, body, 496);
    page[496] = type;
    page[497] = type;
    put16(page + 498, 0);
    put32(page + 500, crc32(page, 496));
    // Map pages keep signature 0 and store their own offset where other pages keep a bid.
    put64(page + 504, ib);
    m_file->write(ib, page, kPageSize);
}

void NodeDatabase::writeDList()
{
    uint8_t page[kPageSize] = {};
    // The density list page is written empty and uses up one page bid.
    const uint64_t bid = m_nextPageBid++;
    page[496] = PageDList;
    page[497] = PageDList;
    put16(page + 498, computeSig(kDListOffset, bid));
    put32(page + 500, crc32(page, 496));
    put64(page + 504, bid);
    m_file->write(kDListOffset, page, kPageSize);
}

void NodeDatabase::addRegion()
{
    // The new region starts at the current end of file, counted in whole regions from the first
    // AMap.
    const uint64_t n = m_fileEof <= kFirstAMapOffset ? 0 : (m_fileEof - kFirstAMapOffset) / kAMapCoverage;
    const uint64_t start = regionStart(n);
    const uint64_t maps = mapPagesInRegion(n);
    Bytes amapBits(496, 0);
    // Marks the map pages' own bits used, 8 bits per 512-byte page: region 0 has two pages, so
    // bits 0 to 15 are set.
    for (uint64_t i = 0; i < maps * 8; ++i)
        amapBits[i / 8] |= uint8_t(0x80 >> (i % 8));
    m_file->resize(start + kAMapCoverage);
    writeMapPage(start, PageAMap, amapBits.data());
    m_txnMapPages[start] = amapBits;
    uint64_t ib = start + kPageSize;
    Bytes body(496, 0);
    if (n % 8 == 0) {
        // The PMap is written with every bit set.
        Bytes full(496, 0xFF);
        writeMapPage(ib, PagePMap, full.data());
        ib += kPageSize;
    }
    if (n >= 128 && (n - 128) % 496 == 0) {
        writeMapPage(ib, PageFMap, body.data());
        ib += kPageSize;
    }
    if (n >= 8192 && (n - 8192) % 3968 == 0) {
        writeMapPage(ib, PageFPMap, body.data());
        ib += kPageSize;
    }
    // Everything after the map pages is free, both in the free lists and in the amapFree total.
    addFree(ib, start + kAMapCoverage - ib);
    m_amapLast = start;
    m_fileEof = start + kAMapCoverage;
    m_amapFree += start + kAMapCoverage - ib;
}

void NodeDatabase::addFree(uint64_t ib, uint64_t size)
{
    // Join with free neighbours so runs stay long.
    auto next = m_free.lower_bound(ib);
    // Merges with an extent ending exactly here and one starting right after: free {1000: 64} plus
    // (1064, 64) becomes {1000: 128}.
    if (next != m_free.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == ib) {
            const uint64_t prevIb = prev->first, prevSize = prev->second;
            removeFree(prevIb, prevSize);
            ib = prevIb;
            size += prevSize;
        }
    }
    next = m_free.find(ib + size);
    if (next != m_free.end()) {
        const uint64_t nextSize = next->second;
        removeFree(ib + size, nextSize);
        size += nextSize;
    }
    // Space that starts where the active cursor run ends lengthens that run instead of being
    // listed.
    if (m_cursor < m_cursorEnd && m_cursorEnd == ib) {
        m_cursorEnd += size; // extends the run being filled
        return;
    }
    m_free[ib] = size;
    m_freeBySize.emplace(size, ib);
}

void NodeDatabase::removeFree(uint64_t ib, uint64_t size)
{
    // Both indexes must be updated together; the size index is keyed by (size, offset).
    m_free.erase(ib);
    m_freeBySize.erase({size, ib});
}

uint64_t NodeDatabase::allocate(uint64_t size, uint64_t alignment)
{
    // Space is handed out sequentially from one run, so consecutive blocks and
    // pages land next to each other and reach the disk in few writes; when the
    // run is used up the smallest free extent of a useful length (or, failing
    // that, the smallest that fits) becomes the next run, so space given up by
    // earlier commits is filled before the file grows.
    for (;;) {
        const uint64_t start = align(m_cursor, alignment);
        if (m_cursor < m_cursorEnd && start + size <= m_cursorEnd) {
            // Bytes skipped to reach the alignment go back to the free lists.
            if (start > m_cursor) {
                const uint64_t gapIb = m_cursor, gapSize = start - m_cursor;
                m_cursor = start;
                addFree(gapIb, gapSize);
            }
            m_cursor = start + size;
            setBits(start, size, true);
            // Recording the allocation lets freeLater reuse it at once and rollback return it.
            m_txnAllocated[start] = size;
            m_amapFree -= std::min(m_amapFree, size);
            return start;
        }
        // A run too short for the request gives its remainder back before a new run is chosen.
        if (m_cursor < m_cursorEnd) {
            const uint64_t restIb = m_cursor, restSize = m_cursorEnd - m_cursor;
            m_cursor = m_cursorEnd = 0;
            addFree(restIb, restSize);
        }
        // Extents start on 64-byte boundaries, so one of this size always has
        // room for the request after aligning its start.
        constexpr uint64_t kUsefulRun = 32 * 1024;
        // Worst case for alignment: a 512-byte page aligned to 512 needs a 960-byte extent.
        const uint64_t needed = size + alignment - 64;
        // Prefers the smallest extent of at least 32 KiB; if none, the smallest that fits; if
        // still none, a new region is added and the search repeats.
        auto fit = m_freeBySize.lower_bound({std::max(needed, kUsefulRun), 0});
        if (fit == m_freeBySize.end())
            fit = m_freeBySize.lower_bound({needed, 0});
        if (fit == m_freeBySize.end()) {
            addRegion();
            continue;
        }
        const uint64_t ib = fit->second, extent = fit->first;
        removeFree(ib, extent);
        m_cursor = ib;
        m_cursorEnd = ib + extent;
    }
}

void NodeDatabase::freeLater(uint64_t ib, uint64_t size)
{
    auto it = m_txnAllocated.find(ib);
    if (it != m_txnAllocated.end()) {
        // Never referenced by a committed header: reusable at once.
        m_txnAllocated.erase(it);
        setBits(ib, size, false);
        addFree(ib, size);
        m_amapFree += size;
        return;
    }
    // Space the committed header may still reach stays allocated until commit has written the new
    // header.
    m_pendingFree.emplace_back(ib, size);
}

void NodeDatabase::extendTo(uint64_t size)
{
    // Adds whole regions until end of file reaches size.
    while (m_fileEof < size)
        addRegion();
    if (m_cursor < m_amapLast)
        m_cursor = m_cursorEnd = 0;
    // Drops the cursor run and every free extent starting before the last region, taking them off
    // amapFree, so later allocations start in the last region.
    while (!m_free.empty() && m_free.begin()->first < m_amapLast) {
        const uint64_t ib = m_free.begin()->first, extent = m_free.begin()->second;
        removeFree(ib, extent);
        m_amapFree -= std::min(m_amapFree, extent);
    }
    m_changed = true;
}

// ------------------------------------------------------------------- commit

void NodeDatabase::commit()
{
    if (!m_writable)
        throw Error("\"" + path() + "\" is open read-only");
    // Nothing changed since the last commit: no write and no new header.
    if (!m_changed)
        return;
    // The trees are written before the map pages because allocating their pages sets bits in the
    // maps.
    writeDirty(*m_nbt, m_nbt->root.get());
    writeDirty(*m_bbt, m_bbt->root.get());
    for (auto& [region, page] : m_amaps) {
        if (!page.dirty)
            continue;
        writeMapPage(regionStart(region), PageAMap, page.bits.data());
        page.dirty = false;
    }
    // Everything the new header points to is on disk before the header is written, so an
    // interruption leaves the old header and its pages intact.
    if (m_durable)
        m_file->sync();
    // Increases once per commit that writes a header.
    ++m_unique;
    writeHeader();
    if (m_durable)
        m_file->sync();
    else
        m_file->flush();

    // The new header no longer references what this transaction gave up.
    for (auto& [ib, size] : m_pendingFree) {
        setBits(ib, size, false);
        addFree(ib, size);
        m_amapFree += size;
    }
    m_pendingFree.clear();
    m_txnAllocated.clear();
    m_txnMapPages.clear();
    m_changed = false;
    m_committed = {m_nextBid, m_nextPageBid, m_fileEof, m_amapLast, m_amapFree, m_rgnid};
    // Beyond 64 cached map pages, clean ones are dropped and reread when needed.
    if (m_amaps.size() > 64) {
        for (auto it = m_amaps.begin(); it != m_amaps.end();)
            it = it->second.dirty ? std::next(it) : m_amaps.erase(it);
    }
    // Safe to trim here because every dirty page has just been written.
    trimCache();
}

void NodeDatabase::rollback()
{
    if (!m_changed)
        return;
    // Space taken in the transaction becomes free again; what it gave up stays in use.
    for (auto& [ib, size] : m_txnAllocated) {
        setBits(ib, size, false);
        addFree(ib, size);
    }
    m_txnAllocated.clear();
    m_pendingFree.clear();
    m_nextBid = m_committed.nextBid;
    m_nextPageBid = m_committed.nextPageBid;
    m_rgnid = m_committed.rgnid;
    m_amapFree = m_committed.amapFree;
    const uint8_t* h = m_headerRaw.data();
    // The trees come back from the saved header only when it holds a node-tree root; otherwise the
    // in-memory roots are kept.
    if (get64(h + 224) != 0) {
        m_nbt->root = loadNode(get64(h + 224), get64(h + 216), PageNbt);
        m_bbt->root = loadNode(get64(h + 240), get64(h + 232), PageBbt);
    }
    m_loadedNodes = 2;
    m_changed = false;
}

} // namespace pst
