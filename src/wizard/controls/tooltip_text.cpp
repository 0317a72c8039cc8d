#include "wizard/controls/tooltip_text.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace ferry::controls {

QString WrappingTooltip(const QString &text)
{
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void ShowTooltip(QWidget *widget, const QHelpEvent *event, const QString &text, bool active)
{
    if (!active || text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(event->globalPos(), WrappingTooltip(text), widget, widget->rect());
}

} // namespace ferry::controls
