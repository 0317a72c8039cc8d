#include "wizard/controls/percent_progress_ctrl.h"

#include "wizard/controls/ui_thread.h"

#include <QLinearGradient>
#include <QPainter>
#include <QThread>

using ferry::controls::RunOnOwnerThread;

CPercentProgressCtrl::CPercentProgressCtrl(QWidget *parent) : QProgressBar(parent)
{
    setTextVisible(false);
    // The painting covers the whole control.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPercentProgressCtrl::SetWindowText(const QString &text)
{
    m_strText = text;
    update();
}

int CPercentProgressCtrl::Percent() const
{
    const int upper = maximum();
    if (upper < 1)
        return 0;
    return int(qint64(value()) * 100 / upper);
}

QString CPercentProgressCtrl::Caption() const
{
    return QStringLiteral("%1% ").arg(Percent()) + m_strText;
}

int CPercentProgressCtrl::FilledRight(int clientWidth, int percent)
{
    // The share is taken with 0.01 rounded to single precision (0.0099999998),
    // so a full bar stops one pixel short of the inner right edge, as the bar has
    // always looked.
    if (percent < 1 || clientWidth - 1 < 1)
        return 0;
    return int(double(clientWidth - 1) * percent * double(0.01f));
}

void CPercentProgressCtrl::SetPos(int position)
{
    if (QThread::currentThread() == thread()) {
        setValue(position);
        return;
    }
    // A worker sets the position once per document: only the last one asked for
    // counts, so one call at a time is queued and it sets the latest position.
    m_nQueuedPos.store(position);
    if (!m_bPosQueued.exchange(true))
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_bPosQueued.store(false);
                setValue(m_nQueuedPos.load());
            },
            Qt::QueuedConnection);
}

void CPercentProgressCtrl::SetText(const QString &text)
{
    RunOnOwnerThread(this, [this, text] { SetWindowText(text); });
}

void CPercentProgressCtrl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect client = rect();
    const int right = client.width();
    const int bottom = client.height();

    painter.fillRect(client, Qt::black);
    painter.fillRect(QRect(QPoint(1, 1), QPoint(right - 2, bottom - 2)), Qt::white);

    const int filled = FilledRight(right, Percent());
    if (filled > 1) {
        QLinearGradient shade(1, 0, filled, 0);
        shade.setColorAt(0, Qt::white);
        shade.setColorAt(1, QColor(0, 255, 0));
        painter.fillRect(QRect(QPoint(1, 1), QPoint(filled - 1, bottom - 2)), shade);
    }

    painter.setPen(Qt::black);
    painter.setFont(font());
    painter.drawText(client, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, Caption());
}
