#pragma once

#include <QDialogButtonBox>
#include <QString>

#include <initializer_list>

class QDialog;
class QLabel;
class QPushButton;
class QTableView;
class QTreeView;
class QWidget;

// The target dialogs paint a white background under their labels and boxes.
void PaintDialogWhite(QWidget *dialog);

// A label that looks like a hyperlink and opens nothing by itself; the dialog
// reacts to its linkActivated signal.
QLabel *NewLinkLabel(const char *text, QWidget *parent);

// The accept and Cancel buttons of a dialog, wired to its accept() and
// reject(). One of them is the default button, which Enter presses.
enum class DefaultButton { Accept, Cancel };
struct DialogButtons {
    QDialogButtonBox *box;
    QPushButton *accept;
    QPushButton *cancel;
};
DialogButtons NewDialogButtons(QDialog *dialog, const QString &acceptText, DefaultButton defaultButton);

void SetEnabled(std::initializer_list<QWidget *> widgets, bool enabled);

// Widens each column of the list to what its caption and its cells need in the
// list's font, never narrower than its first design in `least` (pixels, one
// width per column from the first).
void FitColumnsToContents(QTreeView *list, std::initializer_list<int> least);
void FitColumnsToContents(QTableView *list, std::initializer_list<int> least);

// The width a list whose columns share it equally (QHeaderView::Stretch) needs
// to show every column's caption and cells whole, also beside its vertical
// scroll bar.
int StretchedColumnsWidth(const QTableView *list);
