/*
 * Drives the login dialog's three helper steps on its worker. Validate checks the credentials and
 * lists the domain's servers. Ticking the existing-profile box lists the profiles. OK asks for a
 * version number, then runs the mailbox lister before the dialog accepts. Each step disables the
 * job-starting controls through SetBusy and copies the credentials into its job. It finishes in a
 * done step on the dialog's thread that enables them again and reports any failure. Server display
 * names and their keys are kept in two parallel lists, and accept() stores the key.
 */
#include "targets/exchange_login_dialog.h"

#include "platform/msgbox/message_box.h"
#include "targets/dialog_look.h"
#include "targets/dir_list_client.h"
#include "targets/mailbox_lister_client.h"
#include "targets/protocol/dir_list_protocol.h"
#include "targets/protocol/helper_files.h"
#include "targets/protocol/helper_syntax.h"
#include "wizard/job_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using ferry::MessageIcon;
using ferry::showMessageBox;

namespace {

constexpr int kExchangeHelpTopic = 105;
// Shown under the user field and quoted in the user-format message.
const QString kExampleUser = QStringLiteral("administrator@domain.com");

// When the credentials are not accepted, `servers` keeps DirListReply's defaults (Failed, no
// error, no lines), and the done step returns before reading it.
struct ValidateResult {
    DirListReply credential;
    DirListReply servers;
};

// The worker of "Validate": the credential check and, for accepted
// credentials, the list of the domain's Exchange servers.
ValidateResult ValidateLoginThreadProc(const HelperSetup &setup, const QString &server, const QString &user,
                                       const QString &password, const std::atomic<bool> &cancel)
{
    ValidateResult result;
    result.credential = AskDirList(setup, server, user, password, kCheckCredentialCommand, &cancel);
    // The server list is asked for only after an answer that reads as Accepted, so rejected
    // credentials cost one helper run.
    if (result.credential.outcome == HelperOutcome::Succeeded
        && ReadCredentialAnswer(result.credential.lines, nullptr) == CredentialAnswer::Accepted)
        result.servers = AskDirList(setup, server, user, password, kGetExchServerListCommand, &cancel);
    return result;
}

// Fills a combo box in sorted order and selects `selection` ("" = nothing).
void fillSorted(QComboBox *combo, const QStringList &texts, const QString &selection)
{
    combo->clear();
    // A sorted copy is shown, and the caller's list keeps its own order.
    QStringList sorted = texts;
    sorted.sort();
    combo->addItems(sorted);
    // findText gives -1 for a text the box lacks, which also leaves nothing selected.
    combo->setCurrentIndex(selection.isEmpty() ? -1 : combo->findText(selection));
}

} // namespace

CExchangeLoginDlg::CExchangeLoginDlg(CJobSettings &frame, QWidget *parent) : QDialog(parent), m_frame(frame)
{
    setWindowTitle(QStringLiteral("Login"));
    PaintDialogWhite(this);

    auto *group = new QGroupBox(QStringLiteral("Login Credentials"), this);
    m_domainController = new QLineEdit(group);
    m_userName = new QLineEdit(group);
    m_passwordEdit = new QLineEdit(group);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_validate = new QPushButton(QStringLiteral("Validate"), group);
    m_exchangeServers = new QComboBox(group);
    m_useExistingProfile = new QCheckBox(QStringLiteral("Use existing profile"), group);
    m_profiles = new QComboBox(group);
    // The profile box is usable only while "Use existing profile" is ticked (see
    // UseExistingProfileClicked).
    m_profiles->setEnabled(false);
    m_saveEx2013Box = new QCheckBox(QStringLiteral("Saving in Exchange Server 2013/ 2016/ 2019"), group);
    m_manualConfigBox = new QCheckBox(QStringLiteral("Manual configure outlook profile."), group);
    // Enabled only while the saving box is ticked (see SaveEx2013Clicked).
    m_manualConfigBox->setEnabled(false);
    m_help = NewLinkLabel("Help", group);

    auto *fields = new QGridLayout(group);
    fields->addWidget(new QLabel(QStringLiteral("Domain Controller Name/IP:"), group), 0, 0);
    fields->addWidget(m_domainController, 0, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("User Name with Domain:"), group), 1, 0);
    fields->addWidget(m_userName, 1, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Eg. ") + kExampleUser, group), 2, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Password : "), group), 3, 0);
    fields->addWidget(m_passwordEdit, 3, 1);
    fields->addWidget(m_validate, 3, 2);
    fields->addWidget(new QLabel(QStringLiteral("Exchange :"), group), 4, 0);
    fields->addWidget(m_exchangeServers, 4, 1, 1, 2);
    fields->addWidget(m_useExistingProfile, 5, 0);
    fields->addWidget(m_profiles, 5, 1, 1, 2);
    fields->addWidget(
        new QLabel(QStringLiteral("Note : Connect with outlook \"Use Existing Profile\" ( if you have outlook "
                                  "2016/2019)"),
                   group),
        6, 0, 1, 3);
    fields->addWidget(m_saveEx2013Box, 7, 0, 1, 2);
    fields->addWidget(m_help, 7, 2);
    fields->addWidget(m_manualConfigBox, 8, 0, 1, 3);

    const DialogButtons buttons = NewDialogButtons(this, QStringLiteral("OK"), DefaultButton::Accept);
    m_ok = buttons.accept;
    m_cancel = buttons.cancel;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("It is recommended to close all instances of Microsoft Outlook while saving file(s)"), this));
    layout->addWidget(group);
    layout->addWidget(buttons.box);

    connect(m_validate, &QPushButton::clicked, this, &CExchangeLoginDlg::Validate);
    connect(m_useExistingProfile, &QCheckBox::clicked, this, &CExchangeLoginDlg::UseExistingProfileClicked);
    connect(m_saveEx2013Box, &QCheckBox::clicked, this, &CExchangeLoginDlg::SaveEx2013Clicked);
    // The link opens nothing itself; the dialog only emits its help topic number.
    connect(m_help, &QLabel::linkActivated, this, [this] { Q_EMIT helpRequested(kExchangeHelpTopic); });
}

CExchangeLoginDlg::~CExchangeLoginDlg() = default;

void CExchangeLoginDlg::SetBusy(bool busy)
{
    // These are the three controls that start a worker job. Keeping them disabled while one runs
    // keeps to Start's rule of one job at a time, while Cancel stays enabled.
    SetEnabled({m_validate, m_ok, m_useExistingProfile}, !busy);
}

QString CExchangeLoginDlg::GetServerKey(const QString &name) const
{
    // m_serverNames and m_serverKeys are filled together in Validate; the key at the name's index
    // is returned, or an empty string for a name not listed.
    const qsizetype at = m_serverNames.indexOf(name);
    return at < 0 ? QString() : m_serverKeys[at];
}

void CExchangeLoginDlg::SaveEx2013Clicked(bool checked)
{
    // A click always unticks manual configuration, and ticking the saving box also resets the
    // stored choice, which ContinueWithOutlookVersion then reads from the box again.
    m_manualConfigBox->setEnabled(checked);
    m_manualConfigBox->setChecked(false);
    m_bSaveEx2013 = checked;
    if (checked)
        m_bManualConfig = 0;
}

void CExchangeLoginDlg::Validate()
{
    const QString server = m_domainController->text();
    const QString user = m_userName->text();
    const QString password = m_passwordEdit->text();
    if (server.isEmpty())
        return ferry::showInformation(QStringLiteral("Please specify the Domain Controller Name\\IP containing Exchange Server."));
    // A server holding a blank, a quote or anything HoldsHelperSyntax finds is refused before it
    // reaches the helper's arguments.
    if (server.contains(u' ') || server.contains(u'"') || HoldsHelperSyntax(server))
        return ferry::showInformation(
            QStringLiteral("Please specify valid Domain Controller Name\\IP containing Exchange Server."));
    if (user.isEmpty())
        return ferry::showInformation(QStringLiteral("Please specify the user name."));
    if (password.isEmpty())
        return ferry::showInformation(QStringLiteral("Please specify the Password."));
    if (!user.contains(u'@') || user.contains(u'"') || HoldsHelperSyntax(user))
        return ferry::showInformation(QStringLiteral("Please enter username in valid format i.e. \"%1\".").arg(kExampleUser));
    // Stored before the job starts; the profile listing later reuses these values, not the current
    // field texts.
    m_strServer = server;
    m_strUser = user;
    m_strPassword = password;

    SetBusy(true);
    // The job gets copies of the setup and credentials, so the worker thread reads no member of
    // the dialog.
    const HelperSetup setup = m_helpers;
    m_worker.Start<ValidateResult>(
        [setup, server, user, password](const std::atomic<bool> &cancel) {
            return ValidateLoginThreadProc(setup, server, user, password, cancel);
        },
        [this](ValidateResult result) {
            SetBusy(false);
            if (result.credential.outcome != HelperOutcome::Succeeded)
                return ferry::showInformation(result.credential.error);
            QString errorText;
            // ErrorText with an empty text is reported as the helper leaving no answer; a
            // non-empty text is shown as it is.
            switch (ReadCredentialAnswer(result.credential.lines, &errorText)) {
            case CredentialAnswer::Rejected:
                return ferry::showInformation(QStringLiteral("The user name or password is incorrect."));
            case CredentialAnswer::ErrorText:
                if (errorText.isEmpty())
                    return ferry::showInformation(HelperLeftNoAnswerText(kDirListProgramName));
                showMessageBox(errorText);
                return;
            case CredentialAnswer::Accepted:
                break;
            }
            // The old servers are cleared before the new list is read, so a failed or unreadable
            // list leaves the box empty, and OK then asks the user to validate.
            m_exchangeServers->clear();
            m_serverNames.clear();
            m_serverKeys.clear();
            if (result.servers.outcome != HelperOutcome::Succeeded)
                return ferry::showInformation(result.servers.error);
            const std::optional<ExchangeServerList> servers = ReadExchangeServerList(result.servers.lines);
            if (!servers)
                return ferry::showInformation(HelperAnswerUnreadableText(kDirListProgramName));
            m_serverNames = servers->names;
            m_serverKeys = servers->keys;
            if (m_serverNames.isEmpty()) {
                showMessageBox(
                    QStringLiteral("Unable to find any Exchange Server on the provided domain. Please try again."));
                return;
            }
            // The box is sorted, but the selection is the last name in received order: names B, A
            // are shown as A, B with A selected.
            fillSorted(m_exchangeServers, m_serverNames, m_serverNames.last());
        });
}

void CExchangeLoginDlg::UseExistingProfileClicked(bool checked)
{
    m_profiles->setEnabled(checked);
    // The list is asked for only when the box is ticked and no profile is selected yet; unticking
    // just disables the profile box.
    if (!checked || m_profiles->currentIndex() >= 0)
        return;
    QString bareUser = m_userName->text();
    if (bareUser.contains(u'\\'))
        bareUser = bareUser.mid(bareUser.indexOf(u'\\') + 1);
    if (bareUser.contains(u'@'))
        bareUser = bareUser.left(bareUser.indexOf(u'@'));

    SetBusy(true);
    const HelperSetup setup = m_helpers;
    // The credentials come from the last Validate or OK and may differ from what the fields hold
    // now; before either has run, they are empty.
    const QString server = m_strServer, user = m_strUser, password = m_strPassword;
    m_worker.Start<DirListReply>(
        [setup, server, user, password](const std::atomic<bool> &cancel) {
            return AskDirList(setup, server, user, password, kGetProfileListCommand, &cancel);
        },
        [this, bareUser](DirListReply reply) {
            SetBusy(false);
            if (reply.outcome != HelperOutcome::Succeeded)
                return ferry::showInformation(reply.error);
            const std::optional<QStringList> profiles = ReadProfileList(reply.lines);
            if (!profiles)
                return ferry::showInformation(HelperAnswerUnreadableText(kDirListProgramName));
            m_profileNames.clear();
            QString selection;
            for (const QString &listed : *profiles) {
                const QString name = listed.trimmed();
                // Blank entries and entries that contain both braces are skipped.
                if (name.isEmpty() || (name.contains(u'{') && name.contains(u'}')))
                    continue;
                m_profileNames.append(name);
                // The last profile whose name contains the bare user is selected; an empty bare
                // user is contained in every name, so the last profile is selected.
                if (name.contains(bareUser))
                    selection = name;
            }
            fillSorted(m_profiles, m_profileNames, selection);
            if (m_profileNames.isEmpty())
                ferry::showInformation(QStringLiteral("No profile exist, Please configure the profile firstly."));
        });
}

void CExchangeLoginDlg::accept()
{
    m_strServer = m_domainController->text();
    m_strUser = m_userName->text();
    m_strPassword = m_passwordEdit->text();
    m_strExchangeServer = m_exchangeServers->currentText();
    const QString profile = m_profiles->currentIndex() >= 0 ? m_profiles->currentText().trimmed() : QString();
    // The frame's profile is cleared first, so it is set only when the checks before it pass and
    // the box is ticked.
    m_frame.SetExistingProfile(QString());

    if (m_strServer.isEmpty() || m_strServer.contains(u'"') || HoldsHelperSyntax(m_strServer))
        return ferry::showInformation(QStringLiteral("Please enter Exchange Server name or IP address."));
    if (m_strUser.isEmpty() || !m_strUser.contains(u'@') || m_strUser.contains(u'"') || HoldsHelperSyntax(m_strUser))
        return ferry::showInformation(QStringLiteral("Please enter Exchange Server user name with domain."));
    if (m_strPassword.isEmpty())
        return ferry::showInformation(QStringLiteral("Please enter password."));
    if (m_strExchangeServer.isEmpty())
        return ferry::showInformation(QStringLiteral("Please validate username and password."));
    if (m_useExistingProfile->isChecked()) {
        if (profile.isEmpty())
            return ferry::showInformation(QStringLiteral("Please select the existing profile."));
        m_frame.SetExistingProfile(profile);
    }
    // From here on, m_strExchangeServer holds the key of the chosen name, not the name shown.
    m_strExchangeServer = GetServerKey(m_strExchangeServer);

    SetBusy(true);
    const HelperSetup setup = m_helpers;
    const QString server = m_strServer, user = m_strUser, password = m_strPassword;
    m_worker.Start<DirListReply>(
        [setup, server, user, password](const std::atomic<bool> &cancel) {
            return AskDirList(setup, server, user, password, kGetOutlookVersionCommand, &cancel);
        },
        [this](DirListReply reply) {
            SetBusy(false);
            if (reply.outcome != HelperOutcome::Succeeded)
                return ferry::showInformation(reply.error);
            // The version read from the answer decides the next step, and the dialog stays open
            // until the mailbox lister succeeds.
            ContinueWithOutlookVersion(ReadOutlookVersion(reply.lines));
        });
}

void CExchangeLoginDlg::ContinueWithOutlookVersion(int version)
{
    m_nOutlookVersion = version;
    // Version 6 without an existing profile stops here with a message; the dialog stays open and
    // OK can be pressed again.
    if (version == 6 && !m_useExistingProfile->isChecked()) {
        showMessageBox(QString::fromUtf8(
            "Please select \u201cUse existing profile\u201d option and select above admin user profile. For Cross "
            "Forest Exchange : If facing any issue in creating admin user profile then allow some settings : Go to "
            "tools >> Outlook 2016 / 2019 settings."));
        return;
    }
    m_frame.m_bExchange2013 = m_bSaveEx2013 != 0;
    // With the saving box ticked, the manual choice is read from its box; otherwise the stored
    // m_bManualConfig is used as it is.
    if (m_saveEx2013Box->isChecked()) {
        m_bManualConfig = m_manualConfigBox->isChecked();
        m_frame.m_bManualProfile = quint8(m_bManualConfig);
    } else {
        m_frame.m_bManualProfile = m_bManualConfig != 0;
    }

    // The previous directory is dropped first, so a failed run leaves none.
    m_pDirectory.reset();
    SetBusy(true);
    const HelperSetup setup = m_helpers;
    const QString server = m_strServer, user = m_strUser, password = m_strPassword;
    m_worker.Start<MailboxListerReply>(
        [setup, server, user, password](const std::atomic<bool> &cancel) {
            return RunMailboxLister(setup, server, user, password, &cancel);
        },
        [this](MailboxListerReply reply) {
            SetBusy(false);
            if (reply.outcome != HelperOutcome::Succeeded) {
                showMessageBox(reply.error);
                return;
            }
            m_pDirectory = std::move(reply.directory);
            // The base accept() is called, not this class's override, so the checks and helper
            // runs are not repeated.
            QDialog::accept();
        });
}

void CExchangeLoginDlg::reject()
{
    // Answering anything but Yes keeps the dialog open.
    if (showMessageBox(QStringLiteral("Do you want to skip saving of current file?"), MessageIcon::Question,
                       ferry::MessageButtons::YesNo)
        != ferry::MessageAnswer::Yes)
        return;
    if (isVisible())
        QDialog::reject();
}

void CExchangeLoginDlg::done(int result)
{
    // Stopping drops any pending result, so no done step touches the dialog after it has closed.
    m_worker.Stop();
    QDialog::done(result);
}
