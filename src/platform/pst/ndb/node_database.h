#pragma once

#include "platform/pst/bytes.h"
#include "platform/pst/ndb/allocation_map.h"
#include "platform/pst/ndb/block_encoding.h"
#include "platform/pst/ndb/btree.h"
#include "platform/pst/ndb/durability.h"
#include "platform/pst/ndb/file_io.h"
#include "platform/pst/ndb/format.h"
#include "platform/pst/ndb/header.h"
#include "platform/pst/ndb/leftover_ids.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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

// The data of a node (or subnode): its data tree and its subnode tree.
struct NodeData {
    uint64_t bidData = 0;
    uint64_t bidSub = 0;
};

// The node database of a Unicode PST: header, allocation maps, the node and
// block B-trees, data blocks and subnode trees.
//
// Changes form one transaction that commit() makes lasting: new blocks and
// B-tree pages go to space no header that may be adopted references, then the
// header that points at them is written (to a commit slot, and to the file
// header once everything it references is on the disk; see commit_slots.h).
// Space given up in a transaction is reused only after the header that stops
// referencing it has been written (and, for space a flushed header
// references, flushed).
//
// Opening a file for writing locks it exclusively and checks its allocation
// maps against the B-trees; maps that cannot be trusted are rebuilt from the
// B-trees before anything is written. While a writer has the file, its file
// header marks the maps invalid, so that after a crash they are rebuilt (by
// this library or by Outlook); close() writes them and marks them valid.
class NodeDatabase {
public:
    static std::unique_ptr<NodeDatabase> create(const std::string& path, CryptMethod crypt, Durability durability);
    static std::unique_ptr<NodeDatabase> open(const std::string& path, bool writable, Durability durability);
    // The same on a file already opened (an empty one made for create).
    static std::unique_ptr<NodeDatabase> create(std::unique_ptr<FileIo> file, CryptMethod crypt, Durability durability);
    static std::unique_ptr<NodeDatabase> open(std::unique_ptr<FileIo> file, bool writable, Durability durability);
    ~NodeDatabase();

    CryptMethod cryptMethod() const { return m_header.crypt; }
    bool writable() const { return m_writable; }
    uint64_t fileSize() const;
    const std::string& path() const { return m_file->path(); }
    Durability durability() const { return m_durability; }
    void setDurability(Durability durability);
    // Whether opening found the allocation maps untrustworthy and rebuilt them.
    bool mapsRebuilt() const { return m_mapsRebuilt; }
    // Whether opening passed over commits of a writer that did not close the
    // file, because their writes did not all reach the disk (a power failure
    // or system crash left a commit slot that fails its check, or a torn
    // one): the file is as an earlier commit left it.
    bool passedOverCommits() const { return m_passedOverCommits; }
    // How many blocks and B-tree pages the writable open of a file whose last
    // writer did not close it found in unreferenced space with ids far past
    // any a writer could have handed out (the bytes of an item that look like
    // them), and left alone.
    uint64_t farLeftovers() const { return m_leftovers.farBlocks + m_leftovers.farPages; }

    // Nodes. A node is added once and updated after: neither call can put a
    // node in the place of another.
    std::optional<NodeEntry> node(uint64_t nid);
    void addNode(const NodeEntry& entry);
    void updateNode(const NodeEntry& entry);
    uint32_t newNid(uint32_t type);
    // Every node of the last committed state, in id order.
    void forEachNode(const std::function<void(const NodeEntry&)>& visit);

    // Blocks.
    std::optional<BlockEntry> block(uint64_t bid);
    Bytes readBlock(uint64_t bid);
    uint64_t writeBlock(const Bytes& payload, bool internal) { return writeBlock(payload.data(), payload.size(), internal); }
    uint64_t writeBlock(const uint8_t* data, size_t size, bool internal);
    // Drops one reference; a tree block that loses its last reference drops its children too.
    void release(uint64_t bid) { releaseBlock(bid, true, 0); }
    // Drops one reference to this block only (its children stay with their other owner).
    void releaseShallow(uint64_t bid) { releaseBlock(bid, false, 0); }

    // Data trees (data_tree.cpp): the external blocks of a node's data.
    std::vector<Bytes> readDataBlocks(uint64_t bid);
    Bytes readData(uint64_t bid);
    // Splits data into blocks under an XBLOCK/XXBLOCK tree; returns the top block id.
    // While a write stop is set (setWriteStop), it is asked before each block.
    uint64_t writeData(const uint8_t* data, size_t size);
    uint64_t writeData(const Bytes& data) { return writeData(data.data(), data.size()); }

    // A test that the data of large values (writeData) asks before each block
    // while it is set; when it says yes, the write throws Stopped and the
    // transaction it belongs to is undone. A save sets it for its writes (a
    // value of megabytes takes thousands of blocks); an empty test removes it.
    void setWriteStop(std::function<bool()> stop) { m_writeStop = std::move(stop); }

    // Subnode trees (subnode_tree.cpp).
    std::map<uint64_t, NodeEntry> readSubnodes(uint64_t bidSub);
    // Entries sorted by nid; returns 0 for none.
    uint64_t writeSubnodes(const std::vector<NodeEntry>& entries);
    void releaseSubnodes(uint64_t bidSub) { release(bidSub); }
    // Releases the SLBLOCK/SIBLOCK blocks of a subnode tree only, not the
    // data they list (a new tree lists the same data).
    void releaseSubnodeIndex(uint64_t bidSub);

    // Adds empty allocation regions up to size and allocates only beyond
    // them from then on (places data past 4 GB without writing 4 GB).
    void extendTo(uint64_t size);

    void commit();
    void rollback();
    // Every commit reaches the disk now, and the file header references the
    // last one (other programs read the file from it). Nothing to do when no
    // commit was made since the last flush.
    void flush();
    // Flushes what the durability policy still owes the disk, writes the
    // allocation maps as they are and marks them valid. Nothing can be
    // written after it.
    void close();

private:
    NodeDatabase() = default;
    bool readHeader();
    // writerDidNotClose: the header came from a commit slot, or marks the
    // maps as a writer's (the last writer did not close the file).
    void openMapsForWriting(bool writerDidNotClose);
    void startWriting(bool writerDidNotClose);
    void writeFileHeader();
    // Everything the last commit references is on the disk: its header becomes
    // the file header, flushed too (a flush at `now`).
    void makeHeaderLasting(std::chrono::steady_clock::time_point now);
    void flushed();
    void releaseBlock(uint64_t bid, bool deep, int depth);
    void storeBlockEntry(const BlockEntry& e, bool isNew);

    std::unique_ptr<FileIo> m_file;
    std::unique_ptr<AllocationMap> m_space;
    std::unique_ptr<BTree> m_nbt;
    std::unique_ptr<BTree> m_bbt;
    Header m_header;
    Header m_committed;
    bool m_writable = false;
    bool m_changed = false;
    bool m_mapsRebuilt = false;
    bool m_passedOverCommits = false;
    LeftoverIds m_leftovers; // what opening found a writer that did not close the file left
    bool m_writing = false; // writable, opened and not closed yet
    Durability m_durability = Durability::Group;
    std::chrono::steady_clock::time_point m_lastFlush; // none yet: the next commit flushes
    bool m_unflushed = false;  // a commit was written since the last flush
    int m_nextSlot = 0;        // the commit slot the next commit writes
    uint32_t m_fileHeaderUnique = 0; // the counter of the file header last written or read
    uint64_t m_durableBid = 0; // the block id counter at the last flush
    Bytes m_blockBuffer; // the encoded copy of the block being written
    std::function<bool()> m_writeStop;
};

} // namespace pst
