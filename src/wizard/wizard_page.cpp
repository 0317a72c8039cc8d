#include "wizard/wizard_page.h"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// A framed box with a vertical gradient: style 0 white to cream, 1 white, 2 pale
// yellow to white.
void DrawBox(QPainter &painter, const QRect &rect, int style)
{
    painter.fillRect(rect, QColor(173, 178, 173));
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    QColor top, bottom;
    switch (style) {
    case 0:
        top = Qt::white;
        bottom = QColor(255, 254, 239);
        break;
    case 1:
        top = bottom = Qt::white;
        break;
    case 2:
        top = QColor(255, 242, 169);
        bottom = Qt::white;
        break;
    default:
        return;
    }
    QLinearGradient gradient(inner.topLeft(), inner.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(inner, gradient);
}

// The mark of the current step: a red arrow.
void DrawCurrentIcon(QPainter &painter, const QPoint &at)
{
    QPainterPath arrow;
    arrow.moveTo(at + QPointF(2, 5));
    arrow.lineTo(at + QPointF(8, 5));
    arrow.lineTo(at + QPointF(8, 1));
    arrow.lineTo(at + QPointF(15, 8));
    arrow.lineTo(at + QPointF(8, 15));
    arrow.lineTo(at + QPointF(8, 11));
    arrow.lineTo(at + QPointF(2, 11));
    arrow.closeSubpath();
    painter.fillPath(arrow, QColor(220, 30, 30));
}

// The mark of a completed step: a green tick.
void DrawDoneIcon(QPainter &painter, const QPoint &at)
{
    painter.save();
    painter.setPen(QPen(QColor(0, 140, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygon({at + QPoint(2, 8), at + QPoint(6, 13), at + QPoint(14, 3)}));
    painter.restore();
}

// The picture under the steps (158 x 72): a letter travelling to a mailbox.
constexpr QSize kPictureSize(158, 72);

void DrawPicture(QPainter &painter, const QPoint &at)
{
    painter.save();
    painter.translate(at);
    const QRect letter(8, 18, 56, 38);
    painter.setPen(QPen(QColor(4, 88, 182), 2));
    painter.setBrush(QColor(255, 242, 169));
    painter.drawRect(letter);
    painter.drawPolyline(QPolygon({letter.topLeft(), letter.center(), letter.topRight()}));
    painter.setPen(QPen(QColor(0, 91, 0), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(74, 37, 104, 37);
    painter.drawLine(96, 29, 104, 37);
    painter.drawLine(96, 45, 104, 37);
    painter.setPen(QPen(QColor(4, 88, 182), 2));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRect(112, 14, 40, 44), 6, 6);
    painter.drawLine(118, 28, 146, 28);
    painter.restore();
}

// The navigation buttons show their captions: the program ships no pictures for them.
CToolButton *NavButton(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new CToolButton(parent);
    button->setText(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(50, 50, 50, 50);
    return button;
}

} // namespace

CFenraCommonBaseView::CFenraCommonBaseView(CMainFrame &frame, QWidget *parent)
    : QWidget(parent),
      m_frame(frame),
      m_btnPreview(NavButton(QStringLiteral("Preview"), "preview", this)),
      m_btnNext(NavButton(QStringLiteral("Next"), "next", this)),
      m_btnBack(NavButton(QStringLiteral("Back"), "back", this)),
      m_btnStop(NavButton(QStringLiteral("Stop"), "stop", this)),
      m_btnExit(NavButton(QStringLiteral("Exit"), "exit", this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_btnNext, &CToolButton::clicked, this, [this] { OnNext(); });
    connect(m_btnBack, &CToolButton::clicked, this, [this] { OnBack(); });
    connect(m_btnExit, &CToolButton::clicked, this, [this] { OnExit(); });
    connect(m_btnStop, &CToolButton::clicked, this, [this] { OnStop(); });
    connect(m_btnPreview, &CToolButton::clicked, this, [this] { OnPreview(); });

    AddStep(QStringLiteral("Step 1"), QStringLiteral("Please select NSF file(s) or Domino file(s) to convert "));
    AddStep(QStringLiteral("Step 2"),
            QStringLiteral("Preview Items of NSF database (in case of single NSF file selection only)"));
    AddStep(QStringLiteral("Step 3"), QStringLiteral("Select and Save folder in .PST file or Exchange Server"));
}

bool CFenraCommonBaseView::OnForwardedKey(int, bool)
{
    return false;
}

bool CFenraCommonBaseView::PreTranslateKey(QKeyEvent *)
{
    return false;
}

void CFenraCommonBaseView::AddStep(const QString &title, const QString &description)
{
    m_arrStepTitles.append(title);
    m_arrStepDescriptions.append(description);
    update();
}

void CFenraCommonBaseView::SetCurrentStep(int index)
{
    m_nCurrentStep = index;
    update();
}

void CFenraCommonBaseView::ShowNext() { m_btnNext->show(); }
void CFenraCommonBaseView::HideNext() { m_btnNext->hide(); }
void CFenraCommonBaseView::ShowBack() { m_btnBack->show(); }
void CFenraCommonBaseView::HideBack() { m_btnBack->hide(); }
void CFenraCommonBaseView::ShowExit() { m_btnExit->show(); }
void CFenraCommonBaseView::HideExit() { m_btnExit->hide(); }
void CFenraCommonBaseView::ShowStop() { m_btnStop->show(); }
void CFenraCommonBaseView::HideStop() { m_btnStop->hide(); }
void CFenraCommonBaseView::ShowPreview() { m_btnPreview->show(); }
void CFenraCommonBaseView::HidePreview() { m_btnPreview->hide(); }

void CFenraCommonBaseView::SetNextToExport()
{
    // The button reads "Migrate"; "Export" names it, as the menu command does.
    m_btnNext->setText(QStringLiteral("Migrate"));
    m_btnNext->setAccessibleName(QStringLiteral("Export"));
}

bool CFenraCommonBaseView::Contains(const QWidget *widget) const
{
    return widget && (widget == this || isAncestorOf(widget));
}

void CFenraCommonBaseView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PlaceButtons();
}

void CFenraCommonBaseView::PlaceButtons()
{
    const int cx = width(), cy = height();
    m_btnNext->setGeometry(QRect(QPoint(cx - 142, cy - 53), QPoint(cx - 32, cy - 3)));
    m_btnBack->setGeometry(QRect(QPoint(cx - 262, cy - 53), QPoint(cx - 152, cy - 3)));
    m_btnExit->setGeometry(QRect(QPoint(cx - 382, cy - 53), QPoint(cx - 272, cy - 3)));
    m_btnStop->setGeometry(QRect(QPoint(cx - 142, cy - 53), QPoint(cx - 32, cy - 3)));
    m_btnPreview->setGeometry(QRect(QPoint(cx - 155, 10), QPoint(cx - 35, 51)));
}

void CFenraCommonBaseView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect r = rect();
    DrawBox(painter, QRect(QPoint(100, r.top()), r.bottomRight()), 0);
    DrawBox(painter, QRect(QPoint(0, 0), QPoint(199, r.bottom())), 1);
    DrawStepPanel(painter, 10);
}

void CFenraCommonBaseView::DrawFramedBackground(QPainter &painter)
{
    const QRect r = rect();
    const int right = r.right() + 1, bottom = r.bottom() + 1;
    const QColor frame(236, 233, 216);
    painter.fillRect(QRect(QPoint(200, 0), QPoint(right - 1, 49)), Qt::white);
    painter.fillRect(QRect(QPoint(200, 50), QPoint(right - 4, 52)), frame);
    painter.fillRect(QRect(QPoint(200, 53), QPoint(202, bottom - 64)), frame);
    painter.fillRect(QRect(QPoint(200, bottom - 63), QPoint(right - 4, bottom - 61)), frame);
    painter.fillRect(QRect(QPoint(right - 3, 50), QPoint(right - 1, bottom - 61)), frame);
    painter.fillRect(QRect(QPoint(200, bottom - 60), QPoint(right - 1, bottom - 1)), Qt::white);
    DrawBox(painter, QRect(QPoint(0, 0), QPoint(199, r.bottom())), 1);
    DrawStepPanel(painter, 20);
}

void CFenraCommonBaseView::DrawStepPanel(QPainter &painter, int pictureMargin)
{
    const QFont text = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QFont bold = text;
    bold.setBold(true);
    for (int i = 0; i < m_arrStepTitles.size(); ++i) {
        const int top = 85 * i;
        const bool current = i == m_nCurrentStep, done = i < m_nCurrentStep;
        painter.setFont(text);
        painter.setPen(current ? QColor(0, 0, 255) : done ? QColor(Qt::black) : QColor(136, 136, 136));
        painter.drawText(QRect(QPoint(50, top + 40), QPoint(179, top + 114)), Qt::TextWordWrap,
                         m_arrStepDescriptions.value(i));
        painter.setFont(bold);
        if (current)
            painter.setPen(QColor(255, 0, 0));
        else if (done)
            painter.setPen(QColor(0, 91, 0));
        painter.drawText(QRect(QPoint(50, top + 20), QPoint(179, top + 49)), Qt::TextWordWrap, m_arrStepTitles[i]);
        if (current)
            DrawCurrentIcon(painter, QPoint(20, top + 27));
        else if (done)
            DrawDoneIcon(painter, QPoint(20, top + 27));
    }
    DrawPicture(painter, QPoint(pictureMargin == 10 ? 10 : 5, height() - kPictureSize.height() - pictureMargin));
}
