/*
 * Hands out the lines of a text one at a time. m_position moves past each LF, and a text that ends
 * with an LF gives no extra empty line.
 */
#include "platform/text/line_reader.h"

namespace ferry {

LineReader::LineReader(QString text, CarriageReturn carriageReturn)
    : m_text(std::move(text)), m_carriageReturn(carriageReturn)
{
}

std::optional<QString> LineReader::readLine()
{
    if (m_position >= m_text.size())
        return std::nullopt;
    const qsizetype lineFeed = m_text.indexOf(QLatin1Char('\n'), m_position);
    const qsizetype end = lineFeed < 0 ? m_text.size() : lineFeed;
    qsizetype length = end - m_position;
    // Only a line ended by an LF loses its CR; a last line without an LF keeps a trailing CR.
    if (lineFeed >= 0 && m_carriageReturn == DropCarriageReturn && length > 0
        && m_text.at(end - 1) == QLatin1Char('\r'))
        --length;
    QString line = m_text.mid(m_position, length);
    m_position = lineFeed < 0 ? m_text.size() : lineFeed + 1;
    return line;
}

} // namespace ferry
