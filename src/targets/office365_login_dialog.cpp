/*
 * Asks for an Office 365 user ID and password. OK only closes the dialog when both are filled and
 * the ID holds no helper syntax. ApplyToJob then copies them into the job settings, reading the
 * values that accept stored.
 */
#include "targets/office365_login_dialog.h"

#include "platform/msgbox/message_box.h"
#include "targets/dialog_look.h"
#include "targets/protocol/helper_syntax.h"
#include "wizard/job_settings.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

COffice365LoginDlg::COffice365LoginDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Office 365 Login Details"));
    PaintDialogWhite(this);

    auto *banner = new QLabel(QStringLiteral("Office 365 Login"), this);
    QFont large = banner->font();
    large.setBold(true);
    // The banner's font is bold, at 1.8 times its default size.
    large.setPointSizeF(large.pointSizeF() * 1.8);
    banner->setFont(large);

    auto *group = new QGroupBox(QStringLiteral("Office 365 Login"), this);
    m_userId = new QLineEdit(group);
    m_password = new QLineEdit(group);
    m_password->setEchoMode(QLineEdit::Password);
    auto *fields = new QGridLayout(group);
    fields->addWidget(new QLabel(QStringLiteral("User ID :"), group), 0, 0);
    fields->addWidget(m_userId, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Password :"), group), 1, 0);
    fields->addWidget(m_password, 1, 1);
    fields->addWidget(
        new QLabel(QStringLiteral("Note : Use global administrator for multiple mailbox migration"), group), 2, 0, 1,
        2);

    const DialogButtons buttons = NewDialogButtons(this, QStringLiteral("OK"), DefaultButton::Cancel);
    m_ok = buttons.accept;
    m_cancel = buttons.cancel;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addWidget(group);
    layout->addWidget(buttons.box);
}

void COffice365LoginDlg::accept()
{
    // The fields are stored before they are checked, so a refused OK still leaves these values
    // set.
    m_strUserId = m_userId->text();
    m_strPassword = m_password->text();
    if (m_strUserId.isEmpty() || m_strPassword.isEmpty()) {
        ferry::showMessageBox(QStringLiteral("Please enter the Office365 user ID and Password."),
                              ferry::MessageIcon::Information);
        return;
    }
    // Only the user ID is checked for helper syntax; the password is not.
    if (HoldsHelperSyntax(m_strUserId)) {
        ferry::showMessageBox(QStringLiteral("Please enter a valid Office365 user ID: it cannot hold a line break, "
                                             "\"<<\", \">>\" or a tag of the directory helpers."),
                              ferry::MessageIcon::Information);
        return;
    }
    // The dialog closes with Accepted only once both checks have passed.
    QDialog::accept();
}

void COffice365LoginDlg::ApplyToJob(CJobSettings &job) const
{
    // The login is stored twice: as the Office 365 credentials, and as the Exchange server, user
    // and password. The Exchange server is set to kOffice365LogonServer.
    job.SetO365Credentials(m_strUserId, m_strPassword);
    job.SetExchangeServer(kOffice365LogonServer);
    job.SetExchangeUser(m_strUserId);
    job.SetExchangePassword(m_strPassword);
}
