/*
 * Turns typed property values into the raw bytes stored in the file and reads them back. Each
 * PropValue factory pairs a property type with its encoding: fixed-size values as their host
 * bytes, strings as UTF-16, multi-valued fixed types as packed arrays, and multi-valued strings
 * and binaries as a count, an offset table and the values. The as...() readers accept the types
 * that widen to their result and throw for the rest. Multi-valued strings and binaries are split
 * by asBinaries(), which checks the offsets first.
 */
#include "platform/pst/ltp/property.h"

#include "platform/pst/pst_error.h"

#include <cstring>
#include <type_traits>

namespace pst {

// Gives the byte width of a fixed-size type, and 0 for variable-length or unknown types.
size_t fixedSize(uint16_t type)
{
    switch (type) {
    case PtypInteger16: return 2;
    case PtypInteger32:
    case PtypFloating32:
    case PtypErrorCode: return 4;
    case PtypBoolean: return 1;
    case PtypFloating64:
    case PtypCurrency:
    case PtypFloatingTime:
    case PtypInteger64:
    case PtypTime: return 8;
    default: return 0;
    }
}

namespace {

template <typename T> Bytes pod(T v)
{
    Bytes b(sizeof(T));
    std::memcpy(b.data(), &v, sizeof(T)); // the library targets little-endian hosts
    return b;
}

// The values one after another, each in its fixed-size form.
template <typename T> Bytes podArray(const std::vector<T>& values)
{
    static_assert(std::is_trivially_copyable_v<T>);
    Bytes b;
    b.reserve(values.size() * sizeof(T));
    for (const T& x : values) {
        const Bytes p = pod(x);
        b.insert(b.end(), p.begin(), p.end());
    }
    return b;
}

// A FileTime is stored as its 64-bit value alone.
static_assert(sizeof(FileTime) == sizeof(uint64_t));

// For two items of 3 and 5 bytes the output is count 2, offsets 12 and 15 (after 4 count bytes and
// 8 offset bytes), then the 8 value bytes, 20 bytes in all.
Bytes packVariable(const std::vector<Bytes>& items)
{
    ByteWriter w;
    w.u32(uint32_t(items.size()));
    uint32_t offset = uint32_t(4 + 4 * items.size());
    for (const Bytes& b : items) {
        w.u32(offset);
        offset += uint32_t(b.size());
    }
    for (const Bytes& b : items)
        w.raw(b);
    return std::move(w.bytes());
}

} // namespace

PropValue PropValue::int16(int16_t v) { return PropValue(PtypInteger16, pod(v)); }
PropValue PropValue::int32(int32_t v) { return PropValue(PtypInteger32, pod(v)); }
// A boolean is stored as one byte, 1 or 0.
PropValue PropValue::boolean(bool v) { return PropValue(PtypBoolean, Bytes{uint8_t(v ? 1 : 0)}); }
PropValue PropValue::int64(int64_t v) { return PropValue(PtypInteger64, pod(v)); }
PropValue PropValue::float32(float v) { return PropValue(PtypFloating32, pod(v)); }
PropValue PropValue::float64(double v) { return PropValue(PtypFloating64, pod(v)); }
PropValue PropValue::currency(int64_t v) { return PropValue(PtypCurrency, pod(v)); }
PropValue PropValue::floatingTime(double v) { return PropValue(PtypFloatingTime, pod(v)); }
PropValue PropValue::errorCode(uint32_t v) { return PropValue(PtypErrorCode, pod(v)); }
PropValue PropValue::time(FileTime t) { return PropValue(PtypTime, pod(t.value)); }
PropValue PropValue::string(const std::u16string& s) { return PropValue(PtypString, utf16Bytes(s)); }
PropValue PropValue::binary(const Bytes& b) { return PropValue(PtypBinary, b); }
PropValue PropValue::guid(const Guid& g) { return PropValue(PtypGuid, Bytes(g.begin(), g.end())); }

PropValue PropValue::multiInt16(const std::vector<int16_t>& v) { return PropValue(PtypMultipleInteger16, podArray(v)); }
PropValue PropValue::multiInt32(const std::vector<int32_t>& v) { return PropValue(PtypMultipleInteger32, podArray(v)); }
PropValue PropValue::multiInt64(const std::vector<int64_t>& v) { return PropValue(PtypMultipleInteger64, podArray(v)); }
PropValue PropValue::multiFloat64(const std::vector<double>& v) { return PropValue(PtypMultipleFloating64, podArray(v)); }
PropValue PropValue::multiTime(const std::vector<FileTime>& v) { return PropValue(PtypMultipleTime, podArray(v)); }
PropValue PropValue::multiString(const std::vector<std::u16string>& v)
{
    std::vector<Bytes> items;
    for (const auto& s : v)
        items.push_back(utf16Bytes(s));
    return PropValue(PtypMultipleString, packVariable(items));
}
PropValue PropValue::multiBinary(const std::vector<Bytes>& v) { return PropValue(PtypMultipleBinary, packVariable(v)); }
PropValue PropValue::multiGuid(const std::vector<Guid>& v) { return PropValue(PtypMultipleGuid, podArray(v)); }

int32_t PropValue::asInt32() const
{
    // Narrower types widen: Integer16 is sign-extended, a boolean gives 0 or 1, and an error code
    // is read as a signed 32-bit value. A value shorter than its type falls through to the throw.
    if (m_type == PtypInteger16 && m_raw.size() >= 2)
        return int16_t(get16(m_raw.data()));
    if (m_type == PtypBoolean && !m_raw.empty())
        return m_raw[0] != 0;
    if ((m_type == PtypInteger32 || m_type == PtypErrorCode) && m_raw.size() >= 4)
        return int32_t(get32(m_raw.data()));
    throw Error("property value is not a 32-bit integer");
}

int64_t PropValue::asInt64() const
{
    if ((m_type == PtypInteger64 || m_type == PtypCurrency || m_type == PtypTime) && m_raw.size() >= 8)
        return int64_t(get64(m_raw.data()));
    // Other types go to asInt32, which widens them or throws.
    return asInt32();
}

bool PropValue::asBool() const { return asInt32() != 0; }

double PropValue::asDouble() const
{
    if (m_type == PtypFloating32 && m_raw.size() >= 4) {
        float f;
        std::memcpy(&f, m_raw.data(), 4);
        return f;
    }
    if ((m_type == PtypFloating64 || m_type == PtypFloatingTime) && m_raw.size() >= 8) {
        double d;
        std::memcpy(&d, m_raw.data(), 8);
        return d;
    }
    throw Error("property value is not a floating-point number");
}

// The 64-bit value is reinterpreted as a time, so any type asInt64 accepts is accepted here too.
FileTime PropValue::asTime() const { return FileTime{uint64_t(asInt64())}; }

std::u16string PropValue::asString() const
{
    if (m_type == PtypString)
        return utf16FromBytes(m_raw.data(), m_raw.size());
    if (m_type == PtypString8) {
        std::u16string s;
        // Each byte becomes the code unit of the same value, so bytes 0 to 255 map to U+0000 to
        // U+00FF.
        for (uint8_t c : m_raw)
            s.push_back(char16_t(c));
        return s;
    }
    throw Error("property value is not a string");
}

std::vector<int64_t> PropValue::asIntegers() const
{
    std::vector<int64_t> out;
    // Types other than the 16- and 32-bit multi-integers are read in 8-byte steps. Trailing bytes
    // too short for one value are dropped.
    const size_t width = m_type == PtypMultipleInteger16 ? 2 : m_type == PtypMultipleInteger32 ? 4 : 8;
    for (size_t i = 0; i + width <= m_raw.size(); i += width)
        out.push_back(width == 2 ? int16_t(get16(&m_raw[i])) : width == 4 ? int32_t(get32(&m_raw[i])) : int64_t(get64(&m_raw[i])));
    return out;
}

std::vector<double> PropValue::asDoubles() const
{
    std::vector<double> out;
    // Only Floating32 arrays are read in 4-byte steps.
    const size_t width = m_type == PtypMultipleFloating32 ? 4 : 8;
    for (size_t i = 0; i + width <= m_raw.size(); i += width) {
        if (width == 4) {
            float f;
            std::memcpy(&f, &m_raw[i], 4);
            out.push_back(f);
        } else {
            double d;
            std::memcpy(&d, &m_raw[i], 8);
            out.push_back(d);
        }
    }
    return out;
}

namespace {

// A count, that many offsets, then the values: every offset inside the bytes.
bool offsetsFit(const Bytes& raw)
{
    if (raw.size() < 4)
        return true; // read as no values
    const uint32_t count = get32(raw.data());
    // The sum is counted in 64 bits so a huge count cannot wrap. For a 20-byte value with count 2,
    // the 12 bytes of count and offsets fit.
    if (4 + uint64_t(count) * 4 > raw.size())
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t start = get32(&raw[4 + 4 * i]);
        // The last value runs to the end of the bytes. With offsets 12 and 15 in 20 bytes, the
        // checks are 12 <= 15 <= 20 and 15 <= 20 <= 20.
        const uint32_t end = i + 1 < count ? get32(&raw[8 + 4 * i]) : uint32_t(raw.size());
        if (start > end || end > raw.size())
            return false;
    }
    return true;
}

} // namespace

bool PropValue::wellFormed() const
{
    // Only the offset-based multi-valued types can be malformed in this sense, so every other type
    // passes.
    if (m_type != PtypMultipleString && m_type != PtypMultipleString8 && m_type != PtypMultipleBinary)
        return true;
    return offsetsFit(m_raw);
}

std::vector<Bytes> PropValue::asBinaries() const
{
    std::vector<Bytes> out;
    if (m_type == PtypMultipleGuid) {
        // Guids are fixed 16-byte values with no offset table.
        for (size_t i = 0; i + 16 <= m_raw.size(); i += 16)
            out.emplace_back(m_raw.begin() + long(i), m_raw.begin() + long(i) + 16);
        return out;
    }
    // Fewer than 4 bytes means there is no count, and the value reads as no values.
    if (m_raw.size() < 4)
        return out;
    // Values read from a file were checked when they were read.
    if (!offsetsFit(m_raw))
        throw Error("malformed multi-valued value (its offsets do not fit its bytes)");
    const uint32_t count = get32(m_raw.data());
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t start = get32(&m_raw[4 + 4 * i]);
        const uint32_t end = i + 1 < count ? get32(&m_raw[8 + 4 * i]) : uint32_t(m_raw.size());
        out.emplace_back(m_raw.begin() + start, m_raw.begin() + end);
    }
    return out;
}

std::vector<std::u16string> PropValue::asStrings() const
{
    std::vector<std::u16string> out;
    // String8 values map bytes to code units one by one, as asString does; the others are decoded
    // as UTF-16.
    for (const Bytes& b : asBinaries()) {
        if (m_type == PtypMultipleString8) {
            std::u16string s;
            for (uint8_t c : b)
                s.push_back(char16_t(c));
            out.push_back(s);
        } else {
            out.push_back(utf16FromBytes(b.data(), b.size()));
        }
    }
    return out;
}

} // namespace pst
