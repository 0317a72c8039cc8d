#pragma once

#include <cstddef>
#include <cstdint>

namespace pst {

// How the data of external blocks is scrambled on disk (the file header says which).
enum class CryptMethod : uint8_t { None = 0, Permute = 1, Cyclic = 2 };

// Both work in place; the key of the cyclic method is the low 32 bits of the block id.
void encodeBlock(CryptMethod method, uint8_t* data, size_t size, uint32_t key);
void decodeBlock(CryptMethod method, uint8_t* data, size_t size, uint32_t key);

} // namespace pst
