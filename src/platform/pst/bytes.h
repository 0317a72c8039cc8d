/*
 * Little-endian helpers for PST on-disk data: fixed-width reads and writes at a byte pointer, a
 * ByteWriter that appends values to a growing vector, and conversion between UTF-16 strings and
 * their little-endian bytes.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pst {

using Bytes = std::vector<uint8_t>;

// Little-endian access to the on-disk structures.
inline uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t get32(const uint8_t* p)
{
    // Each byte is widened to uint32_t before the shift, so p[3] << 24 cannot overflow a signed
    // int.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// The low four bytes come first, e.g. 01 00 00 00 02 00 00 00 reads as 0x0000000200000001.
inline uint64_t get64(const uint8_t* p) { return uint64_t(get32(p)) | (uint64_t(get32(p + 4)) << 32); }

inline void put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}
inline void put64(uint8_t* p, uint64_t v) { put32(p, uint32_t(v)); put32(p + 4, uint32_t(v >> 32)); }

// Appends little-endian values to a growing buffer.
class ByteWriter {
public:
    Bytes& bytes() { return m_bytes; }
    size_t size() const { return m_bytes.size(); }
    void u8(uint8_t v) { m_bytes.push_back(v); }
    void u16(uint16_t v) { uint8_t b[2]; put16(b, v); raw(b, 2); }
    void u32(uint32_t v) { uint8_t b[4]; put32(b, v); raw(b, 4); }
    void u64(uint64_t v) { uint8_t b[8]; put64(b, v); raw(b, 8); }
    void raw(const void* p, size_t n)
    {
        // Returns early on zero, so memcpy is never handed a null p with n of 0.
        if (n == 0)
            return;
        const size_t at = m_bytes.size();
        m_bytes.resize(at + n);
        std::memcpy(m_bytes.data() + at, p, n);
    }
    void raw(const Bytes& b) { m_bytes.insert(m_bytes.end(), b.begin(), b.end()); }
    void zeros(size_t n) { m_bytes.insert(m_bytes.end(), n, 0); }

private:
    Bytes m_bytes;
};

inline Bytes utf16Bytes(const std::u16string& s)
{
    // Two bytes per code unit, low byte first; no byte-order mark or terminator is added.
    Bytes b(s.size() * 2);
    for (size_t i = 0; i < s.size(); ++i)
        put16(&b[i * 2], s[i]);
    return b;
}

inline std::u16string utf16FromBytes(const uint8_t* p, size_t n)
{
    // An odd n drops the last byte, e.g. 5 bytes give 2 code units.
    std::u16string s(n / 2, u'\0');
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = char16_t(get16(p + i * 2));
    return s;
}

// UTF-8 <-> UTF-16 for the convenience overloads of the API.
std::u16string fromUtf8(const std::string& s);
std::string toUtf8(const std::u16string& s);

} // namespace pst
