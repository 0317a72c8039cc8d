/*
 * Passes positions and texts to a QProgressBar from any thread by posting each change to the bar's
 * thread. Positions are clamped first, so 130 shows as 100 and -5 as 0.
 */
#include "wizard/progress_link.h"

#include "wizard/ui_thread.h"

#include <QProgressBar>

#include <algorithm>

QString PercentFormat(const QString &text)
{
    // Qt replaces %p in the format with the current percentage.
    return QStringLiteral("%p% ") + text;
}

CProgressLink::CProgressLink(QProgressBar *bar) : m_bar(bar)
{
    m_bar->setRange(0, 100);
    m_bar->setFormat(PercentFormat(QString()));
}

void CProgressLink::SetPos(int position)
{
    // The lambda holds the bar and not the link, so the posted call does not need the link to
    // exist by then.
    QProgressBar *bar = m_bar;
    const int clamped = std::clamp(position, 0, 100);
    ferry::wizard::RunOnUiThread(bar, [bar, clamped] { bar->setValue(clamped); });
}

void CProgressLink::SetText(const QString &text)
{
    QProgressBar *bar = m_bar;
    ferry::wizard::RunOnUiThread(bar, [bar, text] { bar->setFormat(PercentFormat(text)); });
}
