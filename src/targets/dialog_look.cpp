/*
 * Gives the dialogs a shared look: a white background, link-styled labels, an accept and Cancel
 * button pair with a chosen default, and column widths fitted to their captions and cells.
 * FitColumnsToContents and StretchedColumnsWidth both measure each column as the larger of its
 * caption hint and its widest cell.
 */
#include "targets/dialog_look.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

namespace {

// What a column needs: its caption's width and its widest cell's.
int ColumnNeed(const QAbstractItemView *list, const QHeaderView *header, int column)
{
    // A hidden header adds nothing, so only the cells count.
    return std::max(header->isHidden() ? 0 : header->sectionSizeHint(column), list->sizeHintForColumn(column));
}

// Widens each shown column of the list, through its header, as
// FitColumnsToContents says.
void FitColumns(const QAbstractItemView *list, QHeaderView *header, std::initializer_list<int> least)
{
    int column = 0;
    // The least widths apply to columns 0, 1, 2 and so on, in order; a hidden column is skipped
    // but still uses up its entry, and columns past the list are left alone.
    for (const int width : least) {
        if (!header->isSectionHidden(column))
            header->resizeSection(column, std::max(width, ColumnNeed(list, header, column)));
        ++column;
    }
}

} // namespace

void PaintDialogWhite(QWidget *dialog)
{
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, Qt::white);
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
}

QLabel *NewLinkLabel(const char *text, QWidget *parent)
{
    // The text is HTML-escaped so characters such as "<" show as typed; the "#" link with external
    // opening off leaves any click to the caller's linkActivated handler.
    auto *label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(QString::fromUtf8(text).toHtmlEscaped()),
                             parent);
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(false);
    return label;
}

DialogButtons NewDialogButtons(QDialog *dialog, const QString &acceptText, DefaultButton defaultButton)
{
    auto *box = new QDialogButtonBox(dialog);
    DialogButtons buttons{box, box->addButton(acceptText, QDialogButtonBox::AcceptRole),
                          box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)};
    // With DefaultButton::Accept, Enter accepts; otherwise Enter cancels, and turning off
    // auto-default keeps the accept button from taking the default when it gets focus.
    if (defaultButton == DefaultButton::Accept) {
        buttons.accept->setDefault(true);
    } else {
        buttons.accept->setAutoDefault(false);
        buttons.cancel->setDefault(true);
    }
    // The box's roles are wired to the dialog, so a subclass's accept override runs on the accept
    // button.
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

void SetEnabled(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *widget : widgets)
        widget->setEnabled(enabled);
}

void FitColumnsToContents(QTreeView *list, std::initializer_list<int> least)
{
    FitColumns(list, list->header(), least);
}

void FitColumnsToContents(QTableView *list, std::initializer_list<int> least)
{
    FitColumns(list, list->horizontalHeader(), least);
}

int StretchedColumnsWidth(const QTableView *list)
{
    const QHeaderView *header = list->horizontalHeader();
    int widest = 0;
    for (int column = 0; column < header->count(); ++column)
        widest = std::max(widest, ColumnNeed(list, header, column));
    // The vertical scroll bar, which a list too short for its rows shows, takes its share.
    const int scrollBar = list->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
        ? 0
        : list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // Stretched columns share the width equally, so the widest need sets every column: needs of
    // 120 and 80 give 240 plus both frame edges and any scroll bar.
    return widest * header->count() + 2 * list->frameWidth() + scrollBar;
}
