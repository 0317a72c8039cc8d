#include "platform/pst/ndb/crc.h"

#include <zlib.h>

namespace pst {

// zlib computes the same polynomial but inverts the value before and after;
// inverting around its call gives the file format's plain form.
uint32_t crc32(const void* data, size_t size, uint32_t start)
{
    uLong crc = ~start & 0xFFFFFFFFu;
    const auto* p = static_cast<const Bytef*>(data);
    while (size > 0) {
        const uInt chunk = size > 0x40000000 ? 0x40000000 : uInt(size);
        crc = ::crc32(crc, p, chunk);
        p += chunk;
        size -= chunk;
    }
    return ~uint32_t(crc);
}

} // namespace pst
