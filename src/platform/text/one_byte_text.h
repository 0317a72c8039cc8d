#pragma once
// "One byte per character" text: what the Windows C runtime wrote when wide
// text went through a file opened in text mode. Every character U+0000-U+00FF
// is written as the one byte of its value (Latin-1); writing stops silently
// before the first character above U+00FF, so the file ends there. Reading
// takes every byte as the character of the same value.
//
// A file that must keep what follows such a character (a log, whose next line
// would otherwise run on in this one) writes it as "?" instead.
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

// The whole text one byte per character, each character above U+00FF as "?"
// (one "?" for a surrogate pair). *replaced, when given, tells whether any was.
QByteArray toOneBytePerCharWithQuestionMarks(QStringView text, bool *replaced = nullptr);
QString fromOneBytePerChar(QByteArrayView bytes);

} // namespace ferry
