/*
 * Builds the Date Range dialog on CItemFilterDialog and puts an advice label at the top of its
 * layout; OK collects the filter results and then closes.
 */
#include "targets/date_range_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

CDateRangeDlg::CDateRangeDlg(QWidget *parent)
    : CItemFilterDialog(false, QStringLiteral("Exclude \"All\" folder"), parent)
{
    setWindowTitle(QStringLiteral("Date Range"));
    m_layout->insertWidget(
        0, new QLabel(QStringLiteral("It is recommended to close all instances of Microsoft Outlook while saving "
                                     "file(s)"),
                      this));
}

void CDateRangeDlg::accept()
{
    // The results are taken before QDialog::accept closes the dialog, so they are in place once
    // exec returns.
    TakeResults(true);
    QDialog::accept();
}
