/*
 * Paints the tree and list icons with QPainter instead of loading image files. Draw gives each
 * paint routine a fresh transparent 16 x 16 pixmap with antialiasing on and wraps the result in a
 * QIcon. Folder, Envelope and Person are shared shapes that several icons draw or combine.
 * MakeTreeIcons builds the list in index order, so an icon's position in the braced list is the
 * index the rest of the program uses.
 */
#include "wizard/tree_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

// Runs paint immediately and exactly once; lambdas that capture locals by reference rely on this.
QIcon Draw(const std::function<void(QPainter &)> &paint)
{
    QPixmap pixmap(16, 16);
    // Unpainted pixels stay transparent, so the icon shows the row background around its shape.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return QIcon(pixmap);
}

void Folder(QPainter &p, const QColor &colour)
{
    // Coordinates end in .5 so that one-pixel pen lines fall on pixel centres and stay sharp under
    // antialiasing. The outline is the fill colour at two thirds of its brightness (darker(150)).
    p.setPen(colour.darker(150));
    p.setBrush(colour);
    QPainterPath path;
    // The outline rises on the left to y 4.5, then a tab steps up to y 3 between x 6.5 and 7.5,
    // and the body runs down to y 13.5.
    path.moveTo(1.5, 4.5);
    path.lineTo(6.5, 4.5);
    path.lineTo(7.5, 3.0);
    path.lineTo(14.5, 3.0);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    p.drawPath(path);
}

void Envelope(QPainter &p, const QColor &paper, const QColor &line, bool open = false)
{
    p.setPen(line);
    p.setBrush(paper);
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    // An open envelope adds a raised flap peaking at (8, 1.5), drawn before the usual V that dips
    // to (8, 9.5).
    if (open)
        p.drawPolyline(QPolygonF({QPointF(1.5, 4.5), QPointF(8, 1.5), QPointF(14.5, 4.5)}));
    p.drawPolyline(QPolygonF({QPointF(1.5, 4.5), QPointF(8, 9.5), QPointF(14.5, 4.5)}));
}

void Person(QPainter &p, const QColor &colour, qreal dx = 0)
{
    p.setPen(colour.darker(150));
    p.setBrush(colour);
    p.drawEllipse(QRectF(5 + dx, 2, 6, 6));
    // Qt angles are in sixteenths of a degree, so 0 to 180 * 16 is the upper half of a 12-pixel
    // circle: shoulders from y 8.5 down to its centre at y 14.5. dx shifts the whole figure
    // sideways; the group icon draws two figures at -2.5 and 2.5.
    p.drawChord(QRectF(2 + dx, 8.5, 12, 12), 0, 180 * 16);
}

} // namespace

QList<QIcon> MakeTreeIcons()
{
    // The lambdas capture this colour by reference, which holds because Draw runs each one while
    // the list is built. Index 6 is the same folder 15% lighter. The last entry, index 17, draws
    // nothing and stays fully transparent. The list therefore holds 18 icons, and inserting one
    // would shift every index after it.
    const QColor folder(240, 200, 80);
    return {
        // 0 the file: a database drum.
        Draw([](QPainter &p) {
            p.setPen(QColor(60, 90, 150));
            p.setBrush(QColor(150, 180, 230));
            p.drawRect(QRectF(2.5, 4, 11, 9));
            p.drawEllipse(QRectF(2.5, 1.5, 11, 5));
            // A start of 180 * 16 and a span of 180 * 16 draw the lower half of the ellipse, which
            // forms the drum's bottom rim.
            p.drawArc(QRectF(2.5, 10.5, 11, 5), 180 * 16, 180 * 16);
        }),
        Draw([&](QPainter &p) { Folder(p, folder); }),
        Draw([&](QPainter &p) {
            Folder(p, folder);
            Envelope(p, Qt::white, QColor(4, 88, 182));
        }),
        // 3 calendar.
        Draw([](QPainter &p) {
            p.setPen(QColor(120, 120, 120));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 2.5, 13, 12));
            p.fillRect(QRectF(2, 3, 12, 3), QColor(200, 40, 40));
            // Two rows of three 2 x 2 day marks, at x 3.5, 7 and 10.5 and at y 8 and 11.
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 3; ++col)
                    p.fillRect(QRectF(3.5 + col * 3.5, 8 + row * 3, 2, 2), QColor(80, 80, 80));
        }),
        Draw([](QPainter &p) { Person(p, QColor(90, 150, 220)); }),
        // 5 tasks: a ticked box.
        Draw([](QPainter &p) {
            p.setPen(QColor(80, 80, 80));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(2.5, 2.5, 11, 11));
            p.setPen(QPen(QColor(0, 140, 0), 2));
            p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 11), QPointF(12, 4.5)}));
        }),
        Draw([&](QPainter &p) { Folder(p, folder.lighter(115)); }),
        // 7 deleted items: a bin.
        Draw([](QPainter &p) {
            p.setPen(QColor(90, 90, 90));
            p.setBrush(QColor(200, 200, 200));
            p.drawRect(QRectF(3.5, 4.5, 9, 10));
            p.drawLine(QPointF(2, 3.5), QPointF(14, 3.5));
            p.drawLine(QPointF(6.5, 6.5), QPointF(6.5, 12.5));
            p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
        }),
        // 8 inbox: a tray with a letter.
        Draw([](QPainter &p) {
            Envelope(p, Qt::white, QColor(4, 88, 182));
            p.setPen(QColor(4, 88, 182));
            p.setBrush(QColor(150, 180, 230));
            p.drawRect(QRectF(1.5, 11.5, 13, 3));
        }),
        // 9 journal: a book.
        Draw([](QPainter &p) {
            p.setPen(QColor(120, 60, 20));
            p.setBrush(QColor(200, 120, 60));
            p.drawRect(QRectF(3.5, 1.5, 10, 13));
            p.setPen(Qt::white);
            p.drawLine(QPointF(6, 5), QPointF(11, 5));
            p.drawLine(QPointF(6, 8), QPointF(11, 8));
        }),
        // 10 sent items: a letter with an arrow.
        Draw([](QPainter &p) {
            Envelope(p, Qt::white, QColor(4, 88, 182));
            p.setPen(QPen(QColor(0, 140, 0), 2));
            p.drawLine(QPointF(8, 14), QPointF(15, 14));
        }),
        Draw([](QPainter &p) {
            Person(p, QColor(130, 180, 240), -2.5);
            Person(p, QColor(90, 150, 220), 2.5);
        }),
        // 12 read mail, 13 unread mail.
        Draw([](QPainter &p) { Envelope(p, QColor(245, 245, 245), QColor(120, 120, 120), true); }),
        Draw([](QPainter &p) { Envelope(p, QColor(255, 242, 169), QColor(4, 88, 182)); }),
        // 14 high importance, 15 low importance.
        Draw([](QPainter &p) {
            p.setPen(QPen(QColor(220, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 2.5), QPointF(8, 10));
            // With the 3-pixel round-capped pen, this point is drawn as a dot below the bar.
            p.drawPoint(QPointF(8, 14));
        }),
        Draw([](QPainter &p) {
            p.setPen(QPen(QColor(4, 88, 182), 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 2), QPointF(8, 13));
            p.drawPolyline(QPolygonF({QPointF(4, 9), QPointF(8, 13.5), QPointF(12, 9)}));
        }),
        // 16 attachment: a paper clip.
        Draw([](QPainter &p) {
            p.setPen(QPen(QColor(90, 90, 90), 1.5));
            p.setBrush(Qt::NoBrush);
            // A corner radius of 3 on a 6-pixel width makes both ends fully round.
            p.drawRoundedRect(QRectF(5, 1.5, 6, 13), 3, 3);
            p.drawLine(QPointF(8, 4.5), QPointF(8, 11));
        }),
        Draw([](QPainter &) {}),
    };
}
