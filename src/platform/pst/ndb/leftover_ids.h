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
//
// The writers that left them started from the adopted header's counters, so
// their ids follow those closely: no further than one id for every place a
// block or page could lie in the space scanned, and a margin for the ids that
// commits use and give back in the same space. A trailer found further away
// is not a writer's (the bytes of an attachment can look like one) and is
// counted, not followed: what a mail holds never uses up the ids of a file.
struct LeftoverIds {
    uint64_t nextBid = 0;     // past every block id found within reach (a multiple of 4)
    uint64_t nextPageBid = 0; // past every B-tree page id found within reach
    uint64_t farBlocks = 0;   // whole-looking blocks whose ids lie beyond reach, left alone
    uint64_t farPages = 0;    // the same for B-tree pages
};

// The first block and page ids out of reach of a scan of the space `used`
// leaves unmarked from the counters nextBid and nextPageBid: one block for
// every 64 bytes scanned and a page for every 512, and a margin for the ids
// given back in the same space.
struct LeftoverReach {
    uint64_t bid = 0;
    uint64_t pageBid = 0;
};
LeftoverReach leftoverReach(const FileIo& file, const UsedSpace& used, uint64_t nextBid, uint64_t nextPageBid);

// Reads every byte from the first allocation region to the end of the file
// that is not marked in `used` (what the B-trees reference, and the map
// pages) and finds the whole blocks and B-tree pages there: a trailer whose
// signature fits its offset and id and whose checksum fits the bytes before
// it. Holes read as zeros, so a block may span data and holes (a page of
// zeros that never reached the disk, or that a copy left out); only the holes
// no trailer lies in are skipped. A large file's space is read in parts on
// threads of their own. nextBid and nextPageBid are the adopted header's
// counters, the start of the reach.
LeftoverIds findLeftoverIds(FileIo& file, const UsedSpace& used, uint64_t nextBid, uint64_t nextPageBid);

} // namespace pst
