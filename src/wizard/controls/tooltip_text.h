#pragma once

// The tooltip of the program's buttons: shown over the whole button while active,
// long texts wrapped.

#include <QString>

class QEvent;
class QWidget;

namespace ferry::controls {

class ButtonTooltip
{
public:
    // A second call replaces the text; active false keeps the tip from showing.
    void Set(const QString &text, bool active)
    {
        m_text = text;
        m_active = active;
    }
    QString Text() const { return m_text; }

    // Shows (or hides) the tip for the widget's tooltip event; false for any
    // other event.
    bool Handle(QWidget *widget, QEvent *event) const;

private:
    QString m_text;
    bool m_active = false;
};

// The text as the tooltip shows it: rich text (so that it wraps), with the
// characters of the text kept as typed.
QString WrappingTooltip(const QString &text);

} // namespace ferry::controls
