#include "platform/pst/messaging/rtf_compression.h"

#include "platform/pst/ndb/crc.h"
#include "platform/pst/pst_error.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace pst {

namespace {

constexpr uint32_t kCompressed = 0x75465A4C;   // "LZFu"
constexpr uint32_t kUncompressed = 0x414C454D; // "MELA"
constexpr size_t kDictSize = 4096;
constexpr size_t kMaxMatch = 17;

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
    Dictionary dict;
    std::vector<std::vector<uint16_t>> positions(256);
    for (size_t i = 0; i < dict.write; ++i)
        positions[dict.bytes[i]].push_back(uint16_t(i));
    auto remember = [&](size_t pos, uint8_t oldByte, uint8_t newByte, bool hadOld) {
        if (hadOld) {
            auto& v = positions[oldByte];
            for (size_t i = 0; i < v.size(); ++i) {
                if (v[i] == pos) {
                    v[i] = v.back();
                    v.pop_back();
                    break;
                }
            }
        }
        positions[newByte].push_back(uint16_t(pos));
    };
    std::vector<bool> filled(kDictSize, false);
    for (size_t i = 0; i < dict.write; ++i)
        filled[i] = true;

    const auto* in = reinterpret_cast<const uint8_t*>(rtf.data());
    const size_t n = rtf.size();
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
                const uint16_t ref = uint16_t(dict.write << 4);
                out.push_back(uint8_t(ref >> 8));
                out.push_back(uint8_t(ref));
                done = true;
                break;
            }
            size_t bestLen = 0;
            size_t bestAt = 0;
            const size_t limit = std::min(kMaxMatch, n - pos);
            for (uint16_t start : positions[in[pos]]) {
                if (start == dict.write)
                    continue;
                size_t len = 0;
                while (len < limit) {
                    const size_t at = (start + len) % kDictSize;
                    const size_t ahead = (at + kDictSize - dict.write) % kDictSize;
                    uint8_t b;
                    if (ahead < len)
                        b = in[pos + ahead];
                    else if (filled[at])
                        b = dict.bytes[at];
                    else
                        b = 0;
                    if (b != in[pos + len])
                        break;
                    ++len;
                }
                if (len > bestLen) {
                    bestLen = len;
                    bestAt = start;
                    if (len == limit)
                        break;
                }
            }
            if (bestLen >= 2) {
                control |= uint8_t(1 << bit);
                const uint16_t ref = uint16_t((bestAt << 4) | (bestLen - 2));
                out.push_back(uint8_t(ref >> 8));
                out.push_back(uint8_t(ref));
            } else {
                bestLen = 1;
                out.push_back(in[pos]);
            }
            for (size_t k = 0; k < bestLen; ++k) {
                const size_t at = dict.write;
                remember(at, dict.bytes[at], in[pos + k], filled[at]);
                filled[at] = true;
                dict.put(in[pos + k]);
            }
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
