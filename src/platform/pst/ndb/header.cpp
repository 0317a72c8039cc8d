/*
 * Converts between the 564-byte Unicode file header and the fields of Header. fresh() builds the
 * bytes for a new file; read() and parse() check an existing header (magic, version, both
 * checksums, encoding) before decoding it. The raw bytes are kept, so encode() and write() change
 * only the fields the struct holds and recompute both checksums over the rest as it was.
 */
#include "platform/pst/ndb/header.h"

#include "platform/pst/ndb/crc.h"
#include "platform/pst/ndb/file_io.h"
#include "platform/pst/pst_error.h"

#include <algorithm>
#include <cstring>

namespace pst {

namespace {

// Field offsets of the Unicode header.
constexpr size_t kNextPageBid = 32, kUnique = 40, kRgnid = 44, kFileEof = 184, kAMapLast = 192, kAMapFree = 200,
                 kPMapFree = 208, kNbt = 216, kBbt = 232, kAMapValid = 248, kSentinel = 512, kCrypt = 513,
                 kNextBid = 516, kCrcFull = 524;

} // namespace

Header Header::fresh(CryptMethod crypt)
{
    Header h;
    h.crypt = crypt;
    // Starts from all zeros; every byte not set below stays 0.
    h.m_raw.assign(kHeaderSize, 0);
    uint8_t* r = h.m_raw.data();
    std::memcpy(r, "!BDN", 4);
    put16(r + 8, 0x4D53); // wMagicClient "SM"
    put16(r + 10, 23);    // Unicode
    put16(r + 12, 19);    // client version
    r[14] = 1;
    r[15] = 1;
    std::memset(r + 256, 0xFF, 128); // deprecated FMap
    std::memset(r + 384, 0xFF, 128); // deprecated FPMap
    r[kSentinel] = 0x80;
    // Every node type's index counter starts at 0x400, except the three types set on the next
    // lines.
    h.rgnid.fill(0x400);
    h.rgnid[NidTypeSearchFolder] = 0x4000;
    h.rgnid[NidTypeNormalMessage] = 0x10000;
    h.rgnid[NidTypeAssocMessage] = 0x8000;
    h.amapValid = 2;
    return h;
}

Header Header::read(FileIo& file)
{
    const std::string& path = file.path();
    const uint64_t size = file.size();
    // A file shorter than 512 bytes cannot hold a header of either kind.
    if (size < 0x200)
        throw Error("\"" + path + "\" is not an Outlook data file (too small)");
    // Reads at most 564 bytes, so a file shorter than the Unicode header still reaches parse() and
    // gets the ANSI or version message rather than an end-of-file error.
    return parse(file.read(0, std::min<uint64_t>(size, kHeaderSize)), path);
}

Header Header::parse(Bytes raw, const std::string& path)
{
    if (raw.size() < 12 || std::memcmp(raw.data(), "!BDN", 4) != 0 || get16(&raw[8]) != 0x4D53)
        throw Error("\"" + path + "\" is not an Outlook data file (PST)");
    const uint16_t ver = get16(&raw[10]);
    // Versions 14 and 15 get their own message so the user learns why the file is refused.
    if (ver == 14 || ver == 15)
        throw Error("\"" + path + "\" is an ANSI (Outlook 97-2002) PST file; only Unicode PST files are supported");
    // Accepts versions 23 to 35; the length check comes after the version checks so a short file
    // is still named by its version.
    if (ver < 23 || ver >= 36 || raw.size() < kHeaderSize)
        throw Error("\"" + path + "\" has an unsupported PST format version " + std::to_string(ver));
    // The partial checksum at offset 4 covers the 471 bytes from offset 8; the full one at offset
    // 524 covers the 516 bytes from offset 8 up to itself. Both must match.
    if (crc32(&raw[8], 471) != get32(&raw[4]) || crc32(&raw[8], 516) != get32(&raw[kCrcFull]))
        throw Error("\"" + path + "\" has a damaged header (checksum mismatch)");
    // Values above 2 are no encoding this library knows.
    if (raw[kCrypt] > 2)
        throw Error("\"" + path + "\" uses an unknown encoding " + std::to_string(raw[kCrypt]));
    Header h;
    h.crypt = CryptMethod(raw[kCrypt]);
    if (h.crypt == CryptMethod::Cyclic)
        throw Error("\"" + path + "\" uses high encryption, which is not supported");
    const uint8_t* r = raw.data();
    h.nextPageBid = get64(r + kNextPageBid);
    h.unique = get32(r + kUnique);
    for (size_t i = 0; i < 32; ++i)
        h.rgnid[i] = get32(r + kRgnid + 4 * i);
    h.fileEof = get64(r + kFileEof);
    h.amapLast = get64(r + kAMapLast);
    h.amapFree = get64(r + kAMapFree);
    h.nbt = BlockRef{get64(r + kNbt), get64(r + kNbt + 8)};
    h.bbt = BlockRef{get64(r + kBbt), get64(r + kBbt + 8)};
    h.amapValid = r[kAMapValid];
    h.nextBid = get64(r + kNextBid);
    // The bytes are kept so encode() writes the fields it does not decode back unchanged.
    h.m_raw = std::move(raw);
    return h;
}

void Header::write(FileIo& file)
{
    // encode() runs first so the checksums cover the current fields. FileIo may gather the write,
    // so it reaches the file only when FileIo flushes.
    encode();
    file.write(0, m_raw.data(), kHeaderSize);
}

const Bytes& Header::encode()
{
    // m_raw must already hold the header bytes, as fresh() and parse() leave it.
    uint8_t* r = m_raw.data();
    put64(r + kNextPageBid, nextPageBid);
    put32(r + kUnique, unique);
    for (size_t i = 0; i < 32; ++i)
        put32(r + kRgnid + 4 * i, rgnid[i]);
    put64(r + kFileEof, fileEof);
    put64(r + kAMapLast, amapLast);
    put64(r + kAMapFree, amapFree);
    // The PMap free field is always written as 0.
    put64(r + kPMapFree, 0);
    put64(r + kNbt, nbt.bid);
    put64(r + kNbt + 8, nbt.ib);
    put64(r + kBbt, bbt.bid);
    put64(r + kBbt + 8, bbt.ib);
    r[kAMapValid] = amapValid;
    r[kCrypt] = uint8_t(crypt);
    put64(r + kNextBid, nextBid);
    // The checksums are computed last, after every field they cover has been written.
    put32(r + 4, crc32(r + 8, 471));
    put32(r + kCrcFull, crc32(r + 8, 516));
    return m_raw;
}

} // namespace pst
