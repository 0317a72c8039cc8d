#pragma once

// The RTF form of a rich-text document, as the "RTF" export of a rich-text item
// writes it.

#include "platform/richtext/document.h"

namespace richtext {

// A complete RTF 1.x document in 7-bit ASCII: characters beyond ASCII are written as
// \uN? (one per UTF-16 unit, so a surrogate pair gives two), and the output never
// holds a NUL byte, so readers that stop at the first zero byte read all of it.
// PNG and JPEG images are embedded as they are stored, other readable images as PNG;
// an image that cannot be read shows as "[image]". An attachment shows as its name in
// brackets ("[report.pdf]"): the attachment itself travels with the item.
QByteArray toRtf(const Document &document);

} // namespace richtext
