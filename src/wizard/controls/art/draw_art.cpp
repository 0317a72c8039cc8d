// Draws the pictures of the wizard controls into the PNG files beside this source:
// the 16 x 16 strips of the folder-tree and file icons, the pictures of the item
// kinds in the preview header, and the band and logo of the frame theme. All of it
// is our own artwork, made of simple shapes; run the target "draw_art" after a
// change here and commit the PNG files it writes (it takes the output folder as
// its argument).

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Draw = std::function<void(QPainter &)>;

// Shared colours of the pieces below; several helpers take them as defaults, so a change here
// recolours every icon that relies on the default.
const QColor kOutline(60, 72, 88);
const QColor kPaper(255, 255, 255);
const QColor kFolder(240, 196, 84);
const QColor kFolderDark(196, 148, 40);
const QColor kBlue(52, 110, 200);
const QColor kRed(210, 50, 40);
const QColor kGreen(40, 150, 70);

// A fully transparent ARGB canvas, so whatever an icon leaves unpainted stays see-through in the
// PNG.
QImage Canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

void Pen(QPainter &p, const QColor &colour, qreal width = 1.0)
{
    // Round caps and joins keep the ends of short lines and small corners soft at 16 x 16; only
    // the pen is set, and the brush stays whatever the caller set last.
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// ---- 16 x 16 pieces ----

void Folder(QPainter &p, const QColor &body = kFolder)
{
    // Coordinates ending in .5 centre a 1-pixel pen on a pixel row, so with antialiasing an
    // outline covers one pixel instead of blurring over two; the darker tab is drawn first and the
    // body over it hides the tab's lower edge.
    Pen(p, kFolderDark);
    p.setBrush(body.darker(110));
    p.drawRect(QRectF(1.5, 3.5, 6, 3));
    p.setBrush(body);
    p.drawRect(QRectF(1.5, 5.5, 13, 8));
}

void Envelope(QPainter &p, const QRectF &r, const QColor &body = kPaper)
{
    Pen(p, kOutline);
    p.setBrush(body);
    p.drawRect(r);
    // Both flap lines run from the top corners to one pixel below the centre: for r(1.5, 3.5, 13,
    // 10) they meet at (8, 9.5).
    p.drawLine(r.topLeft(), QPointF(r.center().x(), r.center().y() + 1));
    p.drawLine(r.topRight(), QPointF(r.center().x(), r.center().y() + 1));
}

void Badge(QPainter &p, const Draw &draw)
{
    // Draws any 16-unit piece at 0.62 size in the lower right: its box 0..16 maps to 6..15.92, so
    // the badge stays inside the icon; save and restore keep the transform from reaching later
    // drawing.
    p.save();
    p.translate(6, 6);
    p.scale(0.62, 0.62);
    draw(p);
    p.restore();
}

void Page(QPainter &p, const QColor &fold = QColor(220, 226, 236))
{
    Pen(p, kOutline);
    p.setBrush(kPaper);
    // The sheet's top right corner is cut between (10.5, 1.5) and (13.5, 4.5), and the fold
    // triangle then fills exactly that cut.
    QPainterPath sheet;
    sheet.moveTo(3.5, 1.5);
    sheet.lineTo(10.5, 1.5);
    sheet.lineTo(13.5, 4.5);
    sheet.lineTo(13.5, 14.5);
    sheet.lineTo(3.5, 14.5);
    sheet.closeSubpath();
    p.drawPath(sheet);
    p.setBrush(fold);
    p.drawPolygon(QPolygonF({QPointF(10.5, 1.5), QPointF(10.5, 4.5), QPointF(13.5, 4.5)}));
}

void PageLines(QPainter &p, const QColor &colour, int from = 6, int to = 13)
{
    Pen(p, colour);
    // One line every 2 pixels from row from to row to, both ends included: the defaults give lines
    // at y 6.5, 8.5, 10.5 and 12.5.
    for (int y = from; y <= to; y += 2)
        p.drawLine(QPointF(5.5, y + 0.5), QPointF(11.5, y + 0.5));
}

void PageMark(QPainter &p, const QColor &colour, const QString &text)
{
    // The band is 12 x 6 pixels and the bold font 6 pixels high, so it holds only a few letters;
    // longer text is not shrunk to fit.
    p.fillRect(QRectF(2, 8, 12, 6), colour);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(6);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 8, 12, 6), Qt::AlignCenter, text);
}

void CalendarSheet(QPainter &p)
{
    Pen(p, kOutline);
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 2.5, 13, 12));
    p.fillRect(QRectF(2, 3, 12, 3), kRed);
    p.setPen(kOutline);
    for (int y = 8; y <= 12; y += 2)
        for (int x = 3; x <= 11; x += 3)
            p.fillRect(QRectF(x, y, 2, 1), QColor(120, 130, 150));
}

void Person(QPainter &p, const QColor &shirt, qreal dx = 0)
{
    Pen(p, kOutline);
    p.setBrush(QColor(250, 214, 170));
    // dx moves the whole figure sideways, which the group icon uses to place two people apart; the
    // body is a closed cubic curve, so its bottom edge is the straight line back to the start.
    p.drawEllipse(QRectF(5 + dx, 1.5, 5, 5));
    p.setBrush(shirt);
    QPainterPath body;
    body.moveTo(2.5 + dx, 14.5);
    body.cubicTo(2.5 + dx, 8, 12.5 + dx, 8, 12.5 + dx, 14.5);
    body.closeSubpath();
    p.drawPath(body);
}

void Tick(QPainter &p, const QRectF &r, const QColor &colour = kGreen, qreal width = 2.0)
{
    Pen(p, colour, width);
    p.setBrush(Qt::NoBrush);
    // The three points come from r: the left edge at 55 % of the height, the bottom at 38 % of the
    // width, then the top right corner; for r(5.5, 6.5, 5, 4) that is (5.5, 8.7), (7.4, 10.5),
    // (10.5, 6.5).
    p.drawPolyline(QPolygonF({QPointF(r.left(), r.top() + r.height() * 0.55),
                              QPointF(r.left() + r.width() * 0.38, r.bottom()), r.topRight()}));
}

void Notebook(QPainter &p)
{
    Pen(p, kOutline);
    p.setBrush(QColor(150, 90, 170));
    p.drawRect(QRectF(3.5, 1.5, 10, 13));
    p.setBrush(kPaper);
    p.drawRect(QRectF(5.5, 3.5, 6, 3));
    Pen(p, QColor(230, 230, 240));
    for (int y = 3; y <= 13; y += 2)
        p.drawLine(QPointF(2, y + 0.5), QPointF(4, y + 0.5));
}

void Arrow(QPainter &p, const QColor &colour, bool right)
{
    Pen(p, colour.darker(130));
    p.setBrush(colour);
    QPolygonF arrow({QPointF(1.5, 6.5), QPointF(8.5, 6.5), QPointF(8.5, 3.5), QPointF(14.5, 9),
                     QPointF(8.5, 14.5), QPointF(8.5, 11.5), QPointF(1.5, 11.5)});
    // The arrow is defined pointing right; for left each point is mirrored as 16 - x, so the tip
    // at 14.5 lands at 1.5 and the shape stays inside the 16-pixel cell.
    if (!right)
        for (QPointF &pt : arrow)
            pt.setX(16 - pt.x());
    p.drawPolygon(arrow);
}

void Paperclip(QPainter &p)
{
    Pen(p, QColor(90, 100, 120), 1.4);
    p.setBrush(Qt::NoBrush);
    QPainterPath clip;
    // One stroke: down the right leg, a half turn at the bottom, up the left leg, a smaller half
    // turn at the top, then down the inner leg; with no brush the path is only outlined.
    clip.moveTo(10.5, 5);
    clip.lineTo(10.5, 11.5);
    clip.arcTo(QRectF(5.5, 9, 5, 5), 0, -180);
    clip.lineTo(5.5, 4);
    clip.arcTo(QRectF(5.5, 1.5, 3.5, 3.5), 180, -180);
    clip.lineTo(9, 10.5);
    p.drawPath(clip);
}

// The folder-tree icons, in the order of the tree image list.
std::vector<Draw> TreeIcons()
{
    // Each entry's position is its TreeIcon value in bitmaps.h and its 16-pixel slot in
    // tree-icons.png, so inserting or reordering here moves every later icon; the 18 entries match
    // the enum's 18 values.
    return {
        // 0 the NSF file: a database drum.
        [](QPainter &p) {
            Pen(p, kOutline);
            p.setBrush(QColor(250, 220, 120));
            p.drawRect(QRectF(2.5, 3.5, 11, 9));
            p.setBrush(QColor(255, 236, 160));
            p.drawEllipse(QRectF(2.5, 1.5, 11, 4));
            p.setBrush(Qt::NoBrush);
            // drawArc angles are in sixteenths of a degree: start 180 and span 180 degrees draw
            // the lower half of the ellipse, for the drum's bottom rim and its middle band.
            p.drawArc(QRectF(2.5, 10.5, 11, 4), 180 * 16, 180 * 16);
            Pen(p, kFolderDark);
            p.drawArc(QRectF(2.5, 6.5, 11, 4), 180 * 16, 180 * 16);
        },
        // 1 a plain folder.
        [](QPainter &p) { Folder(p); },
        // 2 a folder of mail.
        [](QPainter &p) {
            Folder(p);
            Badge(p, [](QPainter &q) { Envelope(q, QRectF(1.5, 3.5, 13, 9)); });
        },
        // 3 calendar.
        [](QPainter &p) { CalendarSheet(p); },
        // 4 contacts.
        [](QPainter &p) { Person(p, kBlue); },
        // 5 tasks: a clipboard with a tick.
        [](QPainter &p) {
            Pen(p, kOutline);
            p.setBrush(QColor(200, 160, 110));
            p.drawRect(QRectF(2.5, 2.5, 11, 12));
            p.setBrush(kPaper);
            p.drawRect(QRectF(4.5, 4.5, 7, 8));
            p.fillRect(QRectF(6, 1, 4, 3), QColor(150, 150, 160));
            Tick(p, QRectF(5.5, 6.5, 5, 4), kGreen, 1.6);
        },
        // 6 not used by the controls: an empty folder outline.
        [](QPainter &p) { Folder(p, QColor(236, 236, 236)); },
        // 7 deleted items: a bin.
        [](QPainter &p) {
            Pen(p, kOutline);
            p.setBrush(QColor(170, 180, 195));
            p.drawRect(QRectF(3.5, 4.5, 9, 10));
            p.drawRect(QRectF(2.5, 2.5, 11, 2));
            p.drawLine(QPointF(6.5, 6.5), QPointF(6.5, 12.5));
            p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
        },
        // 8 inbox: a tray with an arrow into it.
        [](QPainter &p) {
            Pen(p, kOutline);
            p.setBrush(QColor(120, 170, 230));
            p.drawPolygon(QPolygonF({QPointF(1.5, 9.5), QPointF(5.5, 9.5), QPointF(6.5, 11.5), QPointF(9.5, 11.5),
                                     QPointF(10.5, 9.5), QPointF(14.5, 9.5), QPointF(14.5, 14.5),
                                     QPointF(1.5, 14.5)}));
            Pen(p, kGreen, 2);
            p.drawLine(QPointF(8, 1.5), QPointF(8, 8));
            p.drawLine(QPointF(5, 5.5), QPointF(8, 8.5));
            p.drawLine(QPointF(11, 5.5), QPointF(8, 8.5));
        },
        // 9 journal.
        [](QPainter &p) { Notebook(p); },
        // 10 sent items: an envelope with an arrow out.
        [](QPainter &p) {
            Envelope(p, QRectF(1.5, 5.5, 10, 8));
            p.save();
            // Shrinks the arrow's cell to 0.7 and moves it up and right: x 1.5..14.5 maps to about
            // 6.1..15.2 and y 3.5..14.5 to about 1.5..9.2, beside and above the envelope.
            p.translate(5, -1);
            p.scale(0.7, 0.7);
            Arrow(p, kGreen, true);
            p.restore();
        },
        // 11 a group: two people.
        [](QPainter &p) {
            p.save();
            // At 0.8 scale each figure spans about 12.8 pixels; the second person is drawn last,
            // so it covers the overlapping part of the first.
            p.scale(0.8, 0.8);
            Person(p, QColor(120, 170, 90), 6);
            Person(p, kBlue, -1);
            p.restore();
        },
        // 12 read mail: an open envelope.
        [](QPainter &p) {
            Pen(p, kOutline);
            p.setBrush(QColor(235, 235, 235));
            p.drawPolygon(QPolygonF({QPointF(1.5, 7.5), QPointF(8, 2.5), QPointF(14.5, 7.5)}));
            Envelope(p, QRectF(1.5, 7.5, 13, 7));
        },
        // 13 unread mail: a closed yellow envelope.
        [](QPainter &p) { Envelope(p, QRectF(1.5, 3.5, 13, 10), QColor(255, 240, 170)); },
        // 14 high importance: a red exclamation mark.
        [](QPainter &p) {
            p.fillRect(QRectF(6.5, 1.5, 3, 9), kRed);
            p.fillRect(QRectF(6.5, 12, 3, 3), kRed);
        },
        // 15 low importance: a blue arrow down.
        [](QPainter &p) {
            Pen(p, kBlue, 2.5);
            p.drawLine(QPointF(8, 1.5), QPointF(8, 13));
            p.drawLine(QPointF(3.5, 9), QPointF(8, 13.5));
            p.drawLine(QPointF(12.5, 9), QPointF(8, 13.5));
        },
        // 16 attachment: a paper clip.
        [](QPainter &p) { Paperclip(p); },
        // 17 empty.
        [](QPainter &) {},
    };
}

// The file icons for when the desktop has no icon theme, in the order of
// ShellIconKind (shell_icons.cpp).
std::vector<Draw> FileIcons()
{
    // Each entry is one 16-pixel slot of file-icons.png by position; several reuse the tree
    // pieces, so a file kind and its folder kind look alike.
    return {
        [](QPainter &p) { Page(p); },                                             // any file
        [](QPainter &p) { Page(p); PageLines(p, QColor(120, 130, 150)); },        // text
        [](QPainter &p) { Page(p); PageLines(p, kBlue, 6, 10); PageMark(p, kBlue, QStringLiteral("W")); }, // document
        [](QPainter &p) {                                                         // spreadsheet
            Page(p);
            Pen(p, kGreen);
            for (int y = 6; y <= 12; y += 3)
                p.drawLine(QPointF(5, y + 0.5), QPointF(12, y + 0.5));
            p.drawLine(QPointF(8.5, 5), QPointF(8.5, 13));
        },
        [](QPainter &p) { Page(p); p.fillRect(QRectF(5, 6, 7, 5), QColor(230, 120, 40)); }, // presentation
        [](QPainter &p) { Page(p); PageMark(p, kRed, QStringLiteral("PDF")); },   // PDF
        [](QPainter &p) {                                                         // image
            Page(p);
            p.fillRect(QRectF(5, 6, 7, 7), QColor(150, 200, 240));
            p.setBrush(kGreen);
            p.setPen(Qt::NoPen);
            p.drawPolygon(QPolygonF({QPointF(5, 13), QPointF(8, 8), QPointF(12, 13)}));
        },
        [](QPainter &p) {                                                         // audio
            Page(p);
            Pen(p, QColor(140, 60, 170), 1.5);
            p.drawLine(QPointF(9.5, 5.5), QPointF(9.5, 11));
            p.setBrush(QColor(140, 60, 170));
            p.drawEllipse(QRectF(6, 10, 3.5, 2.5));
        },
        [](QPainter &p) {                                                         // video
            Page(p);
            p.setBrush(QColor(60, 60, 70));
            p.setPen(Qt::NoPen);
            p.drawPolygon(QPolygonF({QPointF(6, 6), QPointF(11.5, 9.5), QPointF(6, 13)}));
        },
        [](QPainter &p) {                                                         // archive
            Page(p, QColor(240, 210, 120));
            for (int y = 2; y <= 10; y += 2)
                p.fillRect(QRectF(7, y, 2, 1), QColor(90, 90, 90));
            p.fillRect(QRectF(6.5, 11, 3, 3), QColor(90, 90, 90));
        },
        [](QPainter &p) {                                                         // web page
            Page(p);
            Pen(p, kBlue);
            p.setBrush(QColor(200, 225, 250));
            p.drawEllipse(QRectF(4.5, 6.5, 7, 7));
            p.drawLine(QPointF(4.5, 10), QPointF(11.5, 10));
            p.drawLine(QPointF(8, 6.5), QPointF(8, 13.5));
        },
        [](QPainter &p) { Envelope(p, QRectF(1.5, 3.5, 13, 10)); },               // mail message
        [](QPainter &p) {                                                         // program
            Pen(p, kOutline);
            p.setBrush(QColor(220, 226, 236));
            p.drawRect(QRectF(1.5, 2.5, 13, 11));
            p.fillRect(QRectF(2, 3, 12, 2), kBlue);
        },
        [](QPainter &p) {                                                         // calendar file
            CalendarSheet(p);
        },
        [](QPainter &p) {                                                         // contact card
            Person(p, kBlue);
        },
        [](QPainter &p) { TreeIcons()[0](p); },                                   // Notes database
    };
}

QImage Strip(const std::vector<Draw> &icons)
{
    // One row of 16 x 16 cells, 16 times the icon count wide; IconStrip in bitmaps.cpp cuts it
    // back into icons at the same 16-pixel steps.
    QImage strip = Canvas(16 * int(icons.size()), 16);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < icons.size(); ++i) {
        // Each icon draws in its own 0..16 space: the translate moves that space to cell i at x =
        // 16 i, and save/restore undo it along with any pen, brush or transform the icon leaves
        // behind.
        p.save();
        p.translate(16.0 * double(i), 0);
        icons[i](p);
        p.restore();
    }
    return strip;
}

// ---- The kind pictures of the preview header (large) ----

QImage Picture(int width, int height, const Draw &draw)
{
    QImage image = Canvas(width, height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Scales the 16-unit drawing to the picture's size separately per axis: for 45 x 46 that is
    // 2.8125 across and 2.875 down, so a picture that is not square stretches slightly.
    p.scale(width / 16.0, height / 16.0);
    draw(p);
    return image;
}

// ---- The frame theme's band and logo ----

QImage Band()
{
    // RGB888 has no alpha channel, so the band is opaque; the gradient fills it before anything
    // else.
    QImage image(99, 56, QImage::Format_RGB888);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 56);
    sky.setColorAt(0, QColor(236, 244, 252));
    sky.setColorAt(1, QColor(196, 216, 238));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    // Soft waves, the sea a ferry crosses.
    for (int i = 0; i < 3; ++i) {
        QPainterPath wave;
        // Three waves start at y 30, 39 and 48, each filled down to the bottom with alpha 50, 80
        // and 110, so the lower rows, where they overlap, come out darker.
        const qreal y = 30 + i * 9;
        wave.moveTo(0, y);
        wave.cubicTo(25, y - 6, 50, y + 6, 99, y - 2);
        wave.lineTo(99, 56);
        wave.lineTo(0, 56);
        wave.closeSubpath();
        p.fillPath(wave, QColor(120, 160, 210, 50 + i * 30));
    }
    return image;
}

QImage Logo()
{
    // This size and the band's 99 x 56 are the sizes the Bitmap enum in bitmaps.h gives for the
    // logo and the toolbar band.
    QImage image(361, 56, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A small ferry on a wave, then the name.
    QPainterPath hull;
    hull.moveTo(14, 30);
    hull.lineTo(66, 30);
    hull.lineTo(58, 42);
    hull.lineTo(20, 42);
    hull.closeSubpath();
    p.fillPath(hull, QColor(32, 78, 150));
    p.fillRect(QRectF(26, 20, 28, 10), QColor(232, 90, 40));
    p.fillRect(QRectF(32, 12, 8, 8), QColor(60, 60, 70));
    for (int x = 29; x <= 47; x += 6)
        p.fillRect(QRectF(x, 23, 3, 3), Qt::white);
    QPainterPath wave;
    wave.moveTo(4, 46);
    wave.cubicTo(24, 40, 44, 52, 76, 45);
    p.setPen(QPen(QColor(90, 150, 220), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(wave);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(32, 78, 150));
    p.drawText(QRectF(86, 4, 270, 36), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ferrymail"));
    font.setPixelSize(11);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(90, 100, 120));
    p.drawText(QRectF(88, 38, 270, 14), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Notes mail to Outlook, one folder at a time"));
    return image;
}

bool Save(const QImage &image, const QString &folder, const QString &name)
{
    // The folder is joined with '/', which Qt accepts as a separator on every platform; a failure
    // is reported on stderr and returned as false.
    const QString path = folder + u'/' + name;
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "draw_art: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing text with QFont needs a QGuiApplication, so it is created before any picture, even
    // before the usage check.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_art <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const auto tree = TreeIcons();
    struct Kind {
        int id, width, height;
        Draw draw;
    };
    // Each id is a Bitmap value in bitmaps.h and becomes the file bitmap-<id>.png that LoadBitmap
    // reads; width and height are the picture's size in pixels.
    const Kind kinds[] = {
        {187, 45, 46,
         [](QPainter &p) {
             Envelope(p, QRectF(1.5, 6.5, 13, 8.5));
             Pen(p, kOutline, 0.5);
             p.setBrush(kPaper);
             p.drawRect(QRectF(3.5, 1, 9, 8));
             PageLines(p, QColor(120, 130, 150), 2, 6);
         }},
        {188, 49, 52, [](QPainter &p) { CalendarSheet(p); }},
        {189, 53, 54,
         [](QPainter &p) {
             Pen(p, kOutline, 0.5);
             p.setBrush(QColor(70, 120, 190));
             p.drawRect(QRectF(2.5, 1, 11, 14));
             p.setBrush(kPaper);
             p.drawRect(QRectF(4, 3, 8, 7));
             p.save();
             p.translate(5, 3.2);
             // Shrinks the 16-unit person to about 6.1 x 6.4 units and places it in the white
             // window drawn at (4, 3).
             p.scale(0.38, 0.4);
             Person(p, QColor(120, 170, 90));
             p.restore();
             p.fillRect(QRectF(14, 3, 1.2, 2), kRed);
             p.fillRect(QRectF(14, 7, 1.2, 2), kGreen);
         }},
        {190, 50, 51,
         [](QPainter &p) {
             Notebook(p);
             Pen(p, QColor(40, 40, 40), 1.2);
             p.drawLine(QPointF(15, 5), QPointF(9, 13));
             Pen(p, QColor(230, 180, 60), 0.8);
             p.drawLine(QPointF(14.6, 5.6), QPointF(9.6, 12.4));
         }},
        {191, 42, 52,
         [](QPainter &p) {
             TreeIcons()[5](p);
         }},
    };
    // The && chain stops at the first failed save, so no later file is written after an error.
    bool ok = Save(Strip(tree), out, QStringLiteral("tree-icons.png"))
        && Save(Strip(FileIcons()), out, QStringLiteral("file-icons.png"))
        && Save(Band(), out, QStringLiteral("bitmap-246.png")) && Save(Logo(), out, QStringLiteral("bitmap-130.png"));
    // Once ok is false, && skips Save, so the remaining kind pictures are neither drawn nor
    // written.
    for (const Kind &kind : kinds)
        ok = ok && Save(Picture(kind.width, kind.height, kind.draw), out, QStringLiteral("bitmap-%1.png").arg(kind.id));
    return ok ? 0 : 1;
}
