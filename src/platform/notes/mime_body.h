#pragma once

// The text of a MIME message as rich text: what a MIME note's "Body" shows when it
// is opened without asking for raw MIME. The first text/plain part that is not an
// attachment gives the text; without one, the first text/html part with its markup
// taken out. Each line becomes a paragraph.

#include "platform/richtext/document.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace notesrt {

// Empty when the bytes are not a MIME message.
std::optional<richtext::Document> mimeToRichText(const QByteArray &stream);

// The texts of a message's first text/plain and first text/html parts that are not
// attachments (an attached message keeps its own); empty when the bytes are not a
// MIME message.
struct MimeTextParts {
    std::optional<QString> plain;
    std::optional<QString> html;
};
std::optional<MimeTextParts> mimeTextParts(const QByteArray &stream);

// Text as rich text: one paragraph per line ("\n" or "\r\n"; a last line end
// makes no empty paragraph).
richtext::Document textToRichText(QString text);

// Plain text of an HTML text: markup removed, block ends as line ends, the common
// character references decoded.
QString htmlToPlainText(const QString &html);

} // namespace notesrt
