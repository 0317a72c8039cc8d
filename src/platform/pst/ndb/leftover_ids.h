#pragma once

#include <cstdint>

namespace pst {

class FileIo;
class UsedSpace;

// The block and page ids a writer that did not close the file may have left
// on the disk past the counters of the header that opening adopts.
//
// A transaction writes its blocks at once and its B-tree pages when it
// commits, each with its id in its trailer; a commit whose header never
// reached the disk whole (a killed process, a power failure) leaves them
// behind, with ids past every header that can be adopted. A writer writes only
// where no header that may be adopted references anything, so they lie where
// the adopted header's B-trees reference nothing, or past its end of file.
// Handing their ids out again could let a later commit slot pass its check
// over them (commit_slots.h), so a writer's counters start past them.
struct LeftoverIds {
    uint64_t nextBid = 0;     // past every block id found (a multiple of 4)
    uint64_t nextPageBid = 0; // past every B-tree page id found
};

// Reads every byte from the first allocation region to the end of the file
// that is not marked in `used` (what the B-trees reference, and the map
// pages), skipping holes, and finds the whole blocks and B-tree pages there:
// a trailer whose signature fits its offset and id and whose checksum fits
// the bytes before it.
LeftoverIds findLeftoverIds(FileIo& file, const UsedSpace& used);

} // namespace pst
