#pragma once

#include <QByteArrayView>
#include <QString>

namespace ferry {

// Whether the bytes are UTF-8 throughout (an incomplete last character is not).
bool isUtf8(QByteArrayView bytes);

// What text that names no charset turned out to be.
enum class TextReading {
    Utf8,           // UTF-8 throughout (ASCII too)
    SystemCodePage, // 8-bit bytes and no UTF-8 letter beyond ASCII
    Mixed,          // UTF-8 letters beyond ASCII and 8-bit bytes that are none
};

// Text that names no charset, read run by run: each well-formed UTF-8 sequence
// as UTF-8, every other byte as the system code page (Windows-1252). So text
// that is UTF-8 throughout reads as UTF-8, text in 8 bits as Windows-1252, and
// text that mixes the two keeps the letters of both ("J\xc3\xbcrgen M\xfcller"
// is "Jürgen Müller"). *reading, when given, tells which of the three it was.
// The one reading of the item values, the MIME headers and the file names that
// name no charset.
QString fromUtf8OrSystemCodePage(QByteArrayView bytes, TextReading *reading = nullptr);

// How text that is not UTF-8 was read, in the words of the lines that name it:
// "it is read as Windows-1252", or for mixed text "its UTF-8 letters are read as
// UTF-8, its other bytes as Windows-1252". Empty for UTF-8.
QString readingWords(TextReading reading);

// The number of bytes at the end of the text that begin a UTF-8 character and
// do not complete it: a lead byte followed by the continuation bytes it had room
// for (1 to 3 bytes in all); 0 when the end completes its character or its last
// bytes begin none.
qsizetype incompleteLastCharacter(QByteArrayView bytes);

} // namespace ferry
