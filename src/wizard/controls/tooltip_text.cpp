/*
 * Builds the wrapped rich-text tooltip from a button's text, and shows it over the whole widget,
 * or hides any tip, when the widget's tooltip event arrives.
 */
#include "wizard/controls/tooltip_text.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace ferry::controls {

QString WrappingTooltip(const QString &text)
{
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

bool ButtonTooltip::Handle(QWidget *widget, QEvent *event) const
{
    if (event->type() != QEvent::ToolTip)
        return false;
    // An inactive or empty tip hides any shown tip, and the event still counts as handled (true).
    if (!m_active || m_text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), WrappingTooltip(m_text), widget,
                           widget->rect());
    return true;
}

} // namespace ferry::controls
