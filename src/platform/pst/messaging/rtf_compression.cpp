#include "platform/pst/messaging/rtf_compression.h"

#include "platform/pst/ndb/crc.h"
#include "platform/pst/pst_error.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace pst {

namespace {

constexpr uint32_t kCompressed = 0x75465A4C;   // "LZFu"
constexpr uint32_t kUncompressed = 0x414C454D; // "MELA"
constexpr size_t kDictSize = 4096;
constexpr size_t kMaxMatch = 17;
// Candidates looked at for one match, at most: enough to find the long matches
// of RTF text while keeping repetitive input fast.
constexpr int kMaxCandidates = 64;
// Chains of candidates: 2^13 of them, by a hash of the first two bytes.
constexpr int kChainBits = 13;

const char kPrebuffer[] =
    "{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss \\fmodern \\fscript "
    "\\fdecor MS Sans SerifSymbolArialTimes New RomanCourier{\\colortbl\\red0\\green0\\blue0\r\n\\par "
    "\\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx";

struct Dictionary {
    std::array<uint8_t, kDictSize> bytes{};
    size_t write = 0;
    Dictionary()
    {
        write = sizeof(kPrebuffer) - 1;
        std::memcpy(bytes.data(), kPrebuffer, write);
    }
    void put(uint8_t b)
    {
        bytes[write] = b;
        write = (write + 1) % kDictSize;
    }
};

} // namespace

Bytes compressRtf(const std::string& rtf)
{
    // The prefix and the input in one run, counted from the start of the prefix
    // without wrapping: a position is byte position % 4,096 of the dictionary,
    // and a match from a position still there reads the same bytes in this run as
    // the reader does in its dictionary, also where it runs on into the bytes it
    // writes itself (the reader copies byte by byte).
    std::string history(kPrebuffer, sizeof(kPrebuffer) - 1);
    history += rtf;
    history.append(kMaxMatch, '\0'); // room to compare eight bytes at a time at the end
    const auto* h = reinterpret_cast<const uint8_t*>(history.data());
    const size_t n = rtf.size();

    // The candidates for a match are found through chains of positions by a
    // hash of their first two bytes, newest first. A position 4,096 or more
    // behind the next one written has been written over, and ends its chain. A
    // position joins its chain once its second byte is in the dictionary.
    const auto chainOf = [](const uint8_t* p) {
        return ((uint32_t(p[0]) << 8 | p[1]) * 2654435761u) >> (32 - kChainBits);
    };
    std::vector<int32_t> newest(size_t(1) << kChainBits, -1);
    std::array<int32_t, kDictSize> older{};
    const auto link = [&](size_t p) {
        const uint32_t chain = chainOf(h + p);
        older[p % kDictSize] = newest[chain];
        newest[chain] = int32_t(p);
    };
    size_t written = sizeof(kPrebuffer) - 1;
    for (size_t p = 0; p + 1 < written; ++p)
        link(p);

    Bytes out;
    size_t pos = 0;
    bool done = false;
    while (!done) {
        const size_t controlAt = out.size();
        out.push_back(0);
        uint8_t control = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (pos >= n) {
                // End marker: a reference to the current write position.
                control |= uint8_t(1 << bit);
                const uint16_t ref = uint16_t((written % kDictSize) << 4);
                out.push_back(uint8_t(ref >> 8));
                out.push_back(uint8_t(ref));
                done = true;
                break;
            }
            // The longest match; of equally long ones the oldest, as the
            // format's reference compressor chooses, but the first one of the
            // greatest length ends the search.
            size_t bestLen = 0;
            size_t bestAt = 0;
            const size_t limit = std::min(kMaxMatch, n - pos);
            const uint8_t* const here = h + written;
            const auto consider = [&](size_t p) {
                const uint8_t* const there = h + p;
                // Only a match at least as long as the best can count.
                if (bestLen >= 2 && there[bestLen - 1] != here[bestLen - 1])
                    return;
                size_t len = 0;
                while (len < limit) {
                    const uint64_t differ = get64(there + len) ^ get64(here + len);
                    if (differ != 0) {
                        len += size_t(std::countr_zero(differ)) / 8;
                        break;
                    }
                    len += 8;
                }
                len = std::min(len, limit);
                if (len >= 2 && len >= bestLen) {
                    bestLen = len;
                    bestAt = p % kDictSize;
                }
            };
            if (limit >= 2) {
                // The newest position's second byte is the input's first: it is in no chain yet.
                consider(written - 1);
                int steps = 0;
                for (int32_t p = newest[chainOf(here)];
                     bestLen < limit && p >= 0 && written - size_t(p) < kDictSize && steps < kMaxCandidates;
                     p = older[size_t(p) % kDictSize], ++steps)
                    consider(size_t(p));
            }
            if (bestLen >= 2) {
                control |= uint8_t(1 << bit);
                const uint16_t ref = uint16_t((bestAt << 4) | (bestLen - 2));
                out.push_back(uint8_t(ref >> 8));
                out.push_back(uint8_t(ref));
            } else {
                bestLen = 1;
                out.push_back(here[0]);
            }
            for (size_t k = 0; k < bestLen; ++k)
                link(written++ - 1);
            pos += bestLen;
        }
        out[controlAt] = control;
    }
    Bytes result(16);
    put32(&result[0], uint32_t(out.size() + 12));
    put32(&result[4], uint32_t(n));
    put32(&result[8], kCompressed);
    put32(&result[12], crc32(out.data(), out.size()));
    result.insert(result.end(), out.begin(), out.end());
    return result;
}

std::string decompressRtf(const Bytes& data)
{
    if (data.size() < 16)
        throw Error("compressed RTF is too short");
    const uint32_t compSize = get32(&data[0]);
    const uint32_t rawSize = get32(&data[4]);
    const uint32_t type = get32(&data[8]);
    if (type == kUncompressed) {
        if (16 + uint64_t(rawSize) > data.size())
            throw Error("stored RTF is truncated");
        return std::string(data.begin() + 16, data.begin() + 16 + rawSize);
    }
    if (type != kCompressed)
        throw Error("unknown RTF compression");
    if (uint64_t(compSize) + 4 > data.size() || compSize < 12)
        throw Error("compressed RTF is truncated");
    const size_t end = size_t(compSize) + 4;
    if (crc32(data.data() + 16, end - 16) != get32(&data[12]))
        throw Error("compressed RTF fails its CRC check");
    Dictionary dict;
    std::string out;
    // A reference yields at most 17 bytes from 2, so the stated size is only
    // believed as far as the compressed bytes can reach.
    out.reserve(std::min<uint64_t>(rawSize, uint64_t(end) * 9));
    size_t i = 16;
    while (i < end) {
        const uint8_t control = data[i++];
        for (int bit = 0; bit < 8 && i < end; ++bit) {
            if (!(control & (1 << bit))) {
                out.push_back(char(data[i]));
                dict.put(data[i]);
                ++i;
                continue;
            }
            if (i + 1 >= end)
                throw Error("compressed RTF is truncated");
            const uint16_t ref = uint16_t((data[i] << 8) | data[i + 1]);
            i += 2;
            const size_t offset = ref >> 4;
            const size_t len = (ref & 0xF) + 2;
            if (offset == dict.write)
                return out;
            for (size_t k = 0; k < len; ++k) {
                const uint8_t b = dict.bytes[(offset + k) % kDictSize];
                out.push_back(char(b));
                dict.put(b);
            }
        }
    }
    return out;
}

} // namespace pst
