#pragma once

// CSavedLocationDlg: shown at the end of a saving run into PST files. Its caption
// tells how the run ended ("Saving Complete" or "Process aborted by user"), and
// it names the folder of the PST files as a link that opens the folder.

#include <QDialog>

class QLabel;

class CSavedLocationDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CSavedLocationDlg(QWidget *parent = nullptr);

    // Called before the dialog runs.
    void SetTexts(const QString &location, const QString &caption);

    QLabel *LocationLink() const { return m_linkLocation; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_linkLocation;
    QString m_strCaption;
    QString m_strLocation;
};
