#pragma once

// CPreviewSizeWarningDlg: the question asked before an item with a very large
// text is previewed ("Text content of the item is too large to display, ..."),
// with "Don't show this message again". OK previews the item, Cancel leaves its
// body out.
//
// CPreviewSizeQuestion is the Notes source's IPreviewSizeQuestion over it: each
// question is a new dialog; from a worker thread the question is carried to the
// user-interface thread and the worker waits for the answer. A question that
// has been withdrawn by the time it would show (the preview asking it was
// stopped or left) shows nothing and is answered with Cancel.

#include "notes/wizard_controls.h"

#include <QDialog>
#include <QObject>

#include <functional>

class QCheckBox;

class CPreviewSizeWarningDlg : public QDialog
{
    Q_OBJECT
public:
    static const QString kText;

    explicit CPreviewSizeWarningDlg(QWidget *parent = nullptr);

    // The check box as it was when the dialog was closed (1 ticked, 0 not).
    int m_bDontShowAgain = 0;

    QCheckBox *DontShowAgainBox() const { return m_pDontShowAgain; }

    void done(int result) override;

private:
    QCheckBox *m_pDontShowAgain;
};

class CPreviewSizeQuestion : public QObject, public IPreviewSizeQuestion
{
    Q_OBJECT
public:
    // parent: the window the dialogs belong to (may be null).
    explicit CPreviewSizeQuestion(QWidget *parent = nullptr);

    bool Ask(bool *dontShowAgain, const std::function<bool()> &withdrawn) override;

private:
    QWidget *m_pParent;
};
