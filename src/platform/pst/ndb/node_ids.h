#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace pst {

// New node ids. The header keeps, per node type, the last index handed out
// (Outlook's convention); a new id takes the next index past it, and past
// the range the format reserves (0x400 and below), that no node of the file
// holds: for a folder, neither the folder nor any of the tables and search
// nodes that share its index. The counter is then moved to it. When no index
// is left, an Error names the file at path.
uint32_t allocateNid(std::array<uint32_t, 32>& lastIndex, uint32_t type, const std::function<bool(uint32_t nid)>& exists,
                     const std::string& path);

} // namespace pst
