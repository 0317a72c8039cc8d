#pragma once

#include "platform/pst/ndb/header.h"

#include <cstdint>
#include <vector>

namespace pst {

class FileIo;

// The headers of the latest commits, kept where writing them early cannot harm.
//
// The file header at offset 0 is written only when everything it references
// is on the disk (at a flush), so a power failure can never leave it pointing
// at pages that did not get there. Each commit in between writes its header to
// one of two slots in the unused part of the header area, alternately, so that
// a killed writer loses nothing that a commit had returned. Opening adopts the
// newest slot written after the file header (or any whole slot when the file
// header is torn) whose structures check out; a slot whose writes did not all
// reach the disk is passed over for the other slot or the file header.
struct CommitRecord {
    Header header;
    // Every block with a lower id had reached the disk when the record was
    // written; only the blocks from this id on need checking.
    uint64_t durableBid = 0;
    // The counter of the file header the record followed: a record that
    // follows another file header (one written since, by this library or
    // another program) is not adopted.
    uint32_t fileHeaderUnique = 0;
    int slot = 0;
};

namespace commit_slots {

constexpr int kSlots = 2;
// The slots lie in different 4 KB pages of the header area (which the format
// leaves unused up to the density list at 0x4200), so a write torn by a power
// failure harms at most one of them.
constexpr uint64_t kSlotOffsets[kSlots] = {0x1000, 0x2000};

struct Contents {
    std::vector<CommitRecord> records; // the slots that hold a whole record, newest first
    // A slot holds bytes but no whole record: its last write did not reach
    // the disk whole (a power failure or system crash).
    bool torn = false;
};

Contents read(FileIo& file);
void write(FileIo& file, int slot, Header& header, uint64_t durableBid, uint32_t fileHeaderUnique);
// Whether the record was written after the file header and follows it.
bool follows(const CommitRecord& record, const Header& fileHeader);
// Whether everything the record's header references is there as it was
// written: the end of the file, every page of both B-trees, and every block
// from durableBid on (size, id and checksum).
bool intact(FileIo& file, const CommitRecord& record);

} // namespace commit_slots

} // namespace pst
