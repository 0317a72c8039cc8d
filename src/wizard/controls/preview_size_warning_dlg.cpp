/*
 * Asks, in a modal dialog, whether an item whose text is very large should be previewed anyway,
 * and reports the state of its check box. CPreviewSizeQuestion::Ask hands a lambda to
 * CallOnOwnerThread. The lambda first tests withdrawn, and only when that is absent or false
 * builds a fresh CPreviewSizeWarningDlg, runs it with exec and then reads the check box state that
 * done recorded as the dialog closed.
 */
#include "wizard/controls/preview_size_warning_dlg.h"

#include "wizard/controls/ui_thread.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

const QString CPreviewSizeWarningDlg::kText = QStringLiteral(
    "Text content of the item is too large to display, It will take some time to display , Are you sure , you "
    "want to see preview of this item?");

CPreviewSizeWarningDlg::CPreviewSizeWarningDlg(QWidget *parent)
    : QDialog(parent), m_pDontShowAgain(new QCheckBox(QStringLiteral("Don't show this message again")))
{
    setWindowTitle(QStringLiteral("Ferrymail"));
    auto *text = new QLabel(kText);
    text->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_pDontShowAgain);
    layout->addWidget(buttons);
    // Never smaller than the size that shows the wrapped question whole.
    setMinimumSize(sizeHint().expandedTo(QSize(380, 0)));
}

void CPreviewSizeWarningDlg::done(int result)
{
    // Recorded here because accept and reject both end in done, so Ask can read the box after exec
    // has returned, whichever button closed the dialog.
    m_bDontShowAgain = m_pDontShowAgain->isChecked() ? 1 : 0;
    QDialog::done(result);
}

CPreviewSizeQuestion::CPreviewSizeQuestion(QWidget *parent) : m_pParent(parent) {}

bool CPreviewSizeQuestion::Ask(bool *dontShowAgain, const std::function<bool()> &withdrawn)
{
    return ferry::controls::CallOnOwnerThread(this, [this, dontShowAgain, &withdrawn] {
        // A withdrawn question returns false, the same answer as Cancel, and no dialog is made.
        if (withdrawn && withdrawn())
            return false;
        CPreviewSizeWarningDlg dialog(m_pParent);
        const bool ok = dialog.exec() == QDialog::Accepted;
        // dontShowAgain may be null; then the check box state is not reported.
        if (dontShowAgain)
            *dontShowAgain = dialog.m_bDontShowAgain != 0;
        return ok;
    });
}
