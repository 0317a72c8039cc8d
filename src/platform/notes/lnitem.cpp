/*
 * Reads the items of an open note and writes rich text out to files. A plain LNItem reads its raw
 * value from the shared item data, with a two-byte type word in front. LNText and LNDatetimes hold
 * values that LNNote::GetItem has already decoded. LNRichText and its cursors share one rendering
 * and count in UTF-16 units of its plain text. Cursor reads are cut by unitsWithin to a UTF-8 byte
 * budget, and Export writes a range as RTF or as Windows-1252 text.
 */
#include "platform/notes/lnitem.h"

#include "platform/notes/impl.h"
#include "platform/notes/internal.h"
#include "platform/notes/unsynced_save_file.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/stop_question.h"

#include <QtEndian>

#include <cstring>

using namespace notesrt;

namespace {

// Characters of Windows-1252 at 0x80-0x9F (0 where the code page has none).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Converts one UTF-16 unit at a time. ASCII and 0xA0-0xFF pass through as the same byte, a
// character found at index k of kCp1252High becomes byte 0x80 + k, and anything else becomes '?'.
// Each unit gives at most one byte, so the output never outgrows the reserve.
QByteArray toWindows1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.append(char(c));
            continue;
        }
        char mapped = '?';
        // Here c is never 0, so the zero slots of the table never match. A code in 0x80-0x9F is
        // not in the table either and becomes '?'.
        for (int k = 0; k < 32; ++k)
            if (kCp1252High[k] == c)
                mapped = char(0x80 + k);
        // A surrogate pair is one character: its low half is skipped, so the pair gives a single
        // '?' rather than two.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        out.append(mapped);
    }
    return out;
}

// Number of UTF-16 units from `start` whose UTF-8 form fits `maxBytes`, never
// splitting a surrogate pair.
qsizetype unitsWithin(const QString &text, qsizetype start, qsizetype end, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype i = start;
    // Bytes are counted per character: 1 below 0x80, 2 below 0x800, 4 for a whole surrogate pair
    // and 3 otherwise, a lone surrogate included. Example: with maxBytes 5 over "aé€", 1 + 2 = 3
    // bytes fit, but the euro sign would make 6, so 2 units are returned.
    while (i < end) {
        const char16_t c = text.at(i).unicode();
        qsizetype units = 1;
        qsizetype size;
        if (c < 0x80)
            size = 1;
        else if (c < 0x800)
            size = 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < end && text.at(i + 1).isLowSurrogate()) {
            size = 4;
            units = 2;
        } else
            size = 3;
        // Stops before the first character that would overflow, so a pair is taken whole or not at
        // all. With start == end the result is 0.
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += units;
    }
    return i - start;
}

} // namespace

// ---- LNItem ---------------------------------------------------------------

LNString LNItem::GetName() const
{
    return m_item ? LNString(m_item->name) : LNString();
}

LNITEMTYPE LNItem::GetType() const
{
    return m_item ? m_item->type : LNITEMTYPE_ERROR;
}

LNINT LNItem::GetValueSize() const
{
    if (!m_item) {
        finish(LNERR_NULL_OBJECT);
        return 0;
    }
    QByteArray value;
    if (const LNSTATUS status = m_item->value(&value)) {
        finish(status);
        return 0;
    }
    // The 2 is the type word that Read puts before the value, so a 10-byte value gives 12. The sum
    // is clamped so a huge value cannot wrap the LNINT.
    return LNINT(std::min<qsizetype>(value.size() + 2, INT32_MAX));
}

LNSTATUS LNItem::Read(LNINT offset, LNINT count, void *buffer, LNINT *bytesRead) const
{
    if (bytesRead)
        *bytesRead = 0;
    if (!m_item)
        return finish(LNERR_NULL_OBJECT);
    if (offset < 0 || count < 0 || (count > 0 && !buffer))
        return finish(LNERR_INVALID_ARGUMENT);
    QByteArray value;
    if (const LNSTATUS status = m_item->value(&value))
        return finish(status);
    char typeWord[2];
    qToLittleEndian(quint16(m_item->type), typeWord);
    // The type word is put in front of the value on every call. Offsets 0 and 1 address the type
    // and the value starts at offset 2, matching GetValueSize.
    const QByteArray whole = QByteArray(typeWord, 2) + value;
    // An offset equal to the size is allowed and copies nothing. Example: a 10-byte value gives 12
    // bytes in all, so offset 10 with count 5 copies 2.
    if (offset > whole.size())
        return finish(LNERR_INVALID_ARGUMENT);
    const LNINT n = LNINT(std::min<qsizetype>(count, whole.size() - offset));
    std::memcpy(buffer, whole.constData() + offset, size_t(n));
    if (bytesRead)
        *bytesRead = n;
    return LNNOERROR;
}

// ---- LNText, LNDatetimes --------------------------------------------------

LNString LNText::operator[](LNINT index) const
{
    return elementAt<LNString>(m_values, index);
}

LNSTATUS LNText::GetText(LNString *text, const LNString &separator) const
{
    if (!text)
        return finish(LNERR_INVALID_ARGUMENT);
    // One value is handed out as it is, without a copy.
    *text = LNString(m_values.size() == 1 ? m_values.first() : m_values.join(separator.bytes()));
    return LNNOERROR;
}

LNDatetime LNDatetimes::operator[](LNINT index) const
{
    return elementAt<LNDatetime>(m_values, index);
}

LNSTATUS LNDatetimes::GetText(LNString *text, const LNString &separator) const
{
    if (!text)
        return finish(LNERR_INVALID_ARGUMENT);
    QByteArray joined;
    // Each value is put in its own text form, with the separator only between values; an empty
    // list gives an empty text.
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        if (i)
            joined += separator.bytes();
        LNString one;
        // GetText fails only on a null pointer, which &one never is, so its status is not checked.
        m_values.at(i).GetText(&one);
        joined += one.bytes();
    }
    *text = LNString(joined);
    return LNNOERROR;
}

// ---- LNRTCursor, LNRichText -----------------------------------------------

LNSTATUS LNRTCursor::Move(LNINT count)
{
    if (!m_text)
        return finish(LNERR_NULL_OBJECT);
    // The sum is taken in 64 bits so a large count cannot overflow before it is clamped to
    // 0..length. For example, position 3 moved by -10 lands on 0.
    const qint64 target = qint64(m_position) + count;
    m_position = LNINT(std::clamp<qint64>(target, 0, m_text->plain.size()));
    return LNNOERROR;
}

LNSTATUS LNRichText::GetCursor(LNRTCursor *cursor) const
{
    if (!cursor)
        return finish(LNERR_INVALID_ARGUMENT);
    if (!m_text)
        return finish(LNERR_NULL_OBJECT);
    // The cursor shares the rendering rather than copying it, so checkRange can tell by pointer
    // whether a cursor belongs to this text.
    cursor->m_text = m_text;
    cursor->m_position = 0;
    return LNNOERROR;
}

LNSTATUS LNRichText::GetEndCursor(LNRTCursor *cursor) const
{
    if (const LNSTATUS status = GetCursor(cursor))
        return status;
    cursor->m_position = LNINT(m_text->plain.size());
    return LNNOERROR;
}

LNSTATUS LNRichText::checkRange(const LNRTCursor &start, const LNRTCursor &end, const char *call) const
{
    // Returns the bare status without raising it; each caller passes it through finish.
    if (!m_text || start.IsNull() || end.IsNull())
        return LNERR_NULL_OBJECT;
    // Every object over one item shares that item's text, so cursors of another
    // object over the same item are accepted.
    if (start.m_text != m_text || end.m_text != m_text)
        return LNERR_CURSOR_INVALID;
    return m_item ? m_item->fault(call) : LNNOERROR;
}

LNSTATUS LNRichText::GetText(LNString *text) const
{
    if (!text)
        return finish(LNERR_INVALID_ARGUMENT);
    if (!m_text)
        return finish(LNERR_NULL_OBJECT);
    if (m_item)
        if (const LNSTATUS f = m_item->fault("LNRichText::GetText"))
            return finish(f);
    *text = LNString(m_text->plain.toUtf8());
    return LNNOERROR;
}

LNSTATUS LNRichText::GetText(LNString *text, const LNRTCursor &start) const
{
    LNRTCursor end;
    if (const LNSTATUS status = GetEndCursor(&end))
        return status;
    LNRTCursor next;
    const LNSTATUS status = GetText(start, end, text, &next);
    if (status)
        return status;
    // A next short of the end means the byte budget was reached. The warning is returned, not
    // raised through finish.
    return next.m_position < end.m_position ? LNWARN_TOO_MUCH_TEXT : LNNOERROR;
}

LNSTATUS LNRichText::GetText(const LNRTCursor &start, const LNRTCursor &end, LNString *text, LNRTCursor *next) const
{
    if (!text)
        return finish(LNERR_INVALID_ARGUMENT);
    if (const LNSTATUS status = checkRange(start, end, "LNRichText::GetText"))
        return finish(status);
    const QString &plain = m_text->plain;
    const qsizetype from = start.m_position;
    // An end before the start is treated as the start, so the piece is empty rather than an error.
    const qsizetype to = std::max<qsizetype>(from, end.m_position);
    const qsizetype units = unitsWithin(plain, from, to, kMaxReadBytes);
    *text = LNString(QStringView(plain).mid(from, units).toUtf8());
    if (next) {
        next->m_text = m_text;
        // from and units are read before next is written, so next may be the very object passed as
        // start.
        next->m_position = LNINT(from + units);
    }
    return LNNOERROR;
}

LNSTATUS LNRichText::Export(const LNString &path, const LNString &, const LNRTCursor &start, const LNRTCursor &end,
                            const LNString &format) const
{
    return Export(path, start, end, format);
}

LNSTATUS LNRichText::Export(const LNString &path, const LNRTCursor &start, const LNRTCursor &end,
                            const LNString &format) const
{
    if (const LNSTATUS status = checkRange(start, end, "LNRichText::Export"))
        return finish(status);
    // The format name is matched without regard to case, so "rtf" and "Txt" are accepted.
    const QByteArray kind = format.bytes().toUpper();
    if (kind != "RTF" && kind != "TXT")
        return finish(LNERR_EXPORT_FORMAT);
    const qsizetype from = start.m_position;
    const qsizetype to = std::max<qsizetype>(from, end.m_position);
    // Only the full range keeps the document's formatting in RTF. TXT always writes the plain
    // slice as it is rendered.
    const bool whole = from == 0 && to == m_text->plain.size();
    const QString text = m_text->plain.mid(from, to - from);
    QByteArray bytes;
    if (kind == "TXT") {
        bytes = toWindows1252(text);
    } else if (whole) {
        bytes = richtext::toRtf(m_text->document);
    } else {
        // Part of the text: its paragraphs, without their formatting.
        richtext::Document part;
        QString body = text;
        // CR LF paragraph ends become a single LF and a trailing one is dropped. So "a\r\nb\r\n"
        // gives two paragraphs, "a" and "b", and no empty last one.
        body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (body.endsWith(QLatin1Char('\n')))
            body.chop(1);
        for (const QString &line : body.split(QLatin1Char('\n')))
            part.blocks.append(richtext::Paragraph{{richtext::TextRun{line, {}}}, richtext::Alignment::Left});
        bytes = richtext::toRtf(part);
    }
    // A rendering asked to stop is cut short: it is not written.
    if (richtext::stopRequested())
        return finish(LNERR_STOPPED);
    UnsyncedSaveFile file(QString::fromUtf8(path.bytes()));
    // A failure to open, write or commit the file is reported as LNERR_FILE_WRITE.
    if (!file.open() || !file.write(bytes) || !file.commit())
        return finish(LNERR_FILE_WRITE);
    return LNNOERROR;
}
