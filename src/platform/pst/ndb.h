#pragma once

#include "platform/pst/block_encoding.h"
#include "platform/pst/bytes.h"
#include "platform/pst/file_io.h"
#include "platform/pst/ndb_format.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pst {

struct NodeEntry {
    uint64_t nid = 0;
    uint64_t bidData = 0;
    uint64_t bidSub = 0;
    uint32_t nidParent = 0;
};

struct BlockEntry {
    uint64_t bid = 0;
    uint64_t ib = 0;
    uint16_t cb = 0;
    uint16_t cRef = 0;
};

// The node database of a Unicode PST: header, allocation maps, the node and
// block B-trees, data blocks and subnode trees.
//
// Changes form one transaction that commit() makes durable: new blocks and
// B-tree pages go to space no committed header references, then the header
// that points at them is written. Space given up in a transaction is reused
// only after the header that stops referencing it has been written.
class NodeDatabase {
public:
    static std::unique_ptr<NodeDatabase> create(const std::string& path, CryptMethod crypt);
    static std::unique_ptr<NodeDatabase> open(const std::string& path, bool writable);
    ~NodeDatabase();

    CryptMethod cryptMethod() const { return m_crypt; }
    bool writable() const { return m_writable; }
    uint64_t fileSize() const;
    const std::string& path() const { return m_file->path(); }
    // Flush to stable storage before and after each header write (default on).
    void setDurable(bool durable) { m_durable = durable; }

    // Nodes.
    std::optional<NodeEntry> node(uint64_t nid);
    void setNode(const NodeEntry& entry);
    void removeNode(uint64_t nid);
    uint32_t newNid(uint32_t type);

    // Blocks and node data.
    Bytes readBlock(uint64_t bid);
    std::vector<Bytes> readDataBlocks(uint64_t bid); // the external blocks of a data tree
    Bytes readData(uint64_t bid);
    std::map<uint64_t, NodeEntry> readSubnodes(uint64_t bidSub);
    std::optional<BlockEntry> block(uint64_t bid);

    uint64_t writeBlock(const Bytes& payload, bool internal) { return writeBlock(payload.data(), payload.size(), internal); }
    uint64_t writeBlock(const uint8_t* data, size_t size, bool internal);
    // Splits data into blocks under an XBLOCK/XXBLOCK tree; returns the top block id.
    uint64_t writeData(const uint8_t* data, size_t size);
    uint64_t writeData(const Bytes& data) { return writeData(data.data(), data.size()); }
    // Builds the tree over blocks already written; returns the top block id.
    // The XBLOCKs it creates are appended to internalBlocks when given.
    uint64_t writeDataTree(const std::vector<uint64_t>& bids, const std::vector<uint32_t>& sizes,
                           std::vector<uint64_t>* internalBlocks = nullptr);
    // Entries sorted by nid; returns 0 for none.
    uint64_t writeSubnodes(const std::vector<NodeEntry>& entries);

    void addRef(uint64_t bid);
    // Drops one reference; a tree block that loses its last reference drops its children too.
    void release(uint64_t bid);
    // Drops one reference to this block only (its children stay with their other owner).
    void releaseShallow(uint64_t bid) { releaseBlock(bid, false); }
    // Releases a subnode tree and every node data in it.
    void releaseSubnodes(uint64_t bidSub);

    // Adds empty allocation regions up to size and allocates only beyond
    // them from then on (places data past 4 GB without writing 4 GB).
    void extendTo(uint64_t size);

    void commit();
    void rollback();

private:
    struct BtNode;
    struct Tree;
    struct AMapPage {
        std::array<uint8_t, 496> bits{};
        bool dirty = false;
    };

    NodeDatabase() = default;
    void readHeader();
    void writeHeader();
    void initialiseNew();

    // B-trees.
    std::unique_ptr<BtNode> loadNode(uint64_t ib, uint64_t bid, uint8_t type);
    BtNode* child(BtNode* node, size_t i, uint8_t type);
    const uint8_t* find(Tree& tree, uint64_t key);
    void upsert(Tree& tree, uint64_t key, const uint8_t* raw);
    bool erase(Tree& tree, uint64_t key);
    std::unique_ptr<BtNode> insertRec(Tree& tree, BtNode* node, uint64_t key, const uint8_t* raw);
    bool eraseRec(Tree& tree, BtNode* node, uint64_t key, bool& emptied);
    void markDirty(BtNode* node);
    void writeDirty(Tree& tree, BtNode* node);
    void trimCache();

    // Space.
    uint64_t allocate(uint64_t size, uint64_t align);
    void addFree(uint64_t ib, uint64_t size);
    void removeFree(uint64_t ib, uint64_t size);
    void freeLater(uint64_t ib, uint64_t size);
    void addRegion();
    AMapPage& amap(uint64_t region);
    void setBits(uint64_t ib, uint64_t size, bool used);
    void writeMapPage(uint64_t ib, uint8_t type, const uint8_t* body);
    void writeDList();

    void releaseBlock(uint64_t bid, bool deep);
    void storeBlockEntry(const BlockEntry& e);

    std::unique_ptr<FileIo> m_file;
    CryptMethod m_crypt = CryptMethod::None;
    bool m_writable = false;
    bool m_durable = true;
    bool m_changed = false;

    // Header state (working copy and the committed one).
    uint64_t m_nextBid = 4;
    uint64_t m_nextPageBid = 1;
    uint32_t m_unique = 0;
    std::array<uint32_t, 32> m_rgnid{};
    uint64_t m_fileEof = 0;
    uint64_t m_amapLast = 0;
    uint64_t m_amapFree = 0;
    Bytes m_headerRaw;
    struct Committed {
        uint64_t nextBid, nextPageBid, fileEof, amapLast, amapFree;
        std::array<uint32_t, 32> rgnid;
    } m_committed{};

    std::unique_ptr<Tree> m_nbt;
    std::unique_ptr<Tree> m_bbt;
    size_t m_loadedNodes = 0;

    std::map<uint64_t, AMapPage> m_amaps;
    std::map<uint64_t, uint64_t> m_free;          // reusable space: offset -> size
    std::set<std::pair<uint64_t, uint64_t>> m_freeBySize; // the same extents: (size, offset)
    uint64_t m_cursor = 0;                         // the free run being filled
    uint64_t m_cursorEnd = 0;
    std::vector<std::pair<uint64_t, uint64_t>> m_pendingFree; // freed once the next header is written
    std::map<uint64_t, uint64_t> m_txnAllocated;  // space taken in this transaction
    std::map<uint64_t, Bytes> m_txnMapPages;       // map pages created in this transaction
};

} // namespace pst
