#pragma once

// Dialogs of the wizard that only their own buttons may end: Enter and Esc do
// nothing in them (no default button is pressed, the dialog stays open).

#include <QKeyEvent>

// True for the keys such a dialog swallows.
inline bool IsEnterOrEscape(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape;
}
