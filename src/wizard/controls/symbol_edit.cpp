/*
 * A line edit that paints a prompt itself after the base class paints, only while the text is
 * empty, the edit lacks focus and a prompt is set. The prompt's font is fixed in the constructor,
 * so it never follows the widget's font.
 */
#include "wizard/controls/symbol_edit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

CSymbolEdit::CSymbolEdit(QWidget *parent) : QLineEdit(parent)
{
    m_fontPrompt.setFamily(QStringLiteral("Verdana"));
    m_fontPrompt.setStyleHint(QFont::SansSerif);
    m_fontPrompt.setPixelSize(14);
    m_fontPrompt.setWeight(QFont::Normal);
    m_fontPrompt.setItalic(true);
}

// Without redraw the new prompt appears at the next repaint.
void CSymbolEdit::SetPromptText(const QString &text, bool redraw)
{
    m_strPromptText = text;
    if (redraw)
        update();
}

bool CSymbolEdit::IsPromptShown() const
{
    return text().isEmpty() && !hasFocus() && !m_strPromptText.isEmpty();
}

void CSymbolEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!IsPromptShown())
        return;
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    // Removing the text margins starts the prompt where typed text would; it is then inset one
    // pixel at left, top and right.
    area = area.marginsRemoved(margins).adjusted(1, 1, -1, 0);
    QPainter painter(this);
    painter.setFont(m_fontPrompt);
    painter.setPen(m_colorPromptText);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_strPromptText);
}
