#pragma once

// "Login": the domain controller, the user name with domain and the password of
// an Exchange migration. "Validate" has FerryDirList check the credentials and
// list the domain's Exchange servers; "Use existing profile" offers the Outlook
// profiles; OK asks the Outlook version and runs the domain mailbox look-up
// (QarnetExchMailbox), and closes only when that found mailboxes.
//
// Every helper runs on the dialog's worker, one at a time: while one runs,
// Validate, OK and "Use existing profile" are disabled, and closing the dialog
// stops the helper. A helper that fails is told to the user; its answer is
// never guessed from an older one.
//
// Validate and OK refuse a domain controller or user name that holds a double
// quote or a text the directory helpers' layouts give a meaning
// (targets/protocol/helper_syntax.h): it would shift the helpers' fields.
//
// The caller reads the login and the chosen server's key after OK; the dialog
// itself writes the existing profile and the Exchange 2013 and manual-profile
// switches into the job settings.

#include "targets/dialog_worker.h"
#include "targets/helper_run.h"
#include "targets/protocol/mailbox_directory.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class CJobSettings;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CExchangeLoginDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CExchangeLoginDlg(CJobSettings &frame, QWidget *parent = nullptr);
    ~CExchangeLoginDlg() override;

    // Where the helper programs are (tests use stand-ins).
    void SetHelperSetup(const HelperSetup &setup) { m_helpers = setup; }

    // The key of the server listed under `name`; "" when none is.
    QString GetServerKey(const QString &name) const;
    // The mailboxes found by the last successful OK (null before).
    const CDirMailboxList *GetDirectory() const { return m_pDirectory.get(); }
    bool IsBusy() const { return m_worker.IsRunning(); }

    void accept() override;
    // Asks whether to skip the file; No keeps the dialog open.
    void reject() override;
    void done(int result) override;

    // Results read by the caller.
    int m_bPromptPerFile = 0; // the per-file mailbox prompt is not offered
    int m_bSaveEx2013 = 0;
    int m_bManualConfig = 0;
    int m_nOutlookVersion = 0;
    QString m_strServer;
    QString m_strUser;
    QString m_strPassword;
    QString m_strExchangeServer; // after OK: the chosen server's key

    QLineEdit *m_domainController;
    QLineEdit *m_userName;
    QLineEdit *m_passwordEdit;
    QPushButton *m_validate;
    QComboBox *m_exchangeServers;
    QCheckBox *m_useExistingProfile;
    QComboBox *m_profiles;
    QCheckBox *m_saveEx2013Box;
    QCheckBox *m_manualConfigBox;
    QLabel *m_help;
    QPushButton *m_ok;
    QPushButton *m_cancel;

Q_SIGNALS:
    void helpRequested(int topic);

private:
    void Validate();
    void UseExistingProfileClicked(bool checked);
    void SaveEx2013Clicked(bool checked);
    void ContinueWithOutlookVersion(int version);
    void SetBusy(bool busy);

    CJobSettings &m_frame;
    HelperSetup m_helpers;
    QStringList m_serverNames;
    QStringList m_serverKeys;
    QStringList m_profileNames;
    std::unique_ptr<CDirMailboxList> m_pDirectory;
    CDialogWorker m_worker; // last: stopped before the members above go
};
