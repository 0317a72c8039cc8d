/*
 * Lays out and paints the part every wizard page shares: a 200-pixel step panel at the left and
 * five navigation buttons placed from the page's corners. The constructor creates the buttons,
 * connects each click to its virtual hook and adds the three steps. resizeEvent places the buttons
 * again. paintEvent picks the first painting or the framed one from m_nFramedTopBand. Both
 * paintings end in DrawStepPanel, which measures the step texts again from the current font on
 * each paint, so a font change needs no other call.
 */
#include "wizard/wizard_page.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// A framed box with a vertical gradient: style 0 white to cream, 1 white, 2 pale
// yellow to white.
void DrawBox(QPainter &painter, const QRect &rect, int style)
{
    // The whole rect is filled with the frame grey first; the gradient then covers it inset by one
    // pixel, which leaves a one-pixel border. Any other style returns after the grey fill.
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
    // The gradient runs from the inner top-left to the bottom-left corner, so its colour changes
    // only downwards.
    QLinearGradient gradient(inner.topLeft(), inner.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(inner, gradient);
}

// The mark of the current step: a red arrow.
void DrawCurrentIcon(QPainter &painter, const QPoint &at)
{
    // The arrow fits a 16 x 16 cell at `at`: a shaft from x 2 to 8 between y 5 and 11, and a head
    // from (8, 1) through the tip at (15, 8) to (8, 15).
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
    // save and restore keep the thick green pen from reaching the text the step panel draws next.
    painter.save();
    painter.setPen(QPen(QColor(0, 140, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygon({at + QPoint(2, 8), at + QPoint(6, 13), at + QPoint(14, 3)}));
    painter.restore();
}

// The picture under the steps (158 x 72): a letter travelling to a mailbox.
constexpr QSize kPictureSize(158, 72);

// The step panel's texts: a title and a description below it in a column, each
// as tall as its text needs and never less than here; a step takes at least
// kStepPitch pixels down.
constexpr int kStepTextLeft = 50;
constexpr int kStepTextWidth = 130;
constexpr int kStepTitleTop = 20;
constexpr int kStepTitleHeight = 20;
constexpr int kStepDescriptionHeight = 65;
constexpr int kStepPitch = 85;
constexpr int kStepPanelMargin = 10;

// The navigation buttons at their smallest, and the gap between two of them.
constexpr QSize kNavButtonSize(111, 51);
constexpr QSize kPreviewButtonSize(121, 42);
constexpr int kNavButtonGap = 9;

// The 100000-pixel-tall box lets the text wrap at `width` without being cut off, so the height is
// the height of every wrapped line.
int WrappedHeight(const QFont &font, const QString &text, int width)
{
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height();
}

// The font is taken by value, so the caller's font keeps its weight.
QFont Bold(QFont font)
{
    font.setBold(true);
    return font;
}

// A navigation button as large as its caption needs, at least that large.
QSize ButtonSize(const CToolButton *button, QSize least)
{
    // Each dimension grows on its own: a least size of 111 x 51 and a caption hint of 130 x 30
    // give 130 x 51.
    return least.expandedTo(button->sizeHint());
}

// Coordinates are relative to `at` after the translate. The shapes stay inside kPictureSize: the
// mailbox ends at x 152 and y 58 of 158 x 72.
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
    // A provisional place only; PlaceButtons sets the real geometry on each resize. The parent
    // widget owns the button.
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
    // Qt does not clear the page before paintEvent, so whatever paintEvent leaves unpainted keeps
    // its earlier pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Each lambda calls a virtual hook, so the override of the derived page runs. The `this`
    // context drops the connection when the page is destroyed.
    connect(m_btnNext, &CToolButton::clicked, this, [this] { OnNext(); });
    connect(m_btnBack, &CToolButton::clicked, this, [this] { OnBack(); });
    connect(m_btnExit, &CToolButton::clicked, this, [this] { OnExit(); });
    connect(m_btnStop, &CToolButton::clicked, this, [this] { OnStop(); });
    connect(m_btnPreview, &CToolButton::clicked, this, [this] { OnPreview(); });

    // Every page lists the same three steps; SetCurrentStep picks which one is marked.
    AddStep(QStringLiteral("Step 1"), QStringLiteral("Please select NSF file(s) or Domino file(s) to convert "));
    AddStep(QStringLiteral("Step 2"),
            QStringLiteral("Preview Items of NSF database (in case of single NSF file selection only)"));
    AddStep(QStringLiteral("Step 3"), QStringLiteral("Select and Save folder in .PST file or Exchange Server"));
}

// The base page acts on no key, so it reports false and the key goes on.
bool CFenraCommonBaseView::OnForwardedKey(int, bool)
{
    return false;
}

bool CFenraCommonBaseView::PreTranslateKey(QKeyEvent *)
{
    return false;
}

// Titles and descriptions are appended together, so index i names the same step in both lists.
void CFenraCommonBaseView::AddStep(const QString &title, const QString &description)
{
    m_arrStepTitles.append(title);
    m_arrStepDescriptions.append(description);
    update();
}

// The index is not checked. An index at or past the step count shows every step as done, and a
// negative one shows every step grey.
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
    // The base handler runs first, then the buttons follow the new size. Captions are measured
    // only here, so a caption changed later takes its size at the next resize.
    QWidget::resizeEvent(event);
    PlaceButtons();
}

// Next, Back, Exit and Stop share one size: the largest width and height among their captions and
// the 111 x 51 floor. Hidden buttons count too. On an 800 x 600 page at the floor size, the rect
// is (658, 547) to (768, 597), which leaves 31 pixels to the right and 2 below.
QRect CFenraCommonBaseView::NextButtonPlace(QSize page) const
{
    QSize nav = kNavButtonSize;
    for (const CToolButton *button : {m_btnNext, m_btnBack, m_btnExit, m_btnStop})
        nav = ButtonSize(button, nav);
    return QRect(QPoint(page.width() - 31 - nav.width(), page.height() - 2 - nav.height()), nav);
}

QRect CFenraCommonBaseView::PreviewButtonPlace(QSize page) const
{
    // Preview is sized on its own, with a 121 x 42 floor. On an 800-pixel-wide page it starts at x
    // 645, 34 pixels in from the right edge, and 10 pixels from the top.
    const QSize preview = ButtonSize(m_btnPreview, kPreviewButtonSize);
    return QRect(QPoint(page.width() - 34 - preview.width(), 10), preview);
}

void CFenraCommonBaseView::PlaceButtons()
{
    const QRect next = NextButtonPlace(size());
    const QSize nav = next.size();
    // Back sits one button width plus the 9-pixel gap to the left of Next; Exit is one more step
    // left. With Next at x 658 and a width of 111, Back is at 538 and Exit at 418.
    const QRect back = next.translated(-nav.width() - kNavButtonGap, 0);
    m_btnNext->setGeometry(next);
    // Stop takes exactly Next's place; the pages show one or the other.
    m_btnStop->setGeometry(next);
    m_btnBack->setGeometry(back);
    m_btnExit->setGeometry(back.translated(-nav.width() - kNavButtonGap, 0));
    m_btnPreview->setGeometry(PreviewButtonPlace(size()));
}

QList<CFenraCommonBaseView::StepPlace> CFenraCommonBaseView::StepPlaces() const
{
    // Titles are measured in the bold font they are drawn in, descriptions in the plain font.
    const QFont bold = Bold(font());
    QList<StepPlace> places;
    int top = 0;
    for (int i = 0; i < m_arrStepTitles.size(); ++i) {
        const QRect title(kStepTextLeft, top + kStepTitleTop, kStepTextWidth,
                          std::max(kStepTitleHeight, WrappedHeight(bold, m_arrStepTitles[i], kStepTextWidth)));
        const QRect description(
            kStepTextLeft, title.bottom() + 1, kStepTextWidth,
            std::max(kStepDescriptionHeight, WrappedHeight(font(), m_arrStepDescriptions.value(i), kStepTextWidth)));
        places.append({m_arrStepTitles[i], title, m_arrStepDescriptions.value(i), description});
        // With the minimal heights, step 0 has its title at y 20..39 and its description at
        // 40..104. The next top is then max(85, 105 - 20) = 85, so step 1's title starts at 105,
        // right under the description. If that description grows to end at 139, the next top is
        // max(85, 120) = 120.
        top = std::max(top + kStepPitch, description.bottom() + 1 - kStepTitleTop);
    }
    return places;
}

// The width is ignored. Three steps at minimal heights end at 274, which gives a height of 285. No
// steps give 0.
int CFenraCommonBaseView::MinimumPageHeight(int) const
{
    // The step texts, and a margin below the last one.
    const QList<StepPlace> places = StepPlaces();
    return places.isEmpty() ? 0 : places.last().description.bottom() + 1 + kStepPanelMargin;
}

QRect CFenraCommonBaseView::StepPictureRect() const
{
    return PictureRectBelow(StepPlaces());
}

QRect CFenraCommonBaseView::PictureRectBelow(const QList<StepPlace> &places) const
{
    // The picture is anchored to the bottom edge. The framed painting uses a 20-pixel margin and x
    // 5; the first painting uses 10 and x 10. On a 600-pixel-high page with the first painting, it
    // starts at (10, 518).
    const int margin = m_nFramedTopBand ? 20 : 10;
    const QRect picture(QPoint(m_nFramedTopBand ? 5 : 10, height() - kPictureSize.height() - margin), kPictureSize);
    // The rect is empty unless the picture starts below the last description. With the minimal
    // three steps, which end at 274, the first painting needs a page of at least 275 + 72 + 10 =
    // 357 pixels.
    return places.isEmpty() || picture.top() > places.last().description.bottom() ? picture : QRect();
}

void CFenraCommonBaseView::UseFramedBackground(int topBand)
{
    // A band of 0 returns the page to the first painting.
    m_nFramedTopBand = topBand;
    update();
}

int CFenraCommonBaseView::BottomBandTop() const
{
    // This reads Next's current geometry, so it holds only after PlaceButtons. With Next at y 547,
    // the band starts at 540.
    return m_btnNext->geometry().top() - 7;
}

void CFenraCommonBaseView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_nFramedTopBand) {
        DrawFramedBackground(painter);
        return;
    }
    const QRect r = rect();
    // The cream box runs from x 100 to the right edge. The white strip over x 0..199, drawn after
    // it, covers its left frame line, so the cream area seems to start at 200.
    DrawBox(painter, QRect(QPoint(100, r.top()), r.bottomRight()), 0);
    DrawBox(painter, QRect(QPoint(0, 0), QPoint(199, r.bottom())), 1);
    DrawStepPanel(painter);
}

void CFenraCommonBaseView::DrawFramedBackground(QPainter &painter)
{
    const QRect r = rect();
    // right is the page width, one past the last column. top and bottom bound the frame
    // vertically.
    const int right = r.right() + 1, top = m_nFramedTopBand, bottom = BottomBandTop();
    const QColor frame(236, 233, 216);
    painter.fillRect(QRect(QPoint(200, 0), QPoint(right - 1, top - 1)), Qt::white);
    // The frame is three pixels thick on each side. With top 60 on an 800-pixel-wide page, the top
    // bar fills rows 60..62 from x 200 to 796, and the right bar fills x 797..799.
    painter.fillRect(QRect(QPoint(200, top), QPoint(right - 4, top + 2)), frame);
    painter.fillRect(QRect(QPoint(200, top + 3), QPoint(202, bottom - 4)), frame);
    painter.fillRect(QRect(QPoint(200, bottom - 3), QPoint(right - 4, bottom - 1)), frame);
    painter.fillRect(QRect(QPoint(right - 3, top), QPoint(right - 1, bottom - 1)), frame);
    // White fills from the bottom band down to the last row, behind the navigation buttons.
    painter.fillRect(QRect(QPoint(200, bottom), QPoint(right - 1, r.bottom())), Qt::white);
    DrawBox(painter, QRect(QPoint(0, 0), QPoint(199, r.bottom())), 1);
    DrawStepPanel(painter);
}

void CFenraCommonBaseView::DrawStepPanel(QPainter &painter)
{
    const QFont bold = Bold(font());
    const QList<StepPlace> places = StepPlaces();
    for (int i = 0; i < places.size(); ++i) {
        const bool current = i == m_nCurrentStep, done = i < m_nCurrentStep;
        painter.setFont(font());
        // Description colours: blue for the current step, black for done steps, grey for later
        // ones.
        painter.setPen(current ? QColor(0, 0, 255) : done ? QColor(Qt::black) : QColor(136, 136, 136));
        painter.drawText(places[i].description, Qt::TextWordWrap, places[i].descriptionText);
        painter.setFont(bold);
        // A later step keeps the grey pen set for its description, so its title is grey too.
        if (current)
            painter.setPen(QColor(255, 0, 0));
        else if (done)
            painter.setPen(QColor(0, 91, 0));
        painter.drawText(places[i].title, Qt::TextWordWrap, places[i].titleText);
        // The mark is drawn at x 20, 7 pixels below the title's top, in a 16-pixel cell that ends
        // before the texts at x 50.
        const QPoint mark(20, places[i].title.top() + 7);
        if (current)
            DrawCurrentIcon(painter, mark);
        else if (done)
            DrawDoneIcon(painter, mark);
    }
    // The step places already measured are reused, so the fit test and the texts agree.
    const QRect picture = PictureRectBelow(places);
    if (!picture.isEmpty())
        DrawPicture(painter, picture.topLeft());
}
