/*
 * Tests the CSV splitter, which turns text into numbered lines of fields or refuses it with a
 * reason naming a line. The syntax sets how quotes work, after which field the rest of a line is
 * one field, and bounds on field length, lines and fields per line. Every case goes through split,
 * which compares splitting the whole text at once with feeding the same text to a CsvSplitter in
 * pieces, so no result may depend on where a piece ends.
 */
#include "platform/text/csv_text.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <vector>

using ferry::CsvQuotes;
using ferry::CsvSyntax;

namespace {

// Each line as "number: field|field|...".
QStringList shown(const QList<ferry::CsvLine> &lines)
{
    QStringList texts;
    for (const ferry::CsvLine &line : lines)
        texts.append(QStringLiteral("%1: %2").arg(line.number).arg(line.fields.join(u'|')));
    return texts;
}

QStringList shown(const std::optional<QList<ferry::CsvLine>> &lines, const QString &reason)
{
    return lines ? shown(*lines) : QStringList{QStringLiteral("refused: ") + reason};
}

// The text split whole; split in two pieces at every place, and a character at
// a time, it gives the same.
QStringList split(const QString &text, const CsvSyntax &syntax)
{
    QString reason;
    const QStringList whole = shown(ferry::splitCsvLines(text, syntax, &reason), reason);
    // There is a cut at each place from 0 to the text's size, so an empty first piece and an empty
    // last piece are fed too.
    std::vector<QList<QStringView>> splits;
    for (qsizetype at = 0; at <= text.size(); ++at)
        splits.push_back({QStringView(text).first(at), QStringView(text).sliced(at)});
    QList<QStringView> single;
    for (qsizetype i = 0; i < text.size(); ++i)
        single.append(QStringView(text).sliced(i, 1));
    splits.push_back(single);
    for (const QList<QStringView> &pieces : splits) {
        ferry::CsvSplitter splitter(syntax);
        bool read = true;
        for (const QStringView piece : pieces)
            read = read && splitter.add(piece);
        const std::optional<QList<ferry::CsvLine>> lines = read ? splitter.finish() : std::nullopt;
        EXPECT_EQ(shown(lines, splitter.reason()), whole)
            << "in " << pieces.size() << " pieces, the first of " << pieces.first().size() << " characters";
    }
    return whole;
}

TEST(CsvText, LinesEndAtCrLfLfOrCrAndFieldsAtCommas)
{
    const CsvSyntax quoted{CsvQuotes::Enclose};
    // Lines are numbered by where they begin in the text, so a line end inside quotes still
    // counts: in the quoted CR LF case the second line is numbered 3. An empty line has no fields,
    // while a trailing comma gives an empty last field.
    const struct {
        const char *name;
        QString text;
        QStringList lines;
    } cases[] = {
        {"nothing", "", {}},
        {"CR LF, LF and CR", "a,b\r\nc\nd,\re", {"1: a|b", "2: c", "3: d|", "4: e"}},
        {"a last line end adds no line", "a\r\n", {"1: a"}},
        {"empty lines have no fields", "\r\n\n\r\r\nx", {"1: ", "2: ", "3: ", "4: ", "5: x"}},
        {"CR CR LF is two lines", "a\r\r\nb", {"1: a", "2: ", "3: b"}},
        {"nothing is trimmed", " a , b ", {"1:  a | b "}},
        {"an empty last field", "a,", {"1: a|"}},
        {"quotes around a comma", "\"a,b\",c", {"1: a,b|c"}},
        {"doubled quotes", "\"say \"\"hi\"\"\",x", {"1: say \"hi\"|x"}},
        {"a quote inside a field is text", "a\"b,c", {"1: a\"b|c"}},
        {"text after the closing quote", "\"a\"b,c", {"1: ab|c"}},
        {"an empty quoted field", "\"\",x", {"1: |x"}},
        {"a quoted CR LF", "\"/pst/a\r\nb.pst\",x\r\nnext", {"1: /pst/a\r\nb.pst|x", "3: next"}},
        {"a quoted LF and CR", "\"a\nb\rc\",x\ry", {"1: a\nb\rc|x", "4: y"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(split(c.text, quoted), c.lines) << c.name;
}

TEST(CsvText, OrdinaryQuotesAndALastFieldThatRunsToTheLineEnd)
{
    // The 3 makes the third field take the rest of the line, commas included. With ordinary quotes
    // a quote is plain text, so a comma or a line end between quotes still splits.
    const CsvSyntax jobList{CsvQuotes::Ordinary, 3};
    EXPECT_EQ(split("\"a,b\",c\r\n/a.nsf,PST,/out,2024,,\r/b.nsf", jobList),
              QStringList({"1: \"a|b\"|c", "2: /a.nsf|PST|/out,2024,,", "3: /b.nsf"}));
    EXPECT_EQ(split("\"a\nb\"", jobList), QStringList({"1: \"a", "2: b\""}));
}

// A field past the bound, more lines or fields on a line than the bounds, or a
// quote never closed, makes the text unreadable, with its line named.
TEST(CsvText, TextPastABoundOrAnOpenQuoteIsRefusedWithItsLine)
{
    const CsvSyntax small{CsvQuotes::Enclose, 0, 4};
    // Bounds count decoded characters: "ab""c" is four and passes, "ab""cd" is five and is
    // refused. An open quote that grows past the field bound is refused for its length, not as
    // unclosed. A record that spans lines is named by the line it begins on.
    const struct {
        const char *name;
        QString text;
        CsvSyntax syntax;
        QString result;
    } cases[] = {
        {"a field at the bound", "abcd,\"ab\"\"c\"\r\n", small, "1: abcd|ab\"c"},
        {"a field past the bound", "a\nb\nabcde,x", small, "refused: holds a field of more than 4 characters on line 3"},
        {"a quoted field past the bound", "\"ab\"\"cd\"", small, "refused: holds a field of more than 4 characters on line 1"},
        {"a last field past the bound", "a,b,c,d,e", {CsvQuotes::Ordinary, 2, 4}, "refused: holds a field of more than 4 characters on line 1"},
        {"a quote never closed", "a,b\r\n\"c,d\r\ne,f\r\n", {CsvQuotes::Enclose},
         "refused: holds a quoted field that begins on line 2 and is not closed"},
        {"lines at the bound", "a\r\n", {CsvQuotes::Enclose, 0, 4, 1}, "1: a"},
        {"more lines than the bound", "a\r\n\r\n", {CsvQuotes::Enclose, 0, 4, 1}, "refused: holds more than 1 lines"},
        {"fields at the bound", "a,\"b,c\"", {CsvQuotes::Enclose, 0, 4, 0, 2}, "1: a|b,c"},
        {"more fields on a line than the bound", "a\n\"x\ny\",b,c", {CsvQuotes::Enclose, 0, 4, 0, 2},
         "refused: holds more than 2 fields on line 2"},
        {"a quote never closed past the bound", "a\n\"bcdef", small, "refused: holds a field of more than 4 characters on line 2"},
        {"a quote closed on a later line", "a\r\nb,\"c\r\nd\"\r\n\"e", {CsvQuotes::Enclose},
         "refused: holds a quoted field that begins on line 4 and is not closed"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(split(c.text, c.syntax), QStringList{c.result}) << c.name;
}

} // namespace
