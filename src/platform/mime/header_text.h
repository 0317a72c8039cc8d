#pragma once

// The 8-bit text of a MIME entity's own headers, which names no charset (an
// encoded word names one and holds no 8-bit byte). It is read as every text that
// names no charset is (ferry::fromUtf8OrSystemCodePage): run by run, each
// well-formed UTF-8 sequence as UTF-8 and every other byte as the system code
// page (Windows-1252), so that a header valid as UTF-8 reads as UTF-8, one in 8
// bits as Windows-1252, and one holding names of both kinds keeps the letters of
// each; never as GMime's fallback charsets, which would turn the typographic
// characters of Windows-1252 into control characters and read a whole header by
// one charset.

#include <QStringList>

#include <gmime/gmime.h>

namespace gmime {

// Gives each of the entity's headers whose raw text is not valid UTF-8 that text
// read so, in UTF-8, so that whatever GMime reads of the headers afterwards (the
// subject, the addresses and their names, the header text, the file name of a
// message of one part) has those letters. The headers of a message are those of
// its head, the content headers too; the parts within a multipart message keep
// theirs (their names are read alike, part_file.h).
void ReadEightBitHeaders(GMimeObject *entity);

// The reasons of a reader that takes the entity's headers so: one for each
// header whose raw text is not valid UTF-8, by its name, in order, each once
// ("The From header names no charset and is not UTF-8: it is read as
// Windows-1252."; for a header of both kinds "...: its UTF-8 letters are read as
// UTF-8, its other bytes as Windows-1252."). Empty for no entity.
QStringList EightBitHeaderReasons(GMimeObject *entity);

} // namespace gmime
