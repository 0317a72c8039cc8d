#pragma once

namespace ferry {

// How a file writer treats an existing file: replace its contents, or add at
// its end. Either way a missing file is created.
enum class WriteMode { Truncate, Append };

} // namespace ferry
