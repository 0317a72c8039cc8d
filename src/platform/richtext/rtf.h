#pragma once

// Rich text written as an RTF 1 document: 7-bit text, characters beyond ASCII as
// \uN? escapes, never a NUL byte.

#include "platform/richtext/document.h"

namespace richtext {

QByteArray toRtf(const Document &document);

} // namespace richtext
