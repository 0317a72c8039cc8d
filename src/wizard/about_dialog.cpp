/*
 * Builds the About dialog: a painted banner, the version label, three product links and an OK
 * button in a grid, on a white background with a two-line border drawn by paintEvent. Activating a
 * link opens it through ShellOpener.
 */
#include "wizard/about_dialog.h"

#include "wizard/shell_opener.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

using ferry::wizard::ProductLink;

QLabel *LinkLabel(ProductLink link, QWidget *parent)
{
    const QUrl url = ferry::wizard::ProductLinkUrl(link);
    // A mailto link shows only its path, the address itself; other links show the full URL.
    const QString shown = url.scheme() == QLatin1String("mailto") ? url.path() : url.toString();
    auto *label = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toString(), shown.toHtmlEscaped()), parent);
    label->setTextFormat(Qt::RichText);
    label->setCursor(Qt::PointingHandCursor);
    // The link is passed to ShellOpener's OpenProductLink instead of being opened by the label
    // itself.
    QObject::connect(label, &QLabel::linkActivated, label,
                     [link] { ferry::wizard::ShellOpener::instance()->OpenProductLink(link); });
    return label;
}

// The banner across the top: the product name on a blue band.
QPixmap Banner()
{
    // The pixmap is not cleared first because the gradient fills all of it.
    QPixmap pixmap(420, 64);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, pixmap.width(), 0);
    gradient.setColorAt(0, QColor(4, 88, 182));
    gradient.setColorAt(1, QColor(120, 170, 230));
    painter.fillRect(pixmap.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(pixmap.rect().adjusted(16, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("Ferrymail"));
    return pixmap;
}

} // namespace

// m_version is created without a parent; adding it to the layout gives it one.
CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent), m_version(new QLabel(kFerrymailVersionText))
{
    setWindowTitle(QStringLiteral("About Ferrymail"));
    auto *banner = new QLabel;
    banner->setPixmap(Banner());
    m_version->setObjectName(QStringLiteral("version"));
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QGridLayout(this);
    layout->addWidget(banner, 0, 0, 1, 2);
    layout->addWidget(m_version, 1, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Company Website:")), 2, 0);
    layout->addWidget(LinkLabel(ProductLink::HomePage, this), 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("Sales Email:")), 3, 0);
    layout->addWidget(LinkLabel(ProductLink::SalesMail, this), 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("Support Email:")), 4, 0);
    layout->addWidget(LinkLabel(ProductLink::SupportMail, this), 4, 1);
    layout->addWidget(ok, 5, 0, 1, 2, Qt::AlignHCenter);
}

void CAboutDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(255, 255, 0));
    // With a 1-pixel pen, drawRect reaches one pixel past the right and bottom edges, so the
    // rectangle is shrunk by one to keep the yellow outer line inside the dialog; the white line
    // sits just inside it.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}
