#pragma once

#include "platform/pst/bytes.h"

#include <string>

namespace pst {

// Compressed RTF as stored in PidTagRtfCompressed: "LZFu" compression against
// the standard RTF prefix dictionary, with its CRC.
Bytes compressRtf(const std::string& rtf);

// Accepts compressed ("LZFu") and stored ("MELA") streams; throws on damage.
std::string decompressRtf(const Bytes& data);

} // namespace pst
