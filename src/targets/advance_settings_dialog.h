#pragma once

// "Advance Settings" of the Tools menu: whether Notes views are listed as
// folders, and the user's folder-name table, pairs of a Lotus Notes folder name
// and the Outlook folder that its items are saved in. Everything lives in the
// application profile, where the saving run reads the table for every folder:
//
//   "CDlgAdvancesETTINGS" "Check"   1 = list views as folders
//   "CDlgAdvancesETTINGS" "Check2"  the "Edit Folder Name" box
//   "My Section"                    the rows as folder-name pairs, stored and
//                                   read by export/folder_name_map.h
//
// The first four rows (Inbox, Drafts, Sent, Trash) cannot be removed. A name
// holding a comma would break the pairing of the stored text, so such names are
// refused. Cancel stores nothing.

#include <QDialog>

class CJobSettings;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Add User Define Folder": one new row's two names, as typed.
class CUserFolderDlg : public QDialog
{
public:
    explicit CUserFolderDlg(QWidget *parent = nullptr);

    void accept() override;

    QString m_strNotesFolder;
    QString m_strOutlookFolder;

    QLineEdit *m_notesFolder;
    QLineEdit *m_outlookFolder;
    QPushButton *m_add;
    QPushButton *m_cancel;
};

class CDlgAdvanceSettings : public QDialog
{
public:
    // `frame` (may be null: no main window yet) gets the view-folder choice at OK.
    explicit CDlgAdvanceSettings(CJobSettings *frame, QWidget *parent = nullptr);

    void accept() override;

    // Runs the "Add User Define Folder" dialog; the table's own check follows.
    void AddNewFolder();
    // Adds a row after the checks of "Add New Folder"; false (with a message)
    // when a name is empty, holds a comma, or the Notes name is already mapped.
    bool AddFolderRow(const QString &notesFolder, const QString &outlookFolder);
    // Removes a row unless it is one of the first four.
    void RemoveRow(int row);

    QCheckBox *m_showViewFolders;
    QCheckBox *m_editFolderNames;
    QPushButton *m_addNewFolder;
    QPushButton *m_useDefault;
    QTableWidget *m_defaultFolders;
    QTableWidget *m_folderNames; // columns: Lotus Notes folder, Outlook folder
    QPushButton *m_ok;
    QPushButton *m_cancel;

private:
    void FillDefaultRows();
    void AppendRow(const QString &notesFolder, const QString &outlookFolder);
    void EnableTable(bool enable);
    void ShowRowMenu(const QPoint &position);

    CJobSettings *m_frame;
};

