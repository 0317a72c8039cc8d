/*
 * Asks which kind of target to save into and, on OK, records the choice both in the job settings
 * and in the dialog. The three radio buttons share one button group, so only one can be checked at
 * a time. PST starts checked, and the Office 365 button stays hidden until ShowOffice365Choice()
 * is called. accept() maps the checked button to a target kind and to the IsPst/IsOffice365 flags,
 * then closes.
 */
#include "targets/save_options_dialog.h"

#include "targets/dialog_look.h"
#include "wizard/job_settings.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Builds the large bold caption shown beside a radio button. The text is read as UTF-8, and the
// size is 1.5 times the label's default point size.
QLabel *choicePicture(const char *text, QWidget *parent)
{
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.5);
    label->setFont(font);
    return label;
}

} // namespace

CSaveOptionsDlg::CSaveOptionsDlg(CJobSettings &frame, QWidget *parent) : QDialog(parent), m_frame(frame)
{
    setWindowTitle(QStringLiteral("Save Options"));
    PaintDialogWhite(this);

    m_title = new QLabel(QStringLiteral("Please select save option"), this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);

    m_pstChoice = new QRadioButton(this);
    m_exchangeChoice = new QRadioButton(this);
    m_office365Choice = new QRadioButton(QStringLiteral("Office 365"), this);
    auto *group = new QButtonGroup(this);
    for (QRadioButton *choice : {m_pstChoice, m_exchangeChoice, m_office365Choice})
        group->addButton(choice);
    m_pstChoice->setChecked(true);
    m_office365Choice->hide();

    const DialogButtons buttons = NewDialogButtons(this, QStringLiteral("OK"), DefaultButton::Accept);
    m_ok = buttons.accept;
    m_cancel = buttons.cancel;

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_title, 0, 0, 1, 2);
    layout->addWidget(m_pstChoice, 1, 0);
    layout->addWidget(choicePicture("Outlook PST", this), 1, 1);
    layout->addWidget(m_exchangeChoice, 2, 0);
    layout->addWidget(choicePicture("Exchange", this), 2, 1);
    layout->addWidget(m_office365Choice, 3, 0, 1, 2);
    layout->addWidget(buttons.box, 4, 0, 1, 2);
}

void CSaveOptionsDlg::ShowOffice365Choice()
{
    m_office365Choice->show();
}

void CSaveOptionsDlg::accept()
{
    // PST maps to kind 1 and Office 365 to kind 3. Any other choice, which is the Exchange button,
    // maps to kind 2.
    if (m_pstChoice->isChecked()) {
        m_bPst = 1;
        m_bOffice365 = 0;
        m_frame.SetTargetKind(1);
    } else if (m_office365Choice->isChecked()) {
        m_bOffice365 = 1;
        m_frame.SetTargetKind(3);
    } else {
        m_bPst = 0;
        m_bOffice365 = 0;
        m_frame.SetTargetKind(2);
    }
    QDialog::accept();
}
