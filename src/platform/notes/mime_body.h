#pragma once

// The text of a MIME message as rich text: what a MIME note's "Body" shows when it
// is opened without asking for raw MIME. The first text/plain part that is not an
// attachment gives the text; without one, the first text/html part with its markup
// taken out. Each line becomes a paragraph.

#include "platform/richtext/document.h"

#include <QByteArray>

#include <optional>

namespace notesrt {

// Empty when the bytes are not a MIME message.
std::optional<richtext::Document> mimeToRichText(const QByteArray &stream);

// Plain text of an HTML text: markup removed, block ends as line ends, the common
// character references decoded.
QString htmlToPlainText(const QString &html);

} // namespace notesrt
