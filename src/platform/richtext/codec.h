#pragma once

// The stored form of a rich-text document: CBOR, so a damaged value is detected
// instead of misread.

#include "platform/richtext/document.h"

#include <optional>

namespace richtext {

QByteArray encode(const Document &document);

// Empty when the bytes are not a stored rich-text document.
std::optional<Document> decode(const QByteArray &bytes);

} // namespace richtext
