#pragma once

// "Office 365 Login Details": the user ID and password of the Office 365
// account the listed files are migrated into. OK refuses an empty field and
// takes both as typed, but refuses a user ID that holds a text the directory
// helpers' layouts give a meaning (targets/protocol/helper_syntax.h); Cancel is
// the default button, so Enter in a field cancels.
//
// An Office 365 run logs on the way an Exchange run does, to the Office 365
// service with the Office 365 user ID and password: ApplyToJob writes both the
// Office 365 credentials (which the mapping dialog lists the tenant with) and
// that logon into the job.

#include <QDialog>

class CJobSettings;
class QLineEdit;
class QPushButton;

// The server an Office 365 run logs on to.
inline const QString kOffice365LogonServer = QStringLiteral("outlook.office365.com");

class COffice365LoginDlg : public QDialog
{
public:
    explicit COffice365LoginDlg(QWidget *parent = nullptr);

    QString GetUserId() const { return m_strUserId; }
    QString GetPassword() const { return m_strPassword; }

    void ApplyToJob(CJobSettings &job) const;

    void accept() override;

    QLineEdit *m_userId;
    QLineEdit *m_password;
    QPushButton *m_ok;
    QPushButton *m_cancel;

private:
    QString m_strUserId;
    QString m_strPassword;
};
