/*
 * Keeps a row's five cell texts end to end in one string. m_ends marks where each of the first
 * four ends, so Text takes a slice and SetText rebuilds the string and shifts the later ends.
 */
#include "wizard/controls/mail_item_row.h"

MailItemRow::MailItemRow(const QString &firstText, int itemKind) : kind(itemKind)
{
    SetText(0, firstText);
}

QStringView MailItemRow::Text(int column) const
{
    if (column < 0 || column >= kColumnCount)
        return {};
    return QStringView(m_texts).sliced(Begin(column), End(column) - Begin(column));
}

void MailItemRow::SetText(int column, QStringView text)
{
    if (column < 0 || column >= kColumnCount)
        return;
    const int begin = Begin(column), end = End(column);
    // Built at its exact size: the row keeps no spare capacity.
    QString texts;
    texts.reserve(m_texts.size() - (end - begin) + text.size());
    texts.append(QStringView(m_texts).first(begin)).append(text).append(QStringView(m_texts).sliced(end));
    const qsizetype growth = text.size() - (end - begin);
    // Column 1 growing from 3 to 5 characters adds 2 to the ends of columns 1 to 3.
    for (int i = column; i < kColumnCount - 1; ++i)
        m_ends[i] = quint32(m_ends[i] + growth);
    m_texts = std::move(texts);
}
