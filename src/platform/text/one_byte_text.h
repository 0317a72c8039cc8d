#pragma once
// "One byte per character" text: what the Windows C runtime wrote when wide
// text went through a file opened in text mode. Every character U+0000-U+00FF
// is written as the one byte of its value (Latin-1); writing stops silently
// before the first character above U+00FF, so the file ends there. Reading
// takes every byte as the character of the same value.
//
// The line-end translation of text mode is separate (text_mode_file.h).

#include <QByteArray>
#include <QString>

namespace ferry {

struct OneByteText {
    QByteArray bytes; // the characters before the first one above U+00FF
    bool cut = false; // true when such a character ended the text early
};

OneByteText toOneBytePerChar(QStringView text);
QString fromOneBytePerChar(QByteArrayView bytes);

} // namespace ferry
