#pragma once
// The system code page of the Windows programs: Windows-1252, both ways.
//
// Bytes 0x00-0x7F and 0xA0-0xFF stand for the characters of the same value;
// 0x80-0x9F hold the typographic characters of Windows-1252 (0x80 is the euro
// sign). The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the control characters of the same value, as Windows converts
// them, so every byte sequence survives a round trip.
//
// Towards bytes, a character without a Windows-1252 byte becomes "?" (one "?"
// for a surrogate pair), the default character of a Windows conversion.
// Windows' further "best fit" substitutions (such as "A" for U+0100) are not
// made: they silently change names and paths.
//
// The table is our own: QStringConverter does not offer Windows-1252 on every
// build.

#include <QByteArray>
#include <QString>

namespace ferry {

QString fromSystemCodePage(QByteArrayView bytes);
QByteArray toSystemCodePage(QStringView text);

} // namespace ferry
