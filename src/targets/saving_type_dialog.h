#pragma once

// "Add/Modify Saving Type and Location": the target of the job rows chosen in
// the advanced mode of the source page, as a saving type token and a location:
//   "PST"         PST files in the folder chosen with Browse;
//   "ES"          an Exchange mailbox;
//   "ES2013"      the same on Exchange 2013 or later;
//   "ES2013&ESM"  the same with a manually configured Outlook profile.
// The page stores a mailbox row's location as server, user name and password
// joined by backslashes, and the saving run splits it at the first two: so a
// server may not hold a backslash, and the user name must be user@domain
// without one (a "DOMAIN\user" name is refused). A password may hold anything.
//
// OK in Exchange mode also sets the job's Exchange 2013 and manual-profile
// switches; the saving run sets them again from each row's token.

#include <QDialog>

class CHoverBitmapButton;
class CJobSettings;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CSavingTypeDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CSavingTypeDlg(CJobSettings &frame, QWidget *parent = nullptr);

    QString GetSavingType() const { return m_strSavingType; }
    QString GetSavingLocation() const { return m_strSavingLocation; }
    QString GetServer() const { return m_strServer; }
    QString GetUserName() const { return m_strUserName; }
    QString GetPassword() const { return m_strPassword; }

    void accept() override;

    QRadioButton *m_pstChoice;
    QLineEdit *m_location;
    CHoverBitmapButton *m_browse;
    QRadioButton *m_exchangeChoice;
    QLineEdit *m_server;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QCheckBox *m_exchange2013;
    QLabel *m_help;
    QLabel *m_helpBracket;
    QCheckBox *m_manualProfile;
    QPushButton *m_ok;
    QPushButton *m_cancel;

Q_SIGNALS:
    // The "Help" link asks for a help topic.
    void helpRequested(int topic);

private:
    // "Save in Exchange Server" (true) or "Save in PST".
    void ChooseSavingType(bool exchange);
    void Exchange2013Clicked(bool checked);
    void Browse();

    CJobSettings &m_frame;
    QString m_strSavingType = QStringLiteral("PST");
    int m_bExchange2013Option = 0;
    int m_bManualProfileOption = 0;
    QString m_strServer;
    QString m_strSavingLocation;
    QString m_strUserName;
    QString m_strPassword;
};
