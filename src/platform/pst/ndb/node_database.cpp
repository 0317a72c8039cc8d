#include "platform/pst/ndb/node_database.h"

#include "platform/pst/ndb/commit_slots.h"
#include "platform/pst/ndb/crc.h"
#include "platform/pst/ndb/node_ids.h"
#include "platform/pst/pst_error.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace pst {

namespace {

constexpr int kMaxTreeDepth = 64; // nested data and subnode trees of one node

void writeDList(FileIo& file, uint64_t bid)
{
    uint8_t page[kPageSize] = {};
    page[496] = PageDList;
    page[497] = PageDList;
    put16(page + 498, blockSignature(kDListOffset, bid));
    put32(page + 500, crc32(page, 496));
    put64(page + 504, bid);
    file.write(kDListOffset, page, kPageSize);
}

// Every allocation region starts with its map pages, written when the region
// is added, so the data of a file reaches at least the last region's map. A
// power failure may lose the regions a writer added since its last flush
// (their maps, and blocks no adopted header references); a header whose end of
// file lies further past the data is not one a writer wrote, and rebuilding
// maps for all of it would write a map page for every region of the hole.
constexpr uint64_t kLostGrowthMargin = uint64_t(64) << 20;

bool holdsDataNear(const FileIo& file, uint64_t fileEof)
{
    const uint64_t from = fileEof - std::min(fileEof, kLostGrowthMargin);
    return file.nextData(from) < file.size();
}

} // namespace

// ---------------------------------------------------------------- open/create

std::unique_ptr<NodeDatabase> NodeDatabase::create(const std::string& path, CryptMethod crypt, Durability durability)
{
    return create(std::make_unique<FileIo>(path, FileIo::Mode::CreateNew), crypt, durability);
}

std::unique_ptr<NodeDatabase> NodeDatabase::open(const std::string& path, bool writable, Durability durability)
{
    return open(std::make_unique<FileIo>(path, writable ? FileIo::Mode::ReadWrite : FileIo::Mode::Read), writable,
                durability);
}

std::unique_ptr<NodeDatabase> NodeDatabase::create(std::unique_ptr<FileIo> file, CryptMethod crypt, Durability durability)
{
    std::unique_ptr<NodeDatabase> db(new NodeDatabase);
    db->m_file = std::move(file);
    db->m_writable = true;
    db->m_durability = durability;
    db->m_header = Header::fresh(crypt);
    db->m_header.amapValid = 0; // until close() writes the maps
    db->m_space = std::make_unique<AllocationMap>(*db->m_file);
    db->m_space->startNew();
    writeDList(*db->m_file, db->m_header.nextPageBid++);
    db->m_nbt = std::make_unique<BTree>(*db->m_file, *db->m_space, PageNbt);
    db->m_bbt = std::make_unique<BTree>(*db->m_file, *db->m_space, PageBbt);
    db->m_nbt->makeEmpty();
    db->m_bbt->makeEmpty();
    db->m_changed = true;
    db->m_committed = db->m_header;
    db->flushed(); // the first commit writes the file header, flushed under every policy but off
    db->m_writing = true;
    return db;
}

std::unique_ptr<NodeDatabase> NodeDatabase::open(std::unique_ptr<FileIo> file, bool writable, Durability durability)
{
    std::unique_ptr<NodeDatabase> db(new NodeDatabase);
    db->m_file = std::move(file);
    db->m_writable = writable;
    db->m_durability = durability;
    // A slot adopted, or a header that marks the maps as a writer's: the
    // last writer did not close the file.
    const bool writerDidNotClose = db->readHeader() || db->m_header.amapValid == 0;
    db->m_space = std::make_unique<AllocationMap>(*db->m_file);
    if (writable)
        db->openMapsForWriting(writerDidNotClose);
    db->m_nbt = std::make_unique<BTree>(*db->m_file, *db->m_space, PageNbt);
    db->m_bbt = std::make_unique<BTree>(*db->m_file, *db->m_space, PageBbt);
    db->m_nbt->load(db->m_header.nbt);
    db->m_bbt->load(db->m_header.bbt);
    db->m_committed = db->m_header;
    if (writable)
        db->startWriting(writerDidNotClose);
    return db;
}

bool NodeDatabase::readHeader()
{
    std::optional<Header> fileHeader;
    std::string problem;
    try {
        fileHeader = Header::read(*m_file);
    } catch (const Error& e) {
        problem = e.what(); // a slot may still hold a whole header (one torn by a power failure)
    }
    // A commit slot written after the file header is the state of a writer
    // that did not close the file: adopted when everything it references is
    // there. With the file header torn, the newest whole slot.
    const commit_slots::Contents slots = commit_slots::read(*m_file);
    m_nextSlot = slots.records.empty() ? 0 : 1 - slots.records.front().slot;
    m_fileHeaderUnique = fileHeader ? fileHeader->unique : 0;
    for (const CommitRecord& r : slots.records) {
        if (fileHeader && !commit_slots::follows(r, *fileHeader))
            continue;
        if (commit_slots::intact(*m_file, r)) {
            m_header = r.header;
            m_nextSlot = 1 - r.slot;
            // A torn slot of a writer that did not close the file may have
            // held a later commit.
            m_passedOverCommits = m_passedOverCommits || slots.torn;
            return true;
        }
        m_passedOverCommits = true; // a later commit whose writes did not all reach the disk
    }
    if (!fileHeader)
        throw Error(problem);
    m_header = *fileHeader;
    // A slot torn after a flush of a writer that did not close the file held
    // a later commit (one torn after a close, the next writer's opening).
    m_passedOverCommits = m_passedOverCommits || (slots.torn && m_header.amapValid == 0);
    return false;
}

void NodeDatabase::openMapsForWriting(bool writerDidNotClose)
{
    Header& h = m_header;
    const std::string refused = "\"" + path() + "\" cannot be opened for writing: ";
    if (h.fileEof < regionStart(1) || (h.fileEof - kFirstAMapOffset) % kAMapCoverage != 0
        || h.amapLast != h.fileEof - kAMapCoverage || m_file->size() < h.fileEof || !holdsDataNear(*m_file, h.fileEof))
        throw Error(refused + "its header does not match the size of the file (the file is truncated or damaged)");

    // Everything the two B-trees reference: their pages and the blocks.
    UsedSpace used(h.fileEof);
    auto markPage = [&](uint64_t ib) {
        if (!used.mark(ib, kPageSize))
            throw Error(refused + "a B-tree page lies outside the file");
    };
    BTree::walk(*m_file, PageNbt, h.nbt, markPage, [](const uint8_t*) {});
    BTree::walk(*m_file, PageBbt, h.bbt, markPage, [&](const uint8_t* e) {
        const uint64_t ib = get64(e + 8);
        const uint16_t cb = get16(e + 16);
        if (cb > kMaxBlockData || !used.mark(ib, blockDiskSize(cb)))
            throw Error(refused + "block " + std::to_string(get64(e)) + " lies outside the file");
    });

    // A writer that did not close the file may have left blocks and pages of
    // commits that never reached the disk whole, with ids past the counters
    // of the header adopted: new ids start past them (startWriting).
    if (writerDidNotClose)
        m_leftovers = findLeftoverIds(*m_file, used, h.nextBid, h.nextPageBid);

    // Maps of a writer that did not close the file, maps the header calls
    // invalid, or maps that disagree with the B-trees are rebuilt from the
    // B-trees before anything is allocated from them. The file header marks
    // them invalid until close(), so a crash during the rebuild rebuilds them again.
    if (writerDidNotClose || !AllocationMap::check(*m_file, used).empty()) {
        AllocationMap::rebuild(*m_file, used);
        m_mapsRebuilt = true;
    }
    m_space->openExisting(h.fileEof);
}

void NodeDatabase::startWriting(bool writerDidNotClose)
{
    // From now on the file header says that the maps are in a writer's hands.
    m_header.amapValid = 0;
    m_header.amapFree = m_space->freeBytes();
    ++m_header.unique;
    // New ids start past those a writer that did not close the file may have
    // left on the disk, and the header written here says so before this
    // writer writes a block or page: should it die before its first commit
    // reaches the disk, its own blocks and pages lie past the counters the
    // next open adopts, within the reach of that open's scan, and their ids
    // are not handed out again.
    m_header.nextBid = std::max(m_header.nextBid, m_leftovers.nextBid);
    m_header.nextPageBid = std::max(m_header.nextPageBid, m_leftovers.nextPageBid);
    if (m_durability == Durability::Off) {
        writeFileHeader();
        m_file->flush();
    } else {
        // What a writer that did not close the file wrote since its last
        // flush may still be in the system's cache alone, and the slot below
        // says that every block under its counters is on the disk (a slot
        // adopted is checked from that mark on): those writes reach the disk
        // first, or the slot could reach it without them and be adopted over
        // blocks that are not there.
        if (writerDidNotClose)
            m_file->sync();
        // The slot first: a file header torn by a power failure leaves the
        // same header whole in the slot.
        commit_slots::write(*m_file, m_nextSlot, m_header, m_header.nextBid, m_fileHeaderUnique);
        m_nextSlot ^= 1;
        m_file->sync();
        writeFileHeader();
        m_file->sync();
    }
    m_committed = m_header;
    flushed();
    m_lastFlush = std::chrono::steady_clock::now();
    m_writing = true;
}

void NodeDatabase::writeFileHeader()
{
    m_header.write(*m_file);
    m_fileHeaderUnique = m_header.unique;
}

void NodeDatabase::flushed()
{
    m_durableBid = m_header.nextBid;
    m_nbt->setFirstUnflushedPage(m_header.nextPageBid);
    m_bbt->setFirstUnflushedPage(m_header.nextPageBid);
    m_space->flushed();
}

NodeDatabase::~NodeDatabase()
{
    // close() reports a failure; here none can be reported, and the next open
    // recovers from the commit slots what could not be written.
    if (m_writing) {
        try {
            close();
        } catch (const std::exception&) {
        }
    }
}

uint64_t NodeDatabase::fileSize() const { return m_file->size(); }

// ------------------------------------------------------------------- nodes

std::optional<NodeEntry> NodeDatabase::node(uint64_t nid)
{
    const uint8_t* r = m_nbt->find(nid);
    if (!r)
        return std::nullopt;
    return NodeEntry{get64(r), get64(r + 8), get64(r + 16), get32(r + 24)};
}

namespace {

void encodeNode(const NodeEntry& e, uint8_t (&raw)[32])
{
    std::memset(raw, 0, sizeof raw);
    put64(raw, e.nid);
    put64(raw + 8, e.bidData);
    put64(raw + 16, e.bidSub);
    put32(raw + 24, e.nidParent);
}

} // namespace

void NodeDatabase::addNode(const NodeEntry& e)
{
    uint8_t raw[32];
    encodeNode(e, raw);
    if (!m_nbt->insert(e.nid, raw))
        throw Error("internal error: node " + std::to_string(e.nid) + " of \"" + path() + "\" exists already");
    m_changed = true;
}

void NodeDatabase::updateNode(const NodeEntry& e)
{
    uint8_t raw[32];
    encodeNode(e, raw);
    if (!m_nbt->replace(e.nid, raw))
        throw Error("internal error: node " + std::to_string(e.nid) + " of \"" + path() + "\" does not exist");
    m_changed = true;
}

uint32_t NodeDatabase::newNid(uint32_t type)
{
    m_changed = true;
    return allocateNid(m_header.rgnid, type, [&](uint32_t nid) { return m_nbt->find(nid) != nullptr; }, path());
}

void NodeDatabase::forEachNode(const std::function<void(const NodeEntry&)>& visit)
{
    BTree::walk(*m_file, PageNbt, m_committed.nbt, [](uint64_t) {}, [&](const uint8_t* r) {
        visit(NodeEntry{get64(r), get64(r + 8), get64(r + 16), get32(r + 24)});
    });
}

// ------------------------------------------------------------------- blocks

std::optional<BlockEntry> NodeDatabase::block(uint64_t bid)
{
    const uint8_t* r = m_bbt->find(bid & ~uint64_t(1));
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
    if (e->cb > kMaxBlockData || e->ib < kFirstAMapOffset || e->ib % 64 != 0)
        throw Error("\"" + path() + "\" has a damaged block entry for block " + std::to_string(bid));
    Bytes b = m_file->read(e->ib, blockDiskSize(e->cb));
    const uint8_t* t = b.data() + b.size() - kBlockTrailerSize;
    if (get16(t) != e->cb || (get64(t + 8) & ~uint64_t(1)) != bid || crc32(b.data(), e->cb) != get32(t + 4))
        throw Error("\"" + path() + "\" has a damaged block at offset " + std::to_string(e->ib));
    b.resize(e->cb);
    if (!(bid & 2))
        decodeBlock(m_header.crypt, b.data(), b.size(), uint32_t(bid));
    return b;
}

void NodeDatabase::storeBlockEntry(const BlockEntry& e, bool isNew)
{
    uint8_t raw[24] = {};
    put64(raw, e.bid);
    put64(raw + 8, e.ib);
    put16(raw + 16, e.cb);
    put16(raw + 18, e.cRef);
    if (!(isNew ? m_bbt->insert(e.bid, raw) : m_bbt->replace(e.bid, raw)))
        throw Error("internal error: block entry " + std::to_string(e.bid) + " of \"" + path() + "\" is inconsistent");
    m_changed = true;
}

uint64_t NodeDatabase::writeBlock(const uint8_t* data, size_t cb, bool internal)
{
    if (cb > kMaxBlockData)
        throw Error("internal error: block too large");
    // The counter says which id comes next; one the block B-tree holds already is skipped.
    uint64_t bid;
    do {
        // Ids step by 4 and never wrap: 0 means "no block".
        if (m_header.nextBid < 4 || m_header.nextBid > std::numeric_limits<uint64_t>::max() - 4)
            throw Error("\"" + path() + "\" has no block ids left for new data");
        bid = m_header.nextBid | (internal ? 2 : 0);
        m_header.nextBid += 4;
    } while (m_bbt->find(bid));
    const uint64_t size = blockDiskSize(cb);
    const uint64_t ib = m_space->allocate(size, 64);
    // The data goes out from where it is unless the encoding has to change it.
    const uint8_t* payload = data;
    if (!internal && m_header.crypt != CryptMethod::None) {
        m_blockBuffer.assign(data, data + cb);
        encodeBlock(m_header.crypt, m_blockBuffer.data(), cb, uint32_t(bid));
        payload = m_blockBuffer.data();
    }
    uint8_t tail[64 + kBlockTrailerSize] = {}; // padding to 64 bytes, then the trailer
    const size_t tailSize = size - cb;
    uint8_t* t = tail + tailSize - kBlockTrailerSize;
    put16(t, uint16_t(cb));
    put16(t + 2, blockSignature(ib, bid));
    put32(t + 4, crc32(payload, cb));
    put64(t + 8, bid);
    m_file->write(ib, payload, cb);
    m_file->write(ib + cb, tail, tailSize);
    storeBlockEntry(BlockEntry{bid, ib, uint16_t(cb), 2}, true);
    return bid;
}

void NodeDatabase::releaseBlock(uint64_t bid, bool deep, int depth)
{
    if (bid == 0)
        return;
    if (depth > kMaxTreeDepth)
        throw Error("\"" + path() + "\" has a damaged data or subnode tree (nested too deeply)");
    std::optional<BlockEntry> e = block(bid);
    if (!e)
        return; // already gone: nothing references it any more
    if (e->cRef > 2) {
        --e->cRef;
        storeBlockEntry(*e, false);
        return;
    }
    Bytes b;
    if (deep && (e->bid & 2))
        b = readBlock(e->bid);
    // Gone before its children are visited, so a tree that lists itself ends here.
    m_bbt->erase(e->bid);
    m_changed = true;
    m_space->release(e->ib, blockDiskSize(e->cb), (e->bid & ~uint64_t(1)) >= m_durableBid);
    if (b.size() < 8)
        return;
    const size_t cEnt = get16(&b[2]);
    if (b[0] == 1) {
        for (size_t i = 0; i < cEnt && 8 + (i + 1) * 8 <= b.size(); ++i)
            releaseBlock(get64(&b[8 + i * 8]), true, depth + 1);
    } else if (b[0] == 2 && b[1] == 0) {
        for (size_t i = 0; i < cEnt && 8 + (i + 1) * 24 <= b.size(); ++i) {
            releaseBlock(get64(&b[8 + i * 24 + 8]), true, depth + 1);
            releaseBlock(get64(&b[8 + i * 24 + 16]), true, depth + 1);
        }
    } else if (b[0] == 2) {
        for (size_t i = 0; i < cEnt && 8 + (i + 1) * 16 <= b.size(); ++i)
            releaseBlock(get64(&b[8 + i * 16 + 8]), true, depth + 1);
    }
}

// -------------------------------------------------------------------- space

void NodeDatabase::extendTo(uint64_t size)
{
    m_space->extendTo(size);
    m_changed = true;
}

// ------------------------------------------------------------------- commit

void NodeDatabase::setDurability(Durability durability)
{
    if (durability == m_durability)
        return;
    m_durability = durability;
    m_lastFlush = {}; // the next commit flushes (and so starts the new policy from a header on the disk)
}

void NodeDatabase::commit()
{
    if (!m_writable)
        throw Error("\"" + path() + "\" is open read-only");
    if (!m_writing)
        throw Error("internal error: \"" + path() + "\" is closed");
    if (!m_changed)
        return;
    m_nbt->write(m_header.nextPageBid);
    m_bbt->write(m_header.nextPageBid);
    m_space->writeChanged();

    const auto now = std::chrono::steady_clock::now();
    const bool flushNow = m_durability == Durability::EveryCommit
                          || (m_durability == Durability::Group && now - m_lastFlush >= std::chrono::seconds(1));
    ++m_header.unique;
    m_header.nbt = m_nbt->root();
    m_header.bbt = m_bbt->root();
    m_header.fileEof = m_space->fileEof();
    m_header.amapLast = m_space->lastMap();
    m_header.amapFree = m_space->freeBytes();
    if (m_durability == Durability::Off) {
        // In place and in no order: a killed process loses nothing, a power
        // failure can take the file.
        writeFileHeader();
        m_file->flush();
        m_unflushed = true;
    } else {
        // The header goes to a commit slot; the file header is written only
        // once everything it references is on the disk.
        commit_slots::write(*m_file, m_nextSlot, m_header, m_durableBid, m_fileHeaderUnique);
        m_unflushed = true;
        if (flushNow)
            m_file->sync();
        else
            m_file->flush(); // into the system's hands: a killed process loses nothing
        m_nextSlot ^= 1;
    }
    // The commit is made.
    m_space->committed(m_durability != Durability::Off);
    m_changed = false;
    m_committed = m_header;
    m_nbt->trimCache();
    m_bbt->trimCache();
    if (flushNow)
        makeHeaderLasting(now);
    else if (m_durability == Durability::Off)
        flushed(); // nothing older is kept for a power failure
}

void NodeDatabase::rollback()
{
    if (!m_changed)
        return;
    // Space taken in the transaction becomes free again; what it gave up stays in use.
    m_space->rollback();
    // The counters do not go back: a block, page or header of the failed
    // transaction may have reached a commit slot or the disk, and must never
    // pass for one written later.
    const uint64_t nextBid = m_header.nextBid, nextPageBid = m_header.nextPageBid;
    const uint32_t unique = m_header.unique;
    m_header = m_committed;
    m_header.nextBid = nextBid;
    m_header.nextPageBid = nextPageBid;
    m_header.unique = unique;
    if (m_header.nbt.ib == 0) { // a new file whose first transaction failed
        m_nbt->makeEmpty();
        m_bbt->makeEmpty();
    } else {
        m_nbt->load(m_header.nbt);
        m_bbt->load(m_header.bbt);
    }
    m_changed = false;
}

void NodeDatabase::flush()
{
    if (!m_writing)
        return;
    rollback(); // only commits are flushed
    if (!m_unflushed)
        return; // the disk and the file header hold the last commit already
    m_file->sync();
    if (m_durability == Durability::Off) {
        m_unflushed = false; // the header is in place already
        return;
    }
    makeHeaderLasting(std::chrono::steady_clock::now());
}

void NodeDatabase::makeHeaderLasting(std::chrono::steady_clock::time_point now)
{
    writeFileHeader();
    m_file->sync();
    m_unflushed = false;
    m_lastFlush = now;
    flushed();
}

void NodeDatabase::close()
{
    if (!m_writing)
        return;
    rollback(); // changes no commit made are dropped, as a crash would drop them
    const bool sync = m_durability != Durability::Off;
    // Every commit is on the disk: no older header can be adopted any more,
    // and the space only older headers reference is free.
    if (sync)
        m_file->sync();
    m_space->flushed();
    // The maps reach the disk before the header calls them valid.
    m_space->writeChanged();
    if (sync)
        m_file->sync();
    m_header.amapValid = 2;
    m_header.amapFree = m_space->freeBytes();
    ++m_header.unique;
    writeFileHeader();
    if (sync)
        m_file->sync();
    else
        m_file->flush();
    m_committed = m_header;
    m_writing = false;
}

} // namespace pst
