/*
 * Builds the saving mode dialog from two independent radio groups, one for the body format and one
 * for the read marks, with RTF best quality and unread checked at the start. accept() turns the
 * checked buttons into the numeric codes that the getters return, and key handling keeps Enter and
 * Esc from ending the dialog.
 */
#include "wizard/saving_mode_dialog.h"

#include "wizard/dialog_keys.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CSavingModeDlg::CSavingModeDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_btnRtfBest(new QRadioButton(QStringLiteral("Save item(s) in RTF format - Best Quality - Lowest Speed"))),
      m_btnRtfLow(new QRadioButton(QStringLiteral("Save item(s) in RTF format - Low Quality - Medium Speed"))),
      m_btnText(new QRadioButton(QStringLiteral("Save item(s) in TEXT format - Fastest Speed"))),
      m_btnMarkUnread(new QRadioButton(QStringLiteral("Mark all message as unread"))),
      m_btnMarkRead(new QRadioButton(QStringLiteral("Mark all message as read")))
{
    setWindowTitle(QStringLiteral("Saving Mode Selection"));
    // The selector names this class and the group boxes, so only they get the white background,
    // not the buttons or labels.
    setStyleSheet(QStringLiteral("CSavingModeDlg, QGroupBox { background: white; }"));

    // Two QButtonGroups make each set exclusive on its own, so checking a mark does not uncheck a
    // format.
    auto *formats = new QButtonGroup(this);
    formats->addButton(m_btnRtfBest);
    formats->addButton(m_btnRtfLow);
    formats->addButton(m_btnText);
    auto *marks = new QButtonGroup(this);
    marks->addButton(m_btnMarkUnread);
    marks->addButton(m_btnMarkRead);

    auto *formatBox = new QGroupBox;
    auto *formatLayout = new QVBoxLayout(formatBox);
    formatLayout->addWidget(m_btnRtfBest);
    formatLayout->addWidget(m_btnRtfLow);
    formatLayout->addWidget(m_btnText);
    auto *markBox = new QGroupBox(QStringLiteral("Specify read and unread message marks"));
    auto *markLayout = new QVBoxLayout(markBox);
    markLayout->addWidget(m_btnMarkUnread);
    markLayout->addWidget(m_btnMarkRead);

    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("ok"));
    // Without auto-default, Enter does not press OK through the dialog's default-button handling.
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CSavingModeDlg::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please select saving mode, RTF format may take more time in saving")));
    layout->addWidget(formatBox);
    layout->addWidget(markBox);
    layout->addWidget(ok, 0, Qt::AlignHCenter);

    // An OK without changes yields mode 3 and mark 1.
    m_btnRtfBest->setChecked(true);
    m_btnMarkUnread->setChecked(true);
}

void CSavingModeDlg::accept()
{
    // RTF low gives 2, TEXT gives 1, and otherwise RTF best is checked and gives 3.
    m_nSavingMode = m_btnRtfLow->isChecked() ? 2 : m_btnText->isChecked() ? 1 : 3;
    m_bMarkUnread = m_btnMarkUnread->isChecked() ? 1 : 0;
    QDialog::accept();
}

void CSavingModeDlg::keyPressEvent(QKeyEvent *event)
{
    // Accepting the event here stops QDialog from treating Enter as the default button and Esc as
    // reject.
    if (IsEnterOrEscape(event))
        event->accept();
    else
        QDialog::keyPressEvent(event);
}
