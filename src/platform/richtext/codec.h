#pragma once

// The stored form of a rich-text document: CBOR, so a damaged value is detected
// instead of misread.

#include "platform/richtext/document.h"

#include <optional>

namespace richtext {

QByteArray encode(const Document &document);

// Empty when the bytes are not a stored rich-text document, or when the work
// was asked to stop (stop_question.h).
std::optional<Document> decode(const QByteArray &bytes);

// A damaged value read as far as it goes: every block that can still be read, in
// order, up to where the stored form breaks off; a block that cannot be decoded is
// left out. complete is true only for a value that decodes whole; a stop
// asked for ends the walk too.
struct PartialDocument {
    Document document;
    bool complete = false;
};
PartialDocument decodeAsFarAsItGoes(const QByteArray &bytes);

} // namespace richtext
