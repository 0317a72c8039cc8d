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

// The body texts of a MIME entity (its text/plain and text/html parts that are no
// attachment, outside attached messages) in a charset GMime does not know, and
// those that name no charset and are not UTF-8, as a reader reports them: the
// charset and how the text is read ("The body text in the charset "x-custom",
// which is not known, is read as Windows-1252.", "The HTML body names no charset
// and is not UTF-8: it is read as Windows-1252."). Empty for no entity.
QStringList UnknownCharsetReasons(GMimeObject *entity);

} // namespace gmime
