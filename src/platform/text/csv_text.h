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

} // namespace ferry
