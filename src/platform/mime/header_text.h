#pragma once

// The 8-bit text of a MIME entity's own headers, which names no charset (an
// encoded word names one and holds no 8-bit byte). It is read as the body texts
// are (text_part.h): as UTF-8 when a header's text is valid UTF-8, else as the
// system code page (Windows-1252); never as GMime's fallback charsets, which
// would turn the typographic characters of Windows-1252 into control characters.

#include <QStringList>

#include <gmime/gmime.h>

namespace gmime {

// Gives each of the entity's headers whose raw text is not valid UTF-8 that text
// read as Windows-1252, in UTF-8, so that whatever GMime reads of the headers
// afterwards (the subject, the addresses and their names, the header text, the
// file name of a message of one part) has those letters. The headers of a
// message are those of its head, the content headers too; the parts within a
// multipart message keep theirs.
void ReadEightBitHeadersAsWindows1252(GMimeObject *entity);

// The reasons of a reader that takes the entity's headers so: one for each
// header whose raw text is not valid UTF-8, by its name, in order, each name once
// ("The From header names no charset and is not UTF-8: it is read as
// Windows-1252."). Empty for no entity.
QStringList EightBitHeaderReasons(GMimeObject *entity);

} // namespace gmime
