/*
 * Splits CSV text that arrives in pieces into numbered lines of fields. A state machine drives it:
 * LineStart, FieldStart, Unquoted, Quoted and QuoteInQuoted. The state and the open line and field
 * are kept between add calls, so a field, a quoted run or a CR LF pair may straddle two pieces.
 * add consumes characters and finish closes a last line that has no line end. The bounds are
 * checked in beginLine, beginField and append, and the first one crossed goes through fail. After
 * that, every later add and finish gives nothing. splitCsvLines is the same reading with the whole
 * text as one piece.
 */
#include "platform/text/csv_text.h"

#include <utility>

namespace ferry {

namespace {

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

} // namespace

bool CsvSplitter::add(QStringView piece)
{
    if (m_failed)
        return false;
    qsizetype i = 0;
    const qsizetype n = piece.size();
    while (i < n) {
        switch (m_state) {
        case State::LineStart: {
            const QChar c = piece[i];
            if (std::exchange(m_afterCr, false) && c == u'\n') {
                ++i;
                break;
            }
            // The line bound is checked before anything of the line is kept, so empty lines count
            // toward it too.
            if (!beginLine())
                return false;
            if (isLineEnd(c)) {
                // An empty line has no fields.
                endLine(c);
                ++i;
            } else if (!beginField()) {
                return false;
            }
            break;
        }
        case State::FieldStart:
            // With Ordinary quotes, or a first character that is no quote, nothing is consumed:
            // Unquoted looks at the same character again, so an empty field followed by a comma or
            // line end is handled there.
            if (m_syntax.quotes == CsvQuotes::Enclose && piece[i] == u'"') {
                m_state = State::Quoted;
                m_quotedCr = false;
                ++i;
            } else {
                m_state = State::Unquoted;
            }
            break;
        case State::Unquoted: {
            qsizetype end = i;
            // Once m_lastField is set, commas no longer end the field. With mostFields 2, "a,b,c"
            // gives "a" and "b,c".
            while (end < n && !isLineEnd(piece[end]) && (m_lastField || piece[end] != u','))
                ++end;
            if (!append(piece.sliced(i, end - i)))
                return false;
            i = end;
            // The piece ended inside the field: the state stays Unquoted and the next piece
            // extends the same field.
            if (i == n)
                break;
            const QChar c = piece[i++];
            // The field is appended before beginField runs, so its count of fields includes it.
            endField();
            if (c == u',') {
                if (!beginField())
                    return false;
            } else {
                endLine(c);
            }
            break;
        }
        case State::Quoted: {
            // Everything up to the next quote is taken in one step, commas and line ends included.
            // Its line ends still advance m_lineNumber, so later lines keep the numbers of the
            // text.
            const qsizetype quote = piece.indexOf(u'"', i);
            const qsizetype end = quote < 0 ? n : quote;
            const QStringView part = piece.sliced(i, end - i);
            countQuotedLineEnds(part);
            if (!append(part))
                return false;
            i = end;
            if (quote >= 0) {
                m_state = State::QuoteInQuoted;
                ++i;
            }
            break;
        }
        case State::QuoteInQuoted:
            // A character other than a quote is not consumed here; Unquoted reads it. So "ab"c,
            // gives the field abc, and a comma or line end right after the closing quote ends the
            // field normally.
            if (piece[i] == u'"') {
                // "" stands for one quote, and the field stays quoted.
                if (!append(u"\""))
                    return false;
                m_state = State::Quoted;
                // The last character inside the quotes is now a quote, so an LF that follows
                // counts as a line end of its own.
                m_quotedCr = false;
                ++i;
            } else {
                // What follows the closing quote up to the next comma belongs to the field too.
                m_state = State::Unquoted;
            }
            break;
        }
    }
    return true;
}

std::optional<QList<CsvLine>> CsvSplitter::finish()
{
    if (m_failed)
        return std::nullopt;
    switch (m_state) {
    case State::LineStart:
        break;
    case State::Quoted:
        fail(QStringLiteral("holds a quoted field that begins on line %1 and is not closed").arg(m_fieldLine));
        return std::nullopt;
    // FieldStart here means the text ended right after a comma: "a," ends with an empty second
    // field. QuoteInQuoted means it ended right after the closing quote.
    case State::FieldStart:
    case State::Unquoted:
    case State::QuoteInQuoted:
        // A last line without a line end is a line too.
        endField();
        m_lines.append(std::move(m_current));
        m_state = State::LineStart;
        break;
    }
    return std::move(m_lines);
}

bool CsvSplitter::beginLine()
{
    // The size is compared before the line is added, so exactly lineLimit lines pass. With
    // lineLimit 2, "a\nb\n" is read, while "a\nb\nc" fails at c. A line end at the very end starts
    // no line.
    if (m_syntax.lineLimit > 0 && m_lines.size() == m_syntax.lineLimit)
        return fail(QStringLiteral("holds more than %1 lines").arg(m_syntax.lineLimit));
    m_current = CsvLine{m_lineNumber, {}};
    return true;
}

bool CsvSplitter::beginField()
{
    if (m_syntax.lineFieldLimit > 0 && m_current.fields.size() == m_syntax.lineFieldLimit)
        return fail(QStringLiteral("holds more than %1 fields on line %2")
                        .arg(m_syntax.lineFieldLimit)
                        .arg(m_current.number));
    m_fieldLine = m_lineNumber;
    // With mostFields 0, size plus one is never 0, so no field is ever the last.
    m_lastField = m_current.fields.size() + 1 == m_syntax.mostFields;
    m_state = State::FieldStart;
    return true;
}

void CsvSplitter::endField()
{
    m_current.fields.append(std::exchange(m_field, QString()));
}

void CsvSplitter::endLine(QChar lineEnd)
{
    m_lines.append(std::move(m_current));
    m_current = CsvLine();
    // A CR LF pair advances the number once, because its LF is skipped at LineStart.
    ++m_lineNumber;
    m_afterCr = lineEnd == u'\r';
    m_state = State::LineStart;
}

bool CsvSplitter::append(QStringView part)
{
    // The check comes before the append, so a field is never stored longer than fieldLimit, even
    // when it comes in several parts. A field of exactly fieldLimit characters passes.
    if (m_field.size() + part.size() > m_syntax.fieldLimit)
        return fail(QStringLiteral("holds a field of more than %1 characters on line %2")
                        .arg(m_syntax.fieldLimit)
                        .arg(m_fieldLine));
    m_field += part;
    return true;
}

// Counts the lines that end inside quotes: at CR LF, LF or CR.
void CsvSplitter::countQuotedLineEnds(QStringView part)
{
    for (const QChar c : part) {
        // An LF right after a CR is the same line end and is not counted again. m_quotedCr carries
        // across parts and pieces.
        if (c == u'\r' || (c == u'\n' && !m_quotedCr))
            ++m_lineNumber;
        m_quotedCr = c == u'\r';
    }
}

bool CsvSplitter::fail(const QString &reason)
{
    m_failed = true;
    m_reason = reason;
    return false;
}

std::optional<QList<CsvLine>> splitCsvLines(QStringView text, const CsvSyntax &syntax, QString *reason)
{
    CsvSplitter splitter(syntax);
    std::optional<QList<CsvLine>> lines;
    if (splitter.add(text))
        lines = splitter.finish();
    // The reason is taken whether add or finish failed, since finish runs only after add
    // succeeded.
    if (!lines && reason)
        *reason = splitter.reason();
    return lines;
}

} // namespace ferry
