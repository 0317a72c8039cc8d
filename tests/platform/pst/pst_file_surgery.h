#pragma once

// Reads and alters the structures of a PST file below the store level, for
// tests that damage files or craft structures on purpose. Every change keeps
// the checksums consistent, so only the library's structural checks can catch it.
#include "platform/pst/ndb/allocation_map.h"
#include "platform/pst/ndb/header.h"
#include "platform/pst/ndb/node_database.h"

#include <functional>
#include <map>
#include <string>

namespace psttest {

// Every node of the file with its content: its data and, recursively, its
// subnodes' data, and its parent.
std::map<uint64_t, pst::Bytes> nodeContents(const std::string& path);

void patchHeader(const std::string& path, const std::function<void(pst::Header&)>& change);
// Changes the stored bytes of a block (as on disk: external blocks of a file
// without encoding) and writes its checksum anew.
void patchBlock(const std::string& path, uint64_t bid, const std::function<void(pst::Bytes&)>& change);
// Changes the first 496 bytes of a page and writes its checksum anew.
void patchPage(const std::string& path, uint64_t ib, const std::function<void(uint8_t*)>& change);

// What the B-trees of the header reference in the file: their pages and blocks.
pst::UsedSpace referencedSpace(pst::FileIo& file, const pst::Header& header);

// How the allocation maps of a closed file agree with what its B-trees
// reference, in bytes: marked used but referenced by nothing, and referenced
// but marked free.
struct MapAccount {
    uint64_t unreferencedUsed = 0;
    uint64_t referencedFree = 0;
};
MapAccount mapAccount(const std::string& path);

// The first block (in id order) whose stored bytes satisfy the test.
uint64_t findBlock(const std::string& path, const std::function<bool(uint64_t bid, const pst::Bytes&)>& test);
// Offset of heap item index (1-based) inside a heap block.
size_t heapItemOffset(const pst::Bytes& block, size_t index);

} // namespace psttest
