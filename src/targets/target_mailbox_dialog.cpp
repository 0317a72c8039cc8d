/*
 * Lets the user pick one target mailbox for a source mailbox from lists the caller supplies. The
 * caller sets the mode, the lists or records and the source name before showing the dialog. The
 * first showEvent places the search boxes on row 0 and calls Fill(), which copies the input into a
 * MailboxFill and runs TargetMailboxFillThreadProc on m_worker. The rows the worker delivers are
 * kept in m_rows. ApplyFilter() rebuilds the visible list from m_rows whenever either search box
 * changes. accept() stores the chosen row's three texts for GetResult().
 */
#include "targets/target_mailbox_dialog.h"

#include "platform/msgbox/message_box.h"
#include "targets/dialog_look.h"
#include "targets/protocol/exch_shell_protocol.h"
#include "wizard/controls/list_ctrl_ex1.h"
#include "wizard/controls/symbol_edit.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Slots of a mailbox's row record.
constexpr int kEmailSlot = 0;
constexpr int kNameSlot = 1;
constexpr int kLegacyDnSlot = 7;

const QString kSearchPrompt = QStringLiteral("Search... ");

struct MailboxLists {
    QStringList names, emails, legacyDns;
};

std::vector<CListRowRecord> exchangeRows(const MailboxLists &lists)
{
    std::vector<CListRowRecord> rows;
    // The shortest of the three lists bounds the loop, so entries past its end in a longer list
    // are dropped. A mailbox missing any of its three texts is skipped.
    const qsizetype count = std::min({lists.names.size(), lists.emails.size(), lists.legacyDns.size()});
    for (qsizetype i = 0; i < count; ++i) {
        if (lists.names[i].isEmpty() || lists.emails[i].isEmpty() || lists.legacyDns[i].isEmpty())
            continue;
        CListRowRecord row;
        row.SetText(kNameSlot, lists.names[i]);
        row.SetText(kEmailSlot, lists.emails[i]);
        row.SetText(kLegacyDnSlot, lists.legacyDns[i]);
        rows.push_back(row);
    }
    return rows;
}

std::vector<CListRowRecord> office365Rows(const std::vector<std::pair<QStringList, QStringList>> &records)
{
    std::vector<CListRowRecord> rows;
    for (const auto &[keys, values] : records) {
        // Keys and values are parallel lists, so a record whose two lengths differ cannot be
        // paired and is skipped.
        if (keys.isEmpty() || keys.size() != values.size())
            continue;
        QString name, signIn;
        // Key matching ignores case, and the scan stops as soon as both a display name and a
        // sign-in ID have been found.
        for (qsizetype i = 0; i < keys.size() && (name.isEmpty() || signIn.isEmpty()); ++i) {
            if (keys[i].compare(QStringLiteral("DisplayName"), Qt::CaseInsensitive) == 0)
                name = values[i];
            else if (keys[i].compare(QStringLiteral("MicrosoftOnlineServicesID"), Qt::CaseInsensitive) == 0)
                signIn = values[i];
        }
        if (name.isEmpty() || signIn.isEmpty())
            continue;
        // Office 365 rows set no legacy DN slot, and the sign-in ID goes in the e-mail slot.
        CListRowRecord row;
        row.SetText(kNameSlot, name);
        row.SetText(kEmailSlot, signIn);
        rows.push_back(row);
    }
    return rows;
}

// What the list is filled from: the Office 365 records (mode 3) or the
// Exchange mailbox lists.
struct MailboxFill {
    int mode = 0;
    std::vector<std::pair<QStringList, QStringList>> records;
    MailboxLists lists;
};

// The fill worker: one row per listed mailbox that has what the list shows.
std::vector<CListRowRecord> TargetMailboxFillThreadProc(const MailboxFill &fill, const std::atomic<bool> &)
{
    return fill.mode == 3 ? office365Rows(fill.records) : exchangeRows(fill.lists);
}

} // namespace

CTargetMailboxDlg::CTargetMailboxDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select Target Mailbox(es)"));
    PaintDialogWhite(this);

    m_source = new QLabel(this);
    m_list = new CListCtrlEx1(this);
    m_list->setColumnCount(4);
    m_list->setHeaderLabels({ QString(), QStringLiteral("Target Mailbox"), QStringLiteral("Target Email"),
        QStringLiteral("Target Legacy DN") });
    m_list->setColumnHidden(0, true);
    m_list->setColumnHidden(3, true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);

    auto *searchRow = new QTreeWidgetItem(m_list);
    // The row is enabled but not selectable, so it can never be selected and accept() only ever
    // sees mailbox rows.
    searchRow->setFlags(Qt::ItemIsEnabled);
    // Both boxes are created as children of the list and are placed over the search row's cells at
    // the first showing.
    m_nameFilter = new CSymbolEdit(m_list);
    m_emailFilter = new CSymbolEdit(m_list);
    for (CSymbolEdit *filter : {m_nameFilter, m_emailFilter}) {
        filter->SetPromptText(kSearchPrompt);
        connect(filter, &QLineEdit::textChanged, this, &CTargetMailboxDlg::ApplyFilter);
    }
    FitColumns();

    // Cancel, not OK, is the default button here.
    const DialogButtons buttons = NewDialogButtons(this, QStringLiteral("OK"), DefaultButton::Cancel);
    m_ok = buttons.accept;
    m_cancel = buttons.cancel;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_source);
    layout->addWidget(m_list);
    layout->addWidget(buttons.box);
}

void CTargetMailboxDlg::SetExchangeLists(const QStringList *names, const QStringList *emails,
                                         const QStringList *legacyDns)
{
    m_pNames = names;
    m_pEmails = emails;
    m_pLegacyDns = legacyDns;
}

void CTargetMailboxDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // This guard keeps a second showing from restarting the fill or placing the search boxes
    // again.
    if (m_bFillStarted)
        return;
    m_bFillStarted = true;
    m_source->setText(QStringLiteral("Source Mailbox :") + m_strSourceMailbox);
    m_list->PlaceEditOnCell(0, 1, m_nameFilter);
    m_list->PlaceEditOnCell(0, 2, m_emailFilter);
    Fill();
}

void CTargetMailboxDlg::Fill()
{
    MailboxFill fill;
    fill.mode = m_nMode;
    // Copies are taken here so the worker never reads the caller's lists. With no record list, or
    // with any of the three lists missing, the fill is empty and only the search row shows.
    if (m_nMode == 3) {
        if (m_pRecords)
            for (const auto &record : m_pRecords->Records())
                fill.records.emplace_back(record->m_lstKeys, record->m_lstValues);
    } else if (m_pNames && m_pEmails && m_pLegacyDns) {
        fill.lists = MailboxLists{*m_pNames, *m_pEmails, *m_pLegacyDns};
    }
    m_worker.Start<std::vector<CListRowRecord>>(
        [fill](const std::atomic<bool> &cancel) { return TargetMailboxFillThreadProc(fill, cancel); },
        [this](std::vector<CListRowRecord> rows) {
            m_rows = std::move(rows);
            ApplyFilter();
        });
}

void CTargetMailboxDlg::ApplyFilter()
{
    const QString nameFilter = m_nameFilter->text().toLower();
    const QString emailFilter = m_emailFilter->text().toLower();
    // Every row below the search row is deleted; row 0 stays.
    while (m_list->topLevelItemCount() > 1)
        delete m_list->takeTopLevelItem(m_list->topLevelItemCount() - 1);
    for (const CListRowRecord &row : m_rows) {
        // Both filters are matched as lowercase substrings of the lowercased texts, so an empty
        // search box matches every row. For example, "ann" matches "Joanne" in the name column.
        if (!row.GetText(kNameSlot).toLower().contains(nameFilter)
            || !row.GetText(kEmailSlot).toLower().contains(emailFilter))
            continue;
        new QTreeWidgetItem(m_list, {QString(), row.GetText(kNameSlot), row.GetText(kEmailSlot),
                                     row.GetText(kLegacyDnSlot)});
    }
    FitColumns();
}

void CTargetMailboxDlg::FitColumns()
{
    FitColumnsToContents(m_list, {0, 140, 170});
    // The search boxes stay over their cells.
    if (m_nameFilter->parentWidget() == m_list->viewport()) {
        m_nameFilter->setGeometry(m_list->visualRect(m_list->model()->index(0, 1)));
        m_emailFilter->setGeometry(m_list->visualRect(m_list->model()->index(0, 2)));
    }
}

void CTargetMailboxDlg::accept()
{
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        ferry::showMessageBox(QStringLiteral("Please select target mailbox to map."));
        return;
    }
    // With single selection this is the one selected row.
    const QTreeWidgetItem *row = selected.last();
    m_strResultName = row->text(1);
    m_strResultEmail = row->text(2);
    m_strResultLegacyDn = row->text(3);
    QDialog::accept();
}

void CTargetMailboxDlg::GetResult(QString &name, QString &email, QString &legacyDn) const
{
    name = m_strResultName;
    email = m_strResultEmail;
    legacyDn = m_strResultLegacyDn;
}

void CTargetMailboxDlg::done(int result)
{
    // QDialog's accept and reject both end here, so the fill is stopped on every close before the
    // dialog finishes.
    m_worker.Stop();
    QDialog::done(result);
}
