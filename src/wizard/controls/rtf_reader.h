#pragma once

// Reads RTF into a QTextDocument for the preview: text with its fonts, sizes,
// bold, italic, underline, strike-out, colours and highlighting; paragraphs with
// their alignment, indents and spacing; line breaks and tabs; tables (rows of
// cells, widths from the cell edges); PNG and JPEG pictures (and any other picture
// Qt reads); characters as \uN, \'hh in the code page of the document or the
// font, and the usual symbols. This covers everything our own rich-text layer
// writes.
//
// Any other RTF is read as far as it goes: groups the reader does not know are
// skipped, and so is what they hold; unknown control words are ignored. Input that
// is not RTF at all is shown as plain text. Hostile input cannot make the reader
// crash, hang or grow without bound: nesting beyond kMaxDepth levels is left out,
// numbers are clamped, pictures larger than kMaxPictureBytes are left out (the
// reading says what was left out), tables keep at most kMaxColumns columns (the
// cells beyond go on in the last one), and very long tables are split, their rows
// beyond a thousand shown as paragraphs with tabs between the cells.

#include <QByteArray>
#include <QString>

#include <atomic>

class QTextDocument;

namespace ferry::controls {

struct RtfReading {
    bool isRtf = true;          // false: the text was not RTF and is shown as plain text
    bool complete = true;       // false: something was left out, see problem
    QString problem;            // a sentence for the user or a log; "" when complete
};

inline constexpr int kMaxDepth = 200;
inline constexpr int kMaxColumns = 64;
inline constexpr qsizetype kMaxPictureBytes = 32 * 1024 * 1024;

// Replaces the document's content with the RTF's. A text that does not start with
// "{\rtf" (blanks before it allowed) is shown as plain text. stop, when given, is
// tested as the reading goes (from another thread it may be set at any time):
// once it is set the reading ends, the document holding what was read so far,
// and the reading is not complete.
RtfReading ReadRtf(const QString &rtf, QTextDocument *document, const std::atomic<bool> *stop = nullptr);
// The same for the bytes of an RTF file: 8-bit characters in the text are read in
// the document's code page; a file that is not RTF is shown as UTF-8 text, or
// Windows-1252 when it is not valid UTF-8. leadingText, when given, comes first as
// plain lines (an item's fields before its formatted body).
RtfReading ReadRtfFile(const QByteArray &bytes, QTextDocument *document, const QString &leadingText = QString(),
                       const std::atomic<bool> *stop = nullptr);

// Whether the text starts as RTF does.
bool LooksLikeRtf(QStringView text);

} // namespace ferry::controls
