#pragma once
// Files written through the Windows C runtime's text mode: every LF byte is
// written as CR LF. A CR already before the LF is not looked at, so "\r\n" in
// the text reaches the file as "\r\r\n", which is what such files hold on
// Windows. Nothing else is translated.
//
// Files are opened without following a symbolic link (see no_follow_file.h).

#include "platform/text/write_mode.h"

#include <QByteArray>
#include <QString>

namespace ferry {

QByteArray toTextModeLineEnds(QByteArrayView bytes);

// Wide text as text mode writes it: one byte per character (one_byte_text.h: the
// text ends before its first character above U+00FF), each LF as CR LF.
QByteArray toTextModeOneBytePerChar(QStringView text);

// Writes 8-bit bytes with text-mode line ends; false with *error on failure.
bool writeTextModeFile(const QString &path, QByteArrayView bytes, WriteMode mode = WriteMode::Truncate,
                       QString *error = nullptr);

struct TextWriteResult {
    bool ok = false;  // the file was written (maybe shortened, see cut)
    bool cut = false; // a character above U+00FF ended the text early
    QString error;    // why the file could not be written
};

// Wide text through text mode: one byte per character (one_byte_text.h), each
// LF as CR LF. A cut text is written up to the cut and reported in the result.
TextWriteResult writeOneBytePerCharFile(const QString &path, QStringView text, WriteMode mode = WriteMode::Truncate);

} // namespace ferry
