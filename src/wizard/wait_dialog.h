#pragma once

// CWaitProgressDlg: the modeless "please wait" window of the folder selection
// page. The main frame creates it hidden at start-up and keeps it; its
// ShowWaitDialog and HideWaitDialog show and hide it while the folders of a file
// or the items of a folder are listed. It holds a text area, where the Notes
// source writes its scan counts, a progress bar and a Stop button, which asks the
// page to stop the listing (through the frame).
//
// Workers reach it only through IWaitDialog and the progress link, which hand
// every change to the user-interface thread. The dialog cannot be closed by the
// user, and Enter and Esc do nothing in it.

#include "notes/wizard_controls.h"
#include "wizard/controls/percent_progress_ctrl.h"

#include <QDialog>
#include <QString>

#include <atomic>

class QPushButton;

// The text area: the text on a pale background in the status-bar font, wrapped;
// at least as tall as the text needs at its width.
class CWaitTextStatic : public QWidget
{
    Q_OBJECT
public:
    explicit CWaitTextStatic(QWidget *parent = nullptr);
    void SetText(const QString &text);
    QString Text() const { return m_text; }
    // The text as drawn (line ends as line feeds), and where.
    QString ShownText() const;
    QRect TextRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FitHeight();

    QString m_text;
};

class CWaitProgressDlg : public QDialog, public IWaitDialog
{
    Q_OBJECT
public:
    explicit CWaitProgressDlg(QWidget *parent = nullptr);

    // Stored for the caller; the text area shows "Please wait..." and the scan texts.
    void SetMessage(const QString &text) { m_strMessage = text; }
    QString Message() const { return m_strMessage; }

    // IWaitDialog, callable from any thread.
    bool HasWindow() const override { return true; }
    IProgressBar *GetProgressCtrl() override { return m_progress; }
    void ShowScanStatus(int folderCount, int itemCount, const QString &lastFolderName) override;

    QString Text() const { return m_stcText->Text(); }
    CPercentProgressCtrl *ProgressBar() const { return m_progress; }
    QPushButton *StopButton() const { return m_btnStop; }

    // 1 while the frame shows the dialog; set and cleared by the frame.
    std::atomic<int> m_bShown{0};

Q_SIGNALS:
    // The Stop button: the frame passes it on to the folder selection page.
    void stopClicked();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    CWaitTextStatic *m_stcText;
    CPercentProgressCtrl *m_progress;
    QPushButton *m_btnStop;
    QString m_strMessage;
    int m_nTimer = 0;
};
