/*
 * Builds the end-of-run dialog: a drawn tick, a fixed line of text, the location as a link, and
 * OK. SetTexts only stores the caption and the location; they reach the title and the link in
 * showEvent, so SetTexts must be called before the dialog is shown. Activating the link opens the
 * stored folder through ShellOpener.
 */
#include "wizard/saved_location_dialog.h"

#include "wizard/shell_opener.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// A green tick.
QPixmap TickPixmap()
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 150, 0), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Three points give the short and the long stroke of the tick inside the 24-pixel square.
    painter.drawPolyline(QPolygon({QPoint(4, 13), QPoint(10, 19), QPoint(20, 5)}));
    return pixmap;
}

} // namespace

CSavedLocationDlg::CSavedLocationDlg(QWidget *parent) : QDialog(parent), m_linkLocation(new QLabel)
{
    auto *tick = new QLabel;
    tick->setPixmap(TickPixmap());
    auto *text = new QLabel(QStringLiteral("File(s) have been saved at the following location :-"));
    m_linkLocation->setObjectName(QStringLiteral("location"));
    m_linkLocation->setTextFormat(Qt::RichText);
    m_linkLocation->setWordWrap(true);
    m_linkLocation->setCursor(Qt::PointingHandCursor);
    // The link opens m_strLocation as it is when clicked; the href text itself is not used.
    connect(m_linkLocation, &QLabel::linkActivated, this,
            [this] { ferry::wizard::ShellOpener::instance()->OpenFolder(m_strLocation); });
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QGridLayout(this);
    // The tick spans the text row and the link row and sits at their top.
    layout->addWidget(tick, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(text, 0, 1);
    layout->addWidget(m_linkLocation, 1, 1);
    layout->addWidget(ok, 2, 0, 1, 2, Qt::AlignHCenter);
    resize(480, 150);
}

void CSavedLocationDlg::SetTexts(const QString &location, const QString &caption)
{
    m_strLocation = location;
    m_strCaption = caption;
}

void CSavedLocationDlg::showEvent(QShowEvent *event)
{
    setWindowTitle(m_strCaption);
    // The location is HTML-escaped, so a path holding & or < shows literally instead of as markup.
    m_linkLocation->setText(QStringLiteral("<a href=\"folder\">%1</a>").arg(m_strLocation.toHtmlEscaped()));
    m_linkLocation->setToolTip(m_strLocation);
    // Never smaller than the size that shows the wrapped location whole.
    setMinimumSize(sizeHint());
    // Grows the dialog to the new minimum but never shrinks a larger size.
    resize(size().expandedTo(minimumSize()));
    QDialog::showEvent(event);
}

void CSavedLocationDlg::paintEvent(QPaintEvent *)
{
    // Paints the whole dialog white beneath its child widgets.
    QPainter(this).fillRect(rect(), Qt::white);
}
