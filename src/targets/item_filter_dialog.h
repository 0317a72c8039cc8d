#pragma once

// The item filters that a migration job takes from its target dialogs: date
// ranges, item categories and folder filters. The PST saving location dialog
// and the date range dialog of mailbox targets both hold them; this base class
// builds their controls and keeps their results.
//
// Date ranges: the list shows the newest range first; each date is written
// month/day/year as decimal numbers without leading zeros ("1/5/2023"), the
// form the saving run reads. A range already in the list is refused; ranges
// that overlap are taken.
//
// Folder filters: either a comma-separated list of folders to exclude or one of
// folders to include; the other text is returned empty.

#include <QDialog>
#include <QStringList>

class CJobSettings;
class QCheckBox;
class QDate;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class CHoverBitmapButton;
class CToolButton;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QVBoxLayout;

class CItemFilterDialog : public QDialog
{
public:
    const QStringList *GetStartDates() const { return &m_arrStartDates; }
    const QStringList *GetEndDates() const { return &m_arrEndDates; }

    // Writes the results into the job settings: categories, date ranges,
    // folder filters and the exclude and include texts.
    virtual void ApplyToJob(CJobSettings &job) const;

    // Results, valid after OK.
    QStringList m_arrStartDates;
    QStringList m_arrEndDates;
    int m_bMails = 0;
    int m_bContacts = 0;
    int m_bCalendars = 0;
    int m_bTasks = 0;
    int m_bSkipAllFolder = 0;
    // The Sent and Deleted Items exclusions are not offered; they stay 0.
    int m_bExcludeSent = 0;
    int m_bExcludeDeleted = 0;
    int m_bSkipHiddenViews = 1;
    QString m_strExcludeFolders;
    QString m_strIncludeFolders;

    // Controls.
    QGroupBox *m_dateGroup;
    QDateEdit *m_startDate;
    QDateEdit *m_endDate;
    CHoverBitmapButton *m_insertDates;
    QTableWidget *m_dateList;
    QPushButton *m_remove;
    QPushButton *m_removeAll;
    QCheckBox *m_mails;
    QCheckBox *m_contacts;
    QCheckBox *m_calendars;
    QCheckBox *m_tasks;
    QCheckBox *m_skipAllFolder;
    CToolButton *m_allFolderHelp; // shows its tooltip; a click does nothing
    QCheckBox *m_skipHidden;
    QRadioButton *m_excludeChoice;
    QLineEdit *m_excludeFolders;
    QRadioButton *m_includeChoice;
    QLineEdit *m_includeFolders;
    QPushButton *m_ok;
    QPushButton *m_cancel;

protected:
    // With `dateSwitch` the date-range group has a check box "Set Date Range"
    // that enables it (unchecked at start); without it the group is always
    // enabled. `skipAllText` labels the box that skips the "All" folder.
    CItemFilterDialog(bool dateSwitch, const QString &skipAllText, QWidget *parent);

    // Takes the date rows, the folder texts and the category and folder
    // switches into the result members.
    void TakeResults(bool withDateRows);

    // The date, category and folder groups and the buttons, top to bottom; a
    // derived dialog inserts its own controls.
    QVBoxLayout *m_layout;

private:
    void InsertDateRange();
    void RemoveSelectedRanges();
    void RemoveAllRanges();
    void ChooseExclude();
    void ChooseInclude();
};

// The text of a date in the date-range lists: "%d/%d/%d" of month, day, year.
QString DateRangeText(const QDate &date);
