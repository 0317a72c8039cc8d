#pragma once

// CPercentProgressCtrl: a progress bar that paints itself: a framed white box, the
// done part shaded from white to green, and the caption "N% " followed by the
// bar's window text, centred at the top and wrapped at word boundaries.
//
// Driven like any progress bar (setRange, setValue) plus SetWindowText for the
// caption. As the Notes source's IProgressBar (SetPos, SetText) it may be called
// from a worker thread: those calls are carried to the bar's own thread, the
// positions of a worker that sets them faster than the bar's thread takes them
// as the latest one only.

#include "notes/wizard_controls.h"

#include <QProgressBar>

#include <atomic>

class CPercentProgressCtrl : public QProgressBar, public IProgressBar
{
    Q_OBJECT
public:
    explicit CPercentProgressCtrl(QWidget *parent = nullptr);

    void SetWindowText(const QString &text);
    QString GetWindowText() const { return m_strText; }

    // The percentage shown: position x 100 / upper bound, truncated; 0 when the
    // upper bound is below 1. The lower bound takes no part.
    int Percent() const;
    // The caption drawn: "N% " and the window text.
    QString Caption() const;
    // The right edge (exclusive) of the filled part for a client width.
    static int FilledRight(int clientWidth, int percent);

    // IProgressBar, from any thread.
    void SetPos(int position) override;
    void SetText(const QString &text) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_strText;
    std::atomic<int> m_nQueuedPos{0};      // the position a worker asked for last
    std::atomic<bool> m_bPosQueued{false}; // a call that sets it is queued
};
