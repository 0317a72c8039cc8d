/*
 * Collects a saving type and a location for job rows: a folder for PST, or a server, user name and
 * password for Exchange. The two radio buttons call ChooseSavingType(), which sets m_strSavingType
 * and enables only the chosen side's fields. Ticking the Exchange 2013 box enables the
 * manual-profile box through Exchange2013Clicked(). accept() checks the chosen side and stays open
 * with a message at the first bad field. In Exchange mode it also refines the saving type token
 * and writes the Exchange 2013 and manual-profile switches into the job settings.
 */
#include "targets/saving_type_dialog.h"

#include "platform/msgbox/message_box.h"
#include "targets/dialog_look.h"
#include "targets/file_chooser.h"
#include "wizard/controls/hover_bitmap_button.h"
#include "wizard/job_settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kExchangeHelpTopic = 105;

} // namespace

CSavingTypeDlg::CSavingTypeDlg(CJobSettings &frame, QWidget *parent) : QDialog(parent), m_frame(frame)
{
    setWindowTitle(QStringLiteral("Add/Modify Saving Type and Location"));
    PaintDialogWhite(this);

    m_pstChoice = new QRadioButton(QStringLiteral("Save in PST"), this);
    m_location = new QLineEdit(this);
    m_location->setReadOnly(true);
    m_browse = new CHoverBitmapButton(QStringLiteral("..."), this);
    m_browse->SetTooltipText(QStringLiteral("Please select a location to save PST file(s)"));
    m_exchangeChoice = new QRadioButton(QStringLiteral("Save in Exchange Server"), this);
    m_server = new QLineEdit(this);
    m_user = new QLineEdit(this);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    // The caption ends in "(", and m_help and m_helpBracket follow it in the same grid row, so the
    // three read as one line with a Help link.
    m_exchange2013 = new QCheckBox(QStringLiteral("Saving in Exchange Server 2013/16. ("), this);
    m_help = NewLinkLabel("Help", this);
    m_helpBracket = new QLabel(QStringLiteral(")"), this);
    m_manualProfile = new QCheckBox(QStringLiteral("Manual configure outlook profile."), this);
    auto *choices = new QButtonGroup(this);
    choices->addButton(m_pstChoice);
    choices->addButton(m_exchangeChoice);

    const DialogButtons buttons = NewDialogButtons(this, QStringLiteral("OK"), DefaultButton::Accept);
    m_ok = buttons.accept;
    m_cancel = buttons.cancel;

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please select saving type and saving location."), this), 0, 0, 1, 4);
    layout->addWidget(m_pstChoice, 1, 0, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral("Saving Location :"), this), 2, 0);
    layout->addWidget(m_location, 2, 1, 1, 2);
    layout->addWidget(m_browse, 2, 3);
    layout->addWidget(m_exchangeChoice, 3, 0, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral("Exchange Server Name or IP:"), this), 4, 0);
    layout->addWidget(m_server, 4, 1, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("User Name :"), this), 5, 0);
    layout->addWidget(m_user, 5, 1, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("Password :"), this), 6, 0);
    layout->addWidget(m_password, 6, 1, 1, 3);
    layout->addWidget(m_exchange2013, 7, 0, 1, 2);
    layout->addWidget(m_help, 7, 2);
    layout->addWidget(m_helpBracket, 7, 3);
    layout->addWidget(m_manualProfile, 8, 0, 1, 4);
    layout->addWidget(buttons.box, 9, 0, 1, 4);

    // clicked fires only on user action, so the setChecked call below does not trigger these
    // handlers. The constructor calls ChooseSavingType() itself instead.
    connect(m_pstChoice, &QRadioButton::clicked, this, [this] { ChooseSavingType(false); });
    connect(m_exchangeChoice, &QRadioButton::clicked, this, [this] { ChooseSavingType(true); });
    connect(m_exchange2013, &QCheckBox::clicked, this, &CSavingTypeDlg::Exchange2013Clicked);
    connect(m_browse, &QPushButton::clicked, this, &CSavingTypeDlg::Browse);
    // The link only emits helpRequested with the topic number; opening any help is up to the
    // receiver.
    connect(m_help, &QLabel::linkActivated, this, [this] { Q_EMIT helpRequested(kExchangeHelpTopic); });

    m_pstChoice->setChecked(true);
    ChooseSavingType(false);
}

void CSavingTypeDlg::ChooseSavingType(bool exchange)
{
    m_strSavingType = exchange ? QStringLiteral("ES") : QStringLiteral("PST");
    SetEnabled({m_location, m_browse}, !exchange);
    SetEnabled({m_server, m_user, m_password, m_exchange2013, m_help, m_helpBracket}, exchange);
    // Every switch of side clears both check boxes and disables the manual-profile box, so
    // Exchange 2013 must be ticked again to reach it.
    m_manualProfile->setEnabled(false);
    m_exchange2013->setChecked(false);
    m_manualProfile->setChecked(false);
}

void CSavingTypeDlg::Exchange2013Clicked(bool checked)
{
    // The manual-profile box is usable only while Exchange 2013 is ticked, and every click on
    // Exchange 2013 unticks it.
    m_manualProfile->setEnabled(checked);
    m_manualProfile->setChecked(false);
    m_bExchange2013Option = checked;
    if (checked)
        m_bManualProfileOption = 0;
}

void CSavingTypeDlg::Browse()
{
    const QString folder = FileChooser::instance()->ChooseFolder(this, QStringLiteral("Select the Saving Location:"));
    // An empty result, as from a cancelled chooser, keeps the earlier location.
    if (folder.isEmpty())
        return;
    m_strSavingLocation = folder;
    m_location->setText(folder);
}

void CSavingTypeDlg::accept()
{
    // PST mode checks only the folder, which only Browse can set because the location field is
    // read-only. The Exchange fields are not read in this mode.
    if (m_strSavingType == QStringLiteral("PST")) {
        if (m_strSavingLocation.isEmpty())
            return ferry::showInformation(QStringLiteral("Select folder path using Browse button."));
        if (!QFileInfo(m_strSavingLocation).isDir())
            return ferry::showInformation(QStringLiteral("Please enter valid folder path."));
        QDialog::accept();
        return;
    }
    // The fields are copied into the members before they are checked, so the getters return what
    // was typed even after a refused OK.
    m_strUserName = m_user->text();
    m_strPassword = m_password->text();
    m_strServer = m_server->text();
    if (m_strServer.isEmpty() || m_strServer.contains(u'\\'))
        return ferry::showInformation(QStringLiteral("Please enter Exchange Server name or IP address."));
    if (m_strUserName.isEmpty() || !m_strUserName.contains(u'@') || m_strUserName.contains(u'\\'))
        return ferry::showInformation(QStringLiteral("Please enter Exchange Server user name with domain."));
    if (m_strPassword.isEmpty())
        return ferry::showInformation(QStringLiteral("Please enter Password."));
    m_frame.m_bExchange2013 = quint8(m_bExchange2013Option);
    // For example, Exchange 2013 ticked together with the manual profile gives "ES2013&ESM" and
    // sets the job's manual-profile switch to 1. Exchange 2013 ticked without it gives "ES2013"
    // and leaves that switch as it was.
    if (m_exchange2013->isChecked()) {
        m_strSavingType = QStringLiteral("ES2013");
        if (m_manualProfile->isChecked()) {
            m_strSavingType = QStringLiteral("ES2013&ESM");
            m_bManualProfileOption = 1;
            m_frame.m_bManualProfile = 1;
        }
    } else {
        // Without Exchange 2013 the token stays "ES", and the job's manual-profile switch takes
        // the stored option.
        m_frame.m_bManualProfile = quint8(m_bManualProfileOption);
    }
    QDialog::accept();
}
