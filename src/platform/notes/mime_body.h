#pragma once

// The text of a MIME message as rich text: what a MIME note's "Body" shows when it
// is opened without asking for raw MIME. Every text/plain and text/html part that
// is not an attachment gives its text, in the order of the message, an HTML text
// with its markup taken out; of the parts of a multipart/alternative only one
// counts, the first that holds plain text, else the first that holds any (an
// attached message keeps its own). Each line becomes a paragraph.

#include "platform/richtext/document.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace notesrt {

// Nothing when the bytes are not a MIME message.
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
