#pragma once

// "Office 365 Login Details": the user ID and password of the Office 365
// account the listed files are migrated into. OK refuses an empty field and
// takes both as typed; Cancel is the default button, so Enter in a field
// cancels.

#include <QDialog>

class QLineEdit;
class QPushButton;

class COffice365LoginDlg : public QDialog
{
public:
    explicit COffice365LoginDlg(QWidget *parent = nullptr);

    QString GetUserId() const { return m_strUserId; }
    QString GetPassword() const { return m_strPassword; }

    void accept() override;

    QLineEdit *m_userId;
    QLineEdit *m_password;
    QPushButton *m_ok;
    QPushButton *m_cancel;

private:
    QString m_strUserId;
    QString m_strPassword;
};
