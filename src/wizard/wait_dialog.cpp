/*
 * Builds the modeless wait window. It holds a text area that grows to fit its wrapped text, a
 * percentage bar, and a Stop button whose click is re-emitted as stopClicked. Scan status from
 * workers is formatted on their own thread, and only the text update goes through
 * RunOnOwnerThread. A 500 ms timer hides the dialog whenever it is visible while m_bShown is 0.
 * Every show or hide resets the text to "Please wait...".
 */
#include "wizard/wait_dialog.h"

#include "wizard/controls/ui_thread.h"
#include "wizard/dialog_keys.h"

#include <QCloseEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kPleaseWait = QStringLiteral("Please wait...");

// The text area at its smallest, and the margin around its text.
constexpr int kLeastTextHeight = 70;
// The margin is applied on all four sides, so the text's height grows by 2 * kTextMargin.
constexpr int kTextMargin = 4;

} // namespace

CWaitTextStatic::CWaitTextStatic(QWidget *parent) : QWidget(parent)
{
    // The font is looked up by widget class name, so the text matches the application's status
    // bar.
    setFont(QApplication::font("QStatusBar"));
    setMinimumHeight(kLeastTextHeight);
}

void CWaitTextStatic::SetText(const QString &text)
{
    m_text = text;
    FitHeight();
    update();
}

QString CWaitTextStatic::ShownText() const
{
    // Line ends are normalised here so that measuring and drawing use the same text.
    return QString(m_text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QRect CWaitTextStatic::TextRect() const
{
    return rect().adjusted(kTextMargin, kTextMargin, -kTextMargin, -kTextMargin);
}

void CWaitTextStatic::FitHeight()
{
    // As tall as the text needs at the area's width, wrapped.
    const QRect needed =
        fontMetrics().boundingRect(QRect(0, 0, TextRect().width(), 100000), Qt::TextWordWrap, ShownText());
    // For example, wrapped text 90 pixels tall asks for 98, while text 50 pixels tall still gets
    // the 70-pixel floor.
    setMinimumHeight(std::max(kLeastTextHeight, needed.height() + 2 * kTextMargin));
}

void CWaitTextStatic::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width changes the wrapping, so the height is fitted again.
    FitHeight();
}

void CWaitTextStatic::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 254, 239));
    painter.setFont(font());
    painter.setPen(Qt::black);
    painter.drawText(TextRect(), Qt::TextWordWrap, ShownText());
}

// CustomizeWindowHint with only WindowTitleHint gives a title bar without a close button or other
// system buttons.
CWaitProgressDlg::CWaitProgressDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_stcText(new CWaitTextStatic(this)),
      m_progress(new CPercentProgressCtrl(this)),
      m_btnStop(new QPushButton(QStringLiteral("Stop"), this))
{
    setWindowTitle(QStringLiteral("Please wait while current process finishes"));
    setModal(false);
    m_stcText->setObjectName(QStringLiteral("waitText"));
    m_progress->setObjectName(QStringLiteral("waitProgress"));
    m_btnStop->setObjectName(QStringLiteral("waitStop"));
    // Keeps the button from becoming the default button and taking Enter.
    m_btnStop->setAutoDefault(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_stcText, 1);
    layout->addWidget(m_progress);
    layout->addWidget(m_btnStop, 0, Qt::AlignHCenter);
    resize(440, 160);
    // This placeholder is replaced by showEvent before the user sees it.
    m_stcText->SetText(QStringLiteral("Static"));
    // The bar's caption is the percentage alone.
    m_progress->setRange(0, 100);
    m_progress->SetWindowText(QString());
    connect(m_btnStop, &QPushButton::clicked, this, &CWaitProgressDlg::stopClicked);
    m_nTimer = startTimer(500);
}

void CWaitProgressDlg::ShowScanStatus(int folderCount, int itemCount, const QString &lastFolderName)
{
    const QString text = ScanStatusText(folderCount, itemCount, lastFolderName);
    // The string is captured by value, so it outlives this call if the update runs later.
    ferry::controls::RunOnOwnerThread(this, [this, text] { m_stcText->SetText(text); });
}

void CWaitProgressDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The text is reset on each show and hide so that counts from an earlier listing never
    // reappear.
    m_stcText->SetText(kPleaseWait);
}

void CWaitProgressDlg::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    m_stcText->SetText(kPleaseWait);
}

void CWaitProgressDlg::timerEvent(QTimerEvent *event)
{
    // A dialog made visible other than by the frame goes again.
    if (event->timerId() == m_nTimer && isVisible() && !m_bShown.load())
        hide();
    QDialog::timerEvent(event);
}

void CWaitProgressDlg::closeEvent(QCloseEvent *event)
{
    // Ignoring every close event keeps the window open; hide() is the way it goes away.
    event->ignore();
}

void CWaitProgressDlg::keyPressEvent(QKeyEvent *event)
{
    // Neither Enter nor Esc presses Stop or closes the dialog.
    if (IsEnterOrEscape(event))
        event->accept();
    else
        QDialog::keyPressEvent(event);
}

void CWaitProgressDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, Qt::black);
    // Paints a one-pixel black border and a one-pixel yellow ring inside it, then a
    // white-to-pale-yellow vertical gradient.
    painter.fillRect(r.adjusted(1, 1, -1, -1), QColor(255, 255, 0));
    const QRect inner = r.adjusted(2, 2, -2, -2);
    QLinearGradient gradient(inner.topLeft(), inner.bottomLeft());
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor(255, 254, 239));
    painter.fillRect(inner, gradient);
}
