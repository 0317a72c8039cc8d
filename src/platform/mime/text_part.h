#pragma once

// The text of a MIME text part. A part in a charset GMime knows is converted from
// that charset. A part without a charset (or an empty one), or in one GMime does
// not know, is taken as UTF-8 when its bytes are valid UTF-8 and as the system
// code page (Windows-1252) otherwise: an 8-bit text is never turned into
// replacement characters. The whole text is read: a U+0000 inside is dropped,
// never taken for its end.

#include <QByteArray>
#include <QStringList>

#include <gmime/gmime.h>

#include <optional>

namespace gmime {

struct PartText {
    QByteArray utf8;
    // The charset the part names when GMime does not know it; empty otherwise.
    QByteArray unknownCharset;
    // Whether a part not converted by GMime was read as the system code page.
    bool systemCodePage = false;
};

// Nothing for a part that holds no content.
std::optional<PartText> ReadTextPart(GMimeTextPart *part);

// Which of a message's inline text parts a reader takes for its body.
enum class BodyTexts {
    // The ones Notes shows when it reads the message as rich text
    // (body_parts.h): every text/plain and text/html part that is no attachment,
    // one alternative of each multipart/alternative.
    Every,
    // The message import: of the text/plain and text/html parts that are no
    // attachment and name no file, outside attached messages, the first of each
    // kind; it keeps each later one as an attachment of its own bytes.
    FirstOfEachKind,
};

// The inline text parts of a MIME entity that a reader taking `body` for its body
// reads by a guess, as it reports them: a body text in a charset GMime does not
// know, with the charset and how it is read ("The body text in the charset
// "x-custom", which is not known, is read as Windows-1252."), a body text naming
// no charset that is not UTF-8 ("The HTML body names no charset and is not UTF-8:
// it is read as Windows-1252."), a part in a charset that is not known kept as an
// attachment, with the charset and the attachment's name ("The text part in the
// charset "x-custom", which is not known, is kept as the attachment "attachment"
// in its own bytes."). Empty for no entity.
QStringList UnknownCharsetReasons(GMimeObject *entity, BodyTexts body);

} // namespace gmime
