/*
 * Loads bitmap resources into image lists and checks how a strip is cut, which colour turns
 * transparent and how a failed load ends. Failure is reported by the return value alone, with the
 * list left empty and no message shown.
 */
#include "FormsTestSupport.h"

#include "forms/ImgList.h"

namespace {

using ImageListTest = FormsTest;

TEST_F(ImageListTest, MissingResourceLeavesTheListEmptyWithoutAMessage)
{
    TImageList images;
    EXPECT_FALSE(images.ResourceLoad(rtBitmap, QStringLiteral("Hojas"), clOlive));
    EXPECT_EQ(images.Count(), 0);
    EXPECT_EQ(images.Width(), 16);
    EXPECT_EQ(images.Height(), 16);
    // An index past the end gives a null image.
    EXPECT_TRUE(images.Image(0).isNull());
    EXPECT_TRUE(presenter.Messages.empty());
}

TEST_F(ImageListTest, ResourceIsCutIntoImagesOfTheListsWidth)
{
    TImageList images;
    ASSERT_TRUE(images.ResourceLoad(rtBitmap, QStringLiteral("Prueba"), clOlive));
    ASSERT_EQ(images.Count(), 2);
    const QImage first = images.Image(0).toImage();
    const QImage second = images.Image(1).toImage();
    EXPECT_EQ(first.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0);  // olive
    EXPECT_EQ(QColor(first.pixel(8, 8)), QColor(200, 0, 0));
    EXPECT_EQ(QColor(second.pixel(8, 8)), QColor(0, 0, 200));

    TImageList wide;
    // Only full widths count: the strip that gives two images at 16 gives one at 20, and the rest
    // is dropped.
    wide.SetWidth(20);
    ASSERT_TRUE(wide.ResourceLoad(rtBitmap, QStringLiteral("Prueba"), clOlive));
    EXPECT_EQ(wide.Count(), 1);
}

TEST_F(ImageListTest, ResourceNamesAreNamesNotPaths)
{
    TImageList images;
    // The bare name Prueba loads in the test above, so it is the path in front that makes this
    // fail.
    EXPECT_FALSE(images.ResourceLoad(rtBitmap, QStringLiteral("../pictures/Prueba"), clOlive));
    EXPECT_FALSE(images.ResourceLoad(rtBitmap, QString(), clOlive));
    EXPECT_EQ(images.Count(), 0);
}

}  // namespace
