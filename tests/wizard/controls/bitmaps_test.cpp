// The shipped pictures: present in the resources in the sizes the windows expect.

#include "wizard/controls/bitmaps.h"

#include <gtest/gtest.h>

using namespace ferry::controls;

TEST(Bitmaps, ThePicturesHaveTheirSizes)
{
    // The expected size of each picture, in pixels.
    const struct {
        int id;
        QSize size;
    } pictures[] = {
        {BitmapLogo, {361, 56}},        {BitmapToolbarBand, {99, 56}},  {BitmapMailKind, {45, 46}},
        {BitmapCalendarKind, {49, 52}}, {BitmapContactKind, {53, 54}}, {BitmapJournalKind, {50, 51}},
        {BitmapTaskKind, {42, 52}},
    };
    for (const auto &picture : pictures)
        EXPECT_EQ(LoadBitmap(picture.id).size(), picture.size) << picture.id;
    // An id that names no picture gives a null pixmap.
    EXPECT_TRUE(LoadBitmap(4242).isNull());

    const CImageList tree = MakeTreeImageList();
    // With 18 icons, 18 is the first index past the end, so its icon is null.
    ASSERT_EQ(tree.Count(), 18);
    // The attachment icon comes in the 16x16 size alone.
    EXPECT_EQ(tree.Icon(TreeIconAttachment).availableSizes(), QList<QSize>{QSize(16, 16)});
    EXPECT_TRUE(tree.Icon(18).isNull());
}
