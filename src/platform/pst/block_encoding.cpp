/*
 * Encodes or decodes a PST block in place. With CryptMethod::None the bytes are left unchanged;
 * any other method throws pst::Error.
 */
#include "platform/pst/block_encoding.h"

#include "platform/pst/pst_error.h"

namespace pst {

void encodeBlock(CryptMethod method, uint8_t*, size_t, uint32_t)
{
    if (method != CryptMethod::None)
        throw Error("writing this PST encoding is not supported");
}

void decodeBlock(CryptMethod method, uint8_t*, size_t, uint32_t)
{
    if (method != CryptMethod::None)
        throw Error("reading this PST encoding is not supported");
}

} // namespace pst
