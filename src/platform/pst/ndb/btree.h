#pragma once

#include "platform/pst/ndb/format.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pst {

class AllocationMap;
class FileIo;

// The node B-tree (NBT) or block B-tree (BBT): 512-byte pages of sorted
// entries. Pages are read on demand and cached; a changed page is written to a
// new place at the next write() (copy on write) and its old place given up.
//
// Every page read is checked (type, checksum, id, entry size, sorted keys) and
// must sit exactly one level below its parent, so a crafted page that points
// to itself or to an ancestor is reported as damage instead of looping.
class BTree {
public:
    using Entry = std::array<uint8_t, 32>;

    BTree(FileIo& file, AllocationMap& space, uint8_t pageType);
    ~BTree();

    uint8_t pageType() const { return m_type; }
    void load(const BlockRef& root);
    void makeEmpty();
    BlockRef root() const;

    // The leaf entry of the key, or null.
    const uint8_t* find(uint64_t key);
    // Adds an entry; false (and nothing changes) when the key is present.
    bool insert(uint64_t key, const uint8_t* entry);
    // Replaces the entry of a present key; false when it is absent.
    bool replace(uint64_t key, const uint8_t* entry);
    bool erase(uint64_t key);

    // Writes the changed pages (children before parents); returns false when
    // nothing had changed.
    bool write(uint64_t& nextPageBid);
    // Forgets cached pages past the limit (only when nothing is unwritten).
    void trimCache();
    // Pages with this id or higher were written after the last flush: a
    // header on the disk cannot reference them.
    void setFirstUnflushedPage(uint64_t pageBid) { m_firstUnflushedPage = pageBid; }

    // Visits every page and leaf entry of the tree stored at root, checking
    // its structure; holds one page per level in memory.
    static void walk(FileIo& file, uint8_t pageType, const BlockRef& root, const std::function<void(uint64_t ib)>& page,
                     const std::function<void(const uint8_t* entry)>& entry);

private:
    struct Page;
    std::unique_ptr<Page> loadPage(const BlockRef& ref, int expectedLevel);
    Page* child(Page* page, size_t i);
    std::unique_ptr<Page> insertRec(Page* page, uint64_t key, const Entry& entry, bool& existed);
    bool eraseRec(Page* page, uint64_t key, bool& emptied);
    void markDirty(Page* page);
    void writePage(Page* page, uint64_t& nextPageBid);
    size_t leafMax() const;

    FileIo& m_file;
    AllocationMap& m_space;
    uint8_t m_type;
    size_t m_leafSize;
    std::unique_ptr<Page> m_root;
    size_t m_loadedPages = 0;
    bool m_changed = false;
    uint64_t m_firstUnflushedPage = 0;
};

} // namespace pst
