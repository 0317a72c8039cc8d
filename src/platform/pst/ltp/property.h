#pragma once

#include "platform/pst/bytes.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pst {

// Property types as stored in the file.
enum PropType : uint16_t {
    PtypInteger16 = 0x0002,
    PtypInteger32 = 0x0003,
    PtypFloating32 = 0x0004,
    PtypFloating64 = 0x0005,
    PtypCurrency = 0x0006,
    PtypFloatingTime = 0x0007,
    PtypErrorCode = 0x000A,
    PtypBoolean = 0x000B,
    PtypInteger64 = 0x0014,
    PtypString8 = 0x001E,
    PtypString = 0x001F,
    PtypTime = 0x0040,
    PtypGuid = 0x0048,
    PtypBinary = 0x0102,
    PtypMultipleInteger16 = 0x1002,
    PtypMultipleInteger32 = 0x1003,
    PtypMultipleFloating32 = 0x1004,
    PtypMultipleFloating64 = 0x1005,
    PtypMultipleCurrency = 0x1006,
    PtypMultipleFloatingTime = 0x1007,
    PtypMultipleInteger64 = 0x1014,
    PtypMultipleString8 = 0x101E,
    PtypMultipleString = 0x101F,
    PtypMultipleTime = 0x1040,
    PtypMultipleGuid = 0x1048,
    PtypMultipleBinary = 0x1102,
};

using PropTag = uint32_t; // id << 16 | type
constexpr PropTag makeTag(uint16_t id, uint16_t type) { return (uint32_t(id) << 16) | type; }
constexpr uint16_t tagId(PropTag tag) { return uint16_t(tag >> 16); }
constexpr uint16_t tagType(PropTag tag) { return uint16_t(tag & 0xFFFF); }

// Size of a fixed-size value, or 0 for variable-size types.
size_t fixedSize(uint16_t type);

// A FILETIME: 100-ns intervals since 1601-01-01 UTC.
struct FileTime {
    uint64_t value = 0;
    static FileTime fromUnix(int64_t secondsSince1970)
    {
        return FileTime{uint64_t(secondsSince1970 + 11644473600LL) * 10000000ULL};
    }
    int64_t toUnix() const { return int64_t(value / 10000000ULL) - 11644473600LL; }
};

using Guid = std::array<uint8_t, 16>;

// One property value, kept in its on-disk encoding (multi-valued strings and
// binaries use the count + offsets layout of the file).
class PropValue {
public:
    PropValue() = default;
    PropValue(uint16_t type, Bytes raw) : m_type(type), m_raw(std::move(raw)) {}

    static PropValue int16(int16_t v);
    static PropValue int32(int32_t v);
    static PropValue boolean(bool v);
    static PropValue int64(int64_t v);
    static PropValue float32(float v);
    static PropValue float64(double v);
    static PropValue currency(int64_t tenThousandths);
    static PropValue floatingTime(double v);
    static PropValue errorCode(uint32_t v);
    static PropValue time(FileTime t);
    static PropValue string(const std::u16string& s);
    static PropValue string(const std::string& utf8) { return string(fromUtf8(utf8)); }
    static PropValue binary(const Bytes& b);
    static PropValue guid(const Guid& g);
    static PropValue multiInt16(const std::vector<int16_t>& v);
    static PropValue multiInt32(const std::vector<int32_t>& v);
    static PropValue multiInt64(const std::vector<int64_t>& v);
    static PropValue multiFloat64(const std::vector<double>& v);
    static PropValue multiTime(const std::vector<FileTime>& v);
    static PropValue multiString(const std::vector<std::u16string>& v);
    static PropValue multiBinary(const std::vector<Bytes>& v);
    static PropValue multiGuid(const std::vector<Guid>& v);

    uint16_t type() const { return m_type; }
    const Bytes& raw() const { return m_raw; }
    bool isNull() const { return m_type == 0; }

    int32_t asInt32() const;   // Integer16/32, Boolean, ErrorCode
    int64_t asInt64() const;   // Integer64, Currency, Time
    bool asBool() const;
    double asDouble() const;   // Floating32/64, FloatingTime
    FileTime asTime() const;
    std::u16string asString() const; // String (String8 read as Latin-1)
    std::string asUtf8() const { return toUtf8(asString()); }
    std::vector<int64_t> asIntegers() const;     // multi-valued integers/times
    std::vector<double> asDoubles() const;       // multi-valued floating point
    std::vector<Bytes> asBinaries() const;       // multi-valued binaries/strings/GUIDs, raw
    std::vector<std::u16string> asStrings() const;
    // False for a multi-valued string or binary whose count and offsets do
    // not fit its bytes (what asBinaries() refuses); true for every other value.
    bool wellFormed() const;

    bool operator==(const PropValue& o) const { return m_type == o.m_type && m_raw == o.m_raw; }

private:
    uint16_t m_type = 0;
    Bytes m_raw;
};

// Properties of one object, keyed by the 16-bit property id.
using PropertyMap = std::map<uint16_t, PropValue>;

} // namespace pst
