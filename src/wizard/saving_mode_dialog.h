#pragma once

// CSavingModeDlg: asked before every saving run. The user chooses the form of the
// message bodies (plain text, RTF of low quality, RTF of best quality) and whether
// the saved messages are marked read or unread. Only OK ends it; Enter and Esc do
// nothing, and it has no close box. A close by the system ends it as rejected,
// and then no run starts.

#include <QDialog>

class QRadioButton;

class CSavingModeDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CSavingModeDlg(QWidget *parent = nullptr);

    // Read after the dialog was accepted: 1 TEXT, 2 RTF low quality, 3 RTF best quality.
    int GetSavingMode() const { return m_nSavingMode; }
    // 1 mark all messages unread, 0 mark them read.
    int GetMarkUnread() const { return m_bMarkUnread; }

    QRadioButton *RtfBestButton() const { return m_btnRtfBest; }
    QRadioButton *RtfLowButton() const { return m_btnRtfLow; }
    QRadioButton *TextButton() const { return m_btnText; }
    QRadioButton *MarkReadButton() const { return m_btnMarkRead; }

public Q_SLOTS:
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRadioButton *m_btnRtfBest;
    QRadioButton *m_btnRtfLow;
    QRadioButton *m_btnText;
    QRadioButton *m_btnMarkUnread;
    QRadioButton *m_btnMarkRead;
    int m_nSavingMode = 0;
    int m_bMarkUnread = 1;
};
