#pragma once

#include "platform/pst/bytes.h"
#include "platform/pst/ndb/block_encoding.h"
#include "platform/pst/ndb/format.h"

#include <array>
#include <cstdint>
#include <string>

namespace pst {

class FileIo;

// The file header of a Unicode PST: the counters, the roots of both B-trees
// and the state of the allocation maps.
struct Header {
    CryptMethod crypt = CryptMethod::None;
    uint64_t nextBid = 4;
    uint64_t nextPageBid = 1;
    uint32_t unique = 0;
    // Per node type, the last node index handed out.
    std::array<uint32_t, 32> rgnid{};
    uint64_t fileEof = 0;
    uint64_t amapLast = 0;
    uint64_t amapFree = 0;
    BlockRef nbt;
    BlockRef bbt;
    uint8_t amapValid = 0;

    // A header for a new file: the counters Outlook starts with.
    static Header fresh(CryptMethod crypt);
    // Reads and checks the header; refuses ANSI files, other files and damage.
    static Header read(FileIo& file);
    // Checks and decodes the 564 header bytes; errors name the file at path.
    static Header parse(Bytes raw, const std::string& path);
    // The 564 header bytes of the fields, with both checksums.
    const Bytes& encode();
    // Writes the fields (with both checksums) over the 564 header bytes.
    void write(FileIo& file);

private:
    Bytes m_raw; // fields this library does not interpret stay as they were
};

} // namespace pst
