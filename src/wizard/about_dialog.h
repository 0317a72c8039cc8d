#pragma once

// CAboutDlg: "About Ferrymail": the banner, the version and the product's web
// site and mail addresses, each a link opened through the shell opener.

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget *parent = nullptr);

    QLabel *VersionLabel() const { return m_version; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_version;
};

// The version the About box shows.
inline const QString kFerrymailVersionText = QStringLiteral("Version 20.8");
