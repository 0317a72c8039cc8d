#pragma once

#include <cstddef>
#include <cstdint>

namespace pst {

// The CRC-32 of the file format (reflected polynomial 0xEDB88320, starting value
// 0, no final inversion). Also hashes names in the name-to-id map.
uint32_t crc32(const void* data, size_t size, uint32_t start = 0);

} // namespace pst
