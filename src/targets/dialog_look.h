#pragma once

class QWidget;
class QLabel;

// The target dialogs paint a white background under their labels and boxes.
void PaintDialogWhite(QWidget *dialog);

// A label that looks like a hyperlink and opens nothing by itself; the dialog
// reacts to its linkActivated signal.
QLabel *NewLinkLabel(const char *text, QWidget *parent);
