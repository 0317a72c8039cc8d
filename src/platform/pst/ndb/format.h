#pragma once

#include <cstdint>

// Constants of the node database layer of the file: header fields, page and
// block sizes, node identifier types and the special nodes of a message store.
namespace pst {

constexpr uint64_t kPageSize = 512;
constexpr uint64_t kMaxBlockSize = 8192;
constexpr uint64_t kBlockTrailerSize = 16;
constexpr uint64_t kMaxBlockData = kMaxBlockSize - kBlockTrailerSize; // 8176
constexpr uint64_t kFirstAMapOffset = 0x4400;
constexpr uint64_t kDListOffset = 0x4200;
constexpr uint64_t kAMapCoverage = 496 * 8 * 64; // bytes mapped by one AMap page
constexpr uint64_t kHeaderSize = 564;
constexpr uint8_t kMaxBTreeLevels = 8;  // far more than a file of the format's size limit needs

// Where a page or block is: its id and its file offset.
struct BlockRef {
    uint64_t bid = 0;
    uint64_t ib = 0;
};

constexpr uint64_t alignUp(uint64_t v, uint64_t a) { return (v + a - 1) / a * a; }
// Bytes a block of cb data bytes takes in the file (data, trailer, padding to 64).
constexpr uint64_t blockDiskSize(uint64_t cb) { return alignUp(cb + kBlockTrailerSize, 64); }
// The signature of a page or block trailer.
constexpr uint16_t blockSignature(uint64_t ib, uint64_t bid)
{
    ib ^= bid;
    return uint16_t(uint16_t(ib >> 16) ^ uint16_t(ib));
}
constexpr uint64_t regionStart(uint64_t n) { return kFirstAMapOffset + n * kAMapCoverage; }
// Map pages at the start of allocation region n (AMap, then PMap, FMap, FPMap where due).
constexpr uint64_t mapPagesInRegion(uint64_t n)
{
    uint64_t pages = 1;
    if (n % 8 == 0)
        ++pages;
    if (n >= 128 && (n - 128) % 496 == 0)
        ++pages;
    if (n >= 8192 && (n - 8192) % 3968 == 0)
        ++pages;
    return pages;
}

enum PageType : uint8_t {
    PageBbt = 0x80,
    PageNbt = 0x81,
    PageFMap = 0x82,
    PagePMap = 0x83,
    PageAMap = 0x84,
    PageFPMap = 0x85,
    PageDList = 0x86,
};

enum NidType : uint32_t {
    NidTypeHid = 0x00,
    NidTypeInternal = 0x01,
    NidTypeNormalFolder = 0x02,
    NidTypeSearchFolder = 0x03,
    NidTypeNormalMessage = 0x04,
    NidTypeAttachment = 0x05,
    NidTypeAssocMessage = 0x08,
    NidTypeHierarchyTable = 0x0D,
    NidTypeContentsTable = 0x0E,
    NidTypeAssocContentsTable = 0x0F,
    NidTypeSearchContentsTable = 0x10,
    NidTypeAttachmentTable = 0x11,
    NidTypeRecipientTable = 0x12,
    NidTypeLtp = 0x1F,
};

constexpr uint32_t makeNid(uint32_t type, uint32_t index) { return (index << 5) | type; }
constexpr uint32_t nidType(uint64_t nid) { return uint32_t(nid) & 0x1F; }
constexpr uint32_t nidIndex(uint64_t nid) { return uint32_t(nid) >> 5; }

enum SpecialNid : uint32_t {
    NidMessageStore = 0x21,
    NidNameToIdMap = 0x61,
    NidNormalFolderTemplate = 0xA1,
    NidSearchFolderTemplate = 0xC1,
    NidRootFolder = 0x122,
    NidSearchManagementQueue = 0x1E1,
    NidSearchActivityList = 0x201,
    NidSearchDomainObject = 0x261,
    NidSearchGathererQueue = 0x281,
    NidSearchGathererDescriptor = 0x2A1,
    NidSearchGathererFolderQueue = 0x321,
    NidHierarchyTableTemplate = 0x60D,
    NidContentsTableTemplate = 0x60E,
    NidAssocContentsTableTemplate = 0x60F,
    NidSearchContentsTableTemplate = 0x610,
    NidAttachmentTable = 0x671,
    NidRecipientTable = 0x692,
};

} // namespace pst
