#include "targets/dialog_look.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

void PaintDialogWhite(QWidget *dialog)
{
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, Qt::white);
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
}

QLabel *NewLinkLabel(const char *text, QWidget *parent)
{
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
    if (defaultButton == DefaultButton::Accept) {
        buttons.accept->setDefault(true);
    } else {
        buttons.accept->setAutoDefault(false);
        buttons.cancel->setDefault(true);
    }
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

void SetEnabled(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *widget : widgets)
        widget->setEnabled(enabled);
}
