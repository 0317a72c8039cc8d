#pragma once

// Items of a note: the general item (type, size, raw value) and its typed views:
// text lists, date/time lists and rich text with its cursors and export.

#include "platform/notes/lndatetime.h"
#include "platform/notes/lnstring.h"

#include <QList>

#include <memory>

namespace notesrt {
struct ItemData;
struct RichTextData;
}

class LNItem {
public:
    LNItem() = default;
    virtual ~LNItem() = default;

    LNBOOL IsNull() const { return m_item ? 0 : 1; }
    LNString GetName() const;
    LNITEMTYPE GetType() const;

    // Size of the value as Read gives it: a two-byte little-endian type word, then
    // the stored value (for HTML items UTF-16LE text).
    LNINT GetValueSize() const;
    // Copies up to `count` bytes of that value from `offset` into buffer; *bytesRead
    // receives how many were copied.
    LNSTATUS Read(LNINT offset, LNINT count, void *buffer, LNINT *bytesRead = nullptr) const;

protected:
    friend class LNNote;
    std::shared_ptr<notesrt::ItemData> m_item;
};

// A text list: a text item's values, or a number or date/time item's values in
// their text form. Also used on its own for lists the session hands out.
class LNText : public LNItem {
public:
    LNText() = default;

    LNINT GetCount() const { return LNINT(m_values.size()); }
    LNString operator[](LNINT index) const;
    // The values joined by the separator.
    LNSTATUS GetText(LNString *text, const LNString &separator = LNString("; ")) const;
    void Append(const LNString &value) { m_values.append(value.bytes()); }

private:
    friend class LNNote;
    QList<QByteArray> m_values;
};

class LNDatetimes : public LNItem {
public:
    LNDatetimes() = default;

    LNINT GetCount() const { return LNINT(m_values.size()); }
    LNDatetime operator[](LNINT index) const;
    LNSTATUS GetText(LNString *text, const LNString &separator = LNString("; ")) const;

private:
    friend class LNNote;
    QList<LNDatetime> m_values;
};

// A position in the plain-text rendering of a rich-text item, counted in UTF-16
// code units from its start.
class LNRTCursor {
public:
    LNRTCursor() = default;

    LNBOOL IsNull() const { return m_text ? 0 : 1; }
    LNINT GetPosition() const { return m_position; }
    // Moves by `count` units (negative: backwards), kept inside the text.
    LNSTATUS Move(LNINT count);
    LNRTCursor &operator+=(LNINT count) { Move(count); return *this; }
    // Distance from `other` to this cursor, in units.
    LNINT operator-(const LNRTCursor &other) const { return m_position - other.m_position; }
    bool operator==(const LNRTCursor &other) const { return m_text == other.m_text && m_position == other.m_position; }
    bool operator<(const LNRTCursor &other) const { return m_position < other.m_position; }

private:
    friend class LNRichText;
    std::shared_ptr<const notesrt::RichTextData> m_text;
    LNINT m_position = 0;
};

class LNRichText : public LNItem {
public:
    // The most UTF-8 bytes one cursor read returns (LNWARN_TOO_MUCH_TEXT beyond).
    static constexpr LNINT kMaxReadBytes = 65000;

    LNRichText() = default;

    LNSTATUS GetCursor(LNRTCursor *cursor) const;
    LNSTATUS GetEndCursor(LNRTCursor *cursor) const;

    // The whole plain text (paragraphs ended by CR LF), whatever its length.
    LNSTATUS GetText(LNString *text) const;
    // The text from the cursor to the end, cut at kMaxReadBytes: then the status is
    // the warning LNWARN_TOO_MUCH_TEXT, returned and never raised.
    LNSTATUS GetText(LNString *text, const LNRTCursor &start) const;
    // One piece of the text from start towards end, at most kMaxReadBytes; *next,
    // when given, receives the position after the piece (it may be `start` itself,
    // which so moves on). At the end the piece is empty.
    LNSTATUS GetText(const LNRTCursor &start, const LNRTCursor &end, LNString *text, LNRTCursor *next = nullptr) const;

    // Writes the text between the cursors to a file: "RTF" (an RTF document) or
    // "TXT" (plain text in Windows-1252, CR LF line ends, "?" for characters it
    // lacks). The filter name is accepted for the caller's sake and not needed.
    LNSTATUS Export(const LNString &path, const LNString &filter, const LNRTCursor &start, const LNRTCursor &end,
                    const LNString &format) const;
    LNSTATUS Export(const LNString &path, const LNRTCursor &start, const LNRTCursor &end,
                    const LNString &format) const;

private:
    friend class LNNote;
    // Null text or cursor, cursors of another item, or a fault injected for `call`.
    LNSTATUS checkRange(const LNRTCursor &start, const LNRTCursor &end, const char *call) const;
    std::shared_ptr<const notesrt::RichTextData> m_text;
};
