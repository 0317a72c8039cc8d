#pragma once

// Header text whose charset label names UTF-8 (or US-ASCII) while its bytes are
// not UTF-8: a file name sent as "filename*=UTF-8''Caf%E9.txt" or as the encoded
// word "=?utf-8?Q?Caf=E9?=". GMime reads the first through the charset of the
// machine's locale (so the name depends on the user's settings, and in a UTF-8
// locale arrives with U+FFFD in place of its letters) and makes "?" of the
// bytes of the second. Here such bytes are read as text that names no charset
// is (ferry::fromUtf8OrSystemCodePage): each UTF-8 sequence as UTF-8, every other
// byte as Windows-1252.

#include "platform/text/utf8_text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <gmime/gmime.h>

#include <optional>

namespace gmime {

// A name read so, and how its bytes were read.
struct MislabelledName {
    QString name;
    ferry::TextReading reading = ferry::TextReading::Utf8;
};

// The parameter of a Content-Disposition (disposition) or Content-Type header
// text (UTF-8) that GMime gave as param, read again where its charset label
// names UTF-8 or US-ASCII and its bytes are not UTF-8: its RFC 2231 value, or
// the encoded words of its value. Nothing where GMime's reading stands.
std::optional<MislabelledName> ReadMislabelledParameter(const QByteArray &text, bool disposition, const char *name,
                                                        GMimeParam *param);

// Whether a charset label names UTF-8 or US-ASCII (in any letter case).
bool NamesUtf8(QByteArrayView label);

// The header text (UTF-8) with the charset label of the parameter's RFC 2231
// value ("name*=" or "name*0*=") replaced by ISO-8859-1, so that GMime gives
// every byte of the value as the character of the same value; the text as it is
// when the parameter has no such label.
QByteArray RelabelledAsLatin1(QByteArrayView text, QByteArrayView parameter);

// The header text (UTF-8) with each run of encoded words that name UTF-8 or
// US-ASCII (words with nothing but blanks between them, read together as GMime
// reads them) and whose bytes are not UTF-8 replaced by one encoded word of
// their letters, read run by run. *reading tells how such bytes were read:
// ferry::TextReading::Utf8 when no word was replaced.
QByteArray ReencodeMislabelledWords(QByteArrayView text, ferry::TextReading *reading);

// The reading of text made of parts read in two ways.
ferry::TextReading CombinedReading(ferry::TextReading a, ferry::TextReading b);

} // namespace gmime
