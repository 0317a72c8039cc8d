#pragma once
// The lines and fields of CSV text: fields separated by commas, lines ending at
// CR LF, LF or CR (the line end is not part of the line). A last line without a
// line end is a line too; an empty text has no lines, and an empty line has no
// fields ("a," has two, the second empty).
//
// Reading is linear in the text, and every field is bounded: a field longer
// than the bound, or a quoted field that is never closed, makes the whole text
// unreadable, with the line it starts on named.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace ferry {

enum class CsvQuotes {
    // A double quote is an ordinary character; a field runs to the next comma.
    Ordinary,
    // A field that begins with a double quote runs to the next quote that is
    // not doubled ("" stands for one quote), commas and line ends included; what
    // follows the closing quote up to the next comma belongs to the field too.
    // A quote anywhere else is an ordinary character.
    Enclose,
};

struct CsvSyntax {
    CsvQuotes quotes = CsvQuotes::Enclose;
    // The most fields of a line, the last of them running to the end of the
    // line, commas included; 0 for no most.
    qsizetype mostFields = 0;
    // The most characters of one field.
    qsizetype fieldLimit = 8192;
    // The most lines of the text, and the most fields of one line; 0 for no
    // most.
    qsizetype lineLimit = 0;
    qsizetype lineFieldLimit = 0;
};

struct CsvLine {
    qsizetype number = 0; // the line of the text it begins on, from 1
    QStringList fields;
};

// The lines of the text; nothing, with *reason, when it cannot be read: what
// the text "holds a field of more than 8192 characters on line 3", "holds a
// quoted field that begins on line 3 and is not closed", "holds more than
// 200000 lines" or "holds more than 16 fields on line 3".
std::optional<QList<CsvLine>> splitCsvLines(QStringView text, const CsvSyntax &syntax, QString *reason = nullptr);

// The same reading of a text that comes a piece at a time (a file read a block
// at a time): the pieces read as their whole text does, and the reading ends
// at the first bound the text crosses, whatever follows. A field is refused as
// soon as it is longer than the bound, also a quoted one that is never closed.
class CsvSplitter
{
public:
    explicit CsvSplitter(const CsvSyntax &syntax) : m_syntax(syntax) {}

    // Reads the next piece; false, with reason(), when the text read so far
    // crosses a bound. Nothing more is read after that.
    bool add(QStringView piece);
    // The text has ended: its lines; nothing, with reason(), when it cannot be
    // read.
    std::optional<QList<CsvLine>> finish();
    QString reason() const { return m_reason; }

private:
    enum class State {
        LineStart,     // before the first character of a line
        FieldStart,    // before the first character of a field
        Unquoted,      // in a field, up to its comma or line end
        Quoted,        // inside the quotes of a field
        QuoteInQuoted, // after a quote inside the quotes: a doubled quote or the closing one
    };

    bool beginLine();
    bool beginField();
    void endField();
    void endLine(QChar lineEnd);
    bool append(QStringView part);
    void countQuotedLineEnds(QStringView part);
    bool fail(const QString &reason);

    CsvSyntax m_syntax;
    State m_state = State::LineStart;
    QList<CsvLine> m_lines;
    CsvLine m_current;
    QString m_field;
    qsizetype m_fieldLine = 0;
    bool m_lastField = false;
    qsizetype m_lineNumber = 1;
    // The last line ended at a CR: an LF that follows belongs to that line end.
    bool m_afterCr = false;
    // The last character read inside quotes was a CR.
    bool m_quotedCr = false;
    bool m_failed = false;
    QString m_reason;
};

} // namespace ferry
