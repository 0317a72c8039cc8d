#pragma once

// Rich text rendered as plain text, the way a Notes back end hands out the text of a
// rich-text item:
// - every paragraph ends with CR LF; a line break inside a paragraph becomes CR LF;
// - a table becomes one line per row, its cells separated by a tab; the paragraphs
//   of one cell are joined by a blank, so a cell never breaks its row's line;
// - inline images and attachment icons render as nothing: they carry no text, and
//   the attachments themselves travel as files of their own.

#include "platform/richtext/document.h"

namespace richtext {

QString toPlainText(const Document &document);

} // namespace richtext
