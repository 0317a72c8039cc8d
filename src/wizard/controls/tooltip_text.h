#pragma once

// The tooltips of the program's buttons: shown over the whole button while active,
// long texts wrapped.

#include <QString>

class QHelpEvent;
class QWidget;

namespace ferry::controls {

// Shows text as the tooltip of widget for the help event, or hides any tip when
// the text is empty or the tip is not active.
void ShowTooltip(QWidget *widget, const QHelpEvent *event, const QString &text, bool active);

// The text as the tooltip shows it: rich text (so that it wraps), with the
// characters of the text kept as typed.
QString WrappingTooltip(const QString &text);

} // namespace ferry::controls
