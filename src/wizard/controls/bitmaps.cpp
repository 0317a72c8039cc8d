/*
 * Turns the PNG pictures in the Qt resources into pixmaps by number and into 16 x 16 icons cut
 * from strips; MakeTreeImageList adds the tree strip's icons in left-to-right order.
 */
#include "wizard/controls/bitmaps.h"

namespace ferry::controls {

QPixmap LoadBitmap(int id)
{
    return QPixmap(QStringLiteral(":/ferry/art/bitmap-%1.png").arg(id));
}

QList<QIcon> IconStrip(const QString &resource)
{
    constexpr int kSide = 16;
    const QPixmap strip(resource);
    QList<QIcon> icons;
    // Any leftover narrower than 16 pixels is dropped, and a missing resource gives an empty list.
    for (int x = 0; x + kSide <= strip.width(); x += kSide)
        icons.append(QIcon(strip.copy(x, 0, kSide, kSide)));
    return icons;
}

CImageList MakeTreeImageList()
{
    CImageList list;
    for (const QIcon &icon : IconStrip(QStringLiteral(":/ferry/art/tree-icons.png")))
        list.Add(icon);
    return list;
}

} // namespace ferry::controls
