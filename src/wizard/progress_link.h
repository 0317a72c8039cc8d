#pragma once

// A progress bar of the window as the Notes source and the saving run see it:
// a position from 0 to 100 and a text, set from any thread. Each call is handed
// to the user-interface thread; the bar shows "N% " followed by its text.
// The bar must outlive every worker that holds the link (its page waits for
// them before it goes).

#include "notes/wizard_controls.h"

class QProgressBar;

class CProgressLink : public IProgressBar
{
public:
    explicit CProgressLink(QProgressBar *bar);

    void SetPos(int position) override;
    void SetText(const QString &text) override;

    QProgressBar *Bar() const { return m_bar; }

private:
    QProgressBar *m_bar;
};

// The format a bar shows for a text: the percentage, a blank, the text.
QString PercentFormat(const QString &text);
