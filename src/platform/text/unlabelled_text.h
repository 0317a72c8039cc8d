#pragma once
// Text that names no character set, such as a file a user picked and any
// program may have written: a byte-order mark names its encoding (UTF-8,
// UTF-16LE or UTF-16BE) and is not part of the text; text without a mark is
// UTF-8 when it is valid UTF-8 throughout, else one byte per character
// (one_byte_text.h). Nothing is replaced: text that a mark names wrongly (a
// UTF-8 mark before bytes that are no UTF-8, an odd byte or a lone surrogate
// after a UTF-16 mark) is not read at all.

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace ferry {

// The text of the bytes; nothing, with *reason ("begins with a UTF-8
// byte-order mark but is not UTF-8 text"), when a mark names an encoding that
// the bytes after it do not follow.
std::optional<QString> decodeUnlabelledText(QByteArrayView bytes, QString *reason = nullptr);

} // namespace ferry
