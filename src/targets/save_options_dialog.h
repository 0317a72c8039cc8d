#pragma once

// "Save Options": which kind of target a migration writes to, a PST file, an
// Exchange mailbox or an Office 365 mailbox. OK writes the choice into the job
// settings at once (target kind 1, 2 or 3) and keeps it for the caller; Cancel
// changes nothing. PST is chosen at start. The Office 365 choice is hidden as
// the dialog ships; ShowOffice365Choice() offers it.

#include <QDialog>

class CJobSettings;
class QLabel;
class QRadioButton;
class QPushButton;

class CSaveOptionsDlg : public QDialog
{
public:
    explicit CSaveOptionsDlg(CJobSettings &frame, QWidget *parent = nullptr);

    void ShowOffice365Choice();

    int IsPst() const { return m_bPst; }
    int IsOffice365() const { return m_bOffice365; }

    void accept() override;

    QLabel *m_title;
    QRadioButton *m_pstChoice;
    QRadioButton *m_exchangeChoice;
    QRadioButton *m_office365Choice;
    QPushButton *m_ok;
    QPushButton *m_cancel;

private:
    CJobSettings &m_frame;
    int m_bPst = 0;
    int m_bOffice365 = 0;
};
