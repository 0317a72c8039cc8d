#pragma once

// The pictures the program ships as Qt resources (art/), by the numbers the
// windows know them by, and the image list of the folder tree.

#include "wizard/controls/image_list.h"

#include <QPixmap>

namespace ferry::controls {

// Resource numbers of the pictures in art/.
enum Bitmap : int {
    BitmapLogo = 130,            // 361 x 56, the product logo
    BitmapMailKind = 187,        // the preview header's kind pictures
    BitmapCalendarKind = 188,
    BitmapContactKind = 189,
    BitmapJournalKind = 190,
    BitmapTaskKind = 191,
    BitmapToolbarBand = 246,     // 99 x 56, stretched behind the "Standard" toolbar
};

// The picture of that number (":/ferry/art/bitmap-<id>.png", also from resources
// that other parts of the program add); a null pixmap when there is none.
QPixmap LoadBitmap(int id);

// Images of the folder tree's image list, 16 x 16, by index.
enum TreeIcon : int {
    TreeIconFile = 0,            // the NSF file (root)
    TreeIconFolder = 1,
    TreeIconMailFolder = 2,      // also the mail item kind
    TreeIconCalendar = 3,
    TreeIconContacts = 4,
    TreeIconTasks = 5,
    TreeIconUnused = 6,
    TreeIconDeleted = 7,
    TreeIconInbox = 8,
    TreeIconJournal = 9,
    TreeIconSent = 10,
    TreeIconGroup = 11,
    TreeIconReadMail = 12,
    TreeIconUnreadMail = 13,
    TreeIconHighImportance = 14,
    TreeIconLowImportance = 15,
    TreeIconAttachment = 16,
    TreeIconEmpty = 17,
};

// The 18 images above, in that order: the image list the main frame gives the
// folder tree and the item list.
CImageList MakeTreeImageList();

// The icons of a strip of 16 x 16 pictures in the resources, left to right.
QList<QIcon> IconStrip(const QString &resource);

} // namespace ferry::controls
