#include "platform/text/csv_text.h"

namespace ferry {

namespace {

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

class CsvSplitter
{
public:
    CsvSplitter(QStringView text, const CsvSyntax &syntax) : m_text(text), m_syntax(syntax) {}

    std::optional<QList<CsvLine>> split(QString *reason)
    {
        QList<CsvLine> lines;
        while (m_pos < m_text.size()) {
            if (m_syntax.lineLimit > 0 && lines.size() == m_syntax.lineLimit)
                return failWith(reason, QStringLiteral("holds more than %1 lines").arg(m_syntax.lineLimit));
            CsvLine line;
            line.number = m_line;
            if (!isLineEnd(m_text[m_pos])) {
                for (;;) {
                    if (m_syntax.lineFieldLimit > 0 && line.fields.size() == m_syntax.lineFieldLimit)
                        return failWith(reason, QStringLiteral("holds more than %1 fields on line %2")
                                                    .arg(m_syntax.lineFieldLimit)
                                                    .arg(line.number));
                    std::optional<QString> field = readField(line.fields.size() + 1 == m_syntax.mostFields);
                    if (!field)
                        return failWith(reason, m_reason);
                    line.fields.append(std::move(*field));
                    if (m_pos == m_text.size() || m_text[m_pos] != u',')
                        break;
                    ++m_pos;
                }
            }
            skipLineEnd();
            lines.append(std::move(line));
        }
        return lines;
    }

private:
    // The field at the position, which then stands on the comma or line end
    // after it, or at the end of the text.
    std::optional<QString> readField(bool last)
    {
        const qsizetype fieldLine = m_line;
        QString field;
        if (m_syntax.quotes == CsvQuotes::Enclose && m_pos < m_text.size() && m_text[m_pos] == u'"') {
            ++m_pos;
            for (;;) {
                const qsizetype quote = m_text.indexOf(u'"', m_pos);
                if (quote < 0)
                    return fail(QStringLiteral("holds a quoted field that begins on line %1 and is not closed").arg(fieldLine));
                const QStringView part = m_text.sliced(m_pos, quote - m_pos);
                countLineEnds(part);
                if (!append(field, part, fieldLine))
                    return std::nullopt;
                m_pos = quote + 1;
                if (m_pos < m_text.size() && m_text[m_pos] == u'"') {
                    if (!append(field, u"\"", fieldLine))
                        return std::nullopt;
                    ++m_pos;
                    continue;
                }
                break;
            }
        }
        qsizetype end = m_pos;
        while (end < m_text.size() && !isLineEnd(m_text[end]) && (last || m_text[end] != u','))
            ++end;
        if (!append(field, m_text.sliced(m_pos, end - m_pos), fieldLine))
            return std::nullopt;
        m_pos = end;
        return field;
    }

    bool append(QString &field, QStringView part, qsizetype fieldLine)
    {
        if (field.size() + part.size() > m_syntax.fieldLimit) {
            fail(QStringLiteral("holds a field of more than %1 characters on line %2").arg(m_syntax.fieldLimit).arg(fieldLine));
            return false;
        }
        field += part;
        return true;
    }

    // Counts the lines that end inside a quoted field.
    void countLineEnds(QStringView part)
    {
        for (qsizetype i = 0; i < part.size(); ++i)
            if (part[i] == u'\n' || (part[i] == u'\r' && (i + 1 == part.size() || part[i + 1] != u'\n')))
                ++m_line;
    }

    // Steps over the line end at the position (CR LF, LF or CR), if any.
    void skipLineEnd()
    {
        if (m_pos == m_text.size())
            return;
        if (m_text[m_pos] == u'\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\n')
            ++m_pos;
        ++m_pos;
        ++m_line;
    }

    std::nullopt_t fail(const QString &reason)
    {
        m_reason = reason;
        return std::nullopt;
    }

    static std::nullopt_t failWith(QString *reason, const QString &text)
    {
        if (reason)
            *reason = text;
        return std::nullopt;
    }

    QStringView m_text;
    CsvSyntax m_syntax;
    qsizetype m_pos = 0;
    qsizetype m_line = 1;
    QString m_reason;
};

} // namespace

std::optional<QList<CsvLine>> splitCsvLines(QStringView text, const CsvSyntax &syntax, QString *reason)
{
    return CsvSplitter(text, syntax).split(reason);
}

} // namespace ferry
