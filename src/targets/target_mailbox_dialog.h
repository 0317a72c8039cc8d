#pragma once

// "Select Target Mailbox(es)": the target mailbox of one source row of the
// mapping dialog, chosen from the mailboxes the mapping dialog listed (Exchange:
// names, e-mail addresses and legacy DNs; Office 365: the tenant's records, by
// display name and sign-in ID). The list's first row is the search row, with a
// name and an e-mail search box; it can never be chosen. The rows are built on
// the dialog's worker from copies of the lists and shown, filtered by what the
// search boxes hold, when it is done.

#include "targets/dialog_worker.h"
#include "targets/list_row_record.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class CListCtrlEx1;
class CShellObjectList;
class CSymbolEdit;
class QLabel;
class QPushButton;

class CTargetMailboxDlg : public QDialog
{
public:
    explicit CTargetMailboxDlg(QWidget *parent = nullptr);

    // 2 Exchange, 3 Office 365.
    void SetMode(int mode) { m_nMode = mode; }
    void SetExchangeLists(const QStringList *names, const QStringList *emails, const QStringList *legacyDns);
    void SetRecordList(const CShellObjectList *records) { m_pRecords = records; }
    void SetSourceMailbox(const QString &name) { m_strSourceMailbox = name; }

    void GetResult(QString &name, QString &email, QString &legacyDn) const;
    bool IsFilling() const { return m_worker.IsRunning(); }

    void accept() override;
    void done(int result) override;

    QLabel *m_source;
    CListCtrlEx1 *m_list; // columns: "", "Target Mailbox", "Target Email", "Target Legacy DN"
    CSymbolEdit *m_nameFilter;  // over row 0, "Target Mailbox"
    CSymbolEdit *m_emailFilter; // over row 0, "Target Email"
    QPushButton *m_ok;
    QPushButton *m_cancel;

protected:
    // The first showing lays the search boxes over the search row and starts the fill.
    void showEvent(QShowEvent *event) override;

private:
    void Fill();
    void ApplyFilter();
    // The name and address columns as wide as their captions and rows need
    // (at least 140 and 170 pixels).
    void FitColumns();

    int m_nMode = 2;
    const CShellObjectList *m_pRecords = nullptr;
    const QStringList *m_pNames = nullptr;
    const QStringList *m_pEmails = nullptr;
    const QStringList *m_pLegacyDns = nullptr;
    QString m_strSourceMailbox;
    QString m_strResultName;
    QString m_strResultEmail;
    QString m_strResultLegacyDn;
    std::vector<CListRowRecord> m_rows;
    bool m_bFillStarted = false;
    CDialogWorker m_worker;
};
