#pragma once
// New GUIDs in the text form Windows' StringFromGUID2 gives them:
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", 38 characters, upper-case hex.
// The wizard names each engine it starts with such a text.

#include <QString>

namespace ferry {

// A new random (version 4) GUID as text.
QString newGuidString();

} // namespace ferry
