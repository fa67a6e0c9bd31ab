/*
 * Exercises the picture operations behind the converter: turning by orientation code, fitting and
 * cropping, and the colour filter. The geometry tests start from topMarked pictures, which are red
 * along the top edge, so a few sampled pixels tell where that edge went. The filter test keeps one
 * ImageFilter through all its steps. Its settings therefore carry over from step to step until
 * they are put back by hand or a new picture is set.
 */
#include "MainModule/ToolBox/ImageConverter/ImageDrawingOperations.h"
#include "ImageConverterTestSupport.h"
#include "MainModule/ToolBox/ImageConverter/ImageFilter.h"

#include <gtest/gtest.h>

using ImageConverterTestSupport::topMarked;

namespace {

// Green is not looked at, so yellow would pass too; the loose limits allow for blending at the
// edges of a scaled picture.
bool isRed(QRgb c)
{
    return qRed(c) > 200 && qBlue(c) < 60;
}

} // namespace

TEST(ImageDrawingOperationsTest, OrientationsTurnTheTopEdgeWhereTheCodeSays)
{
    const QImage source = topMarked(QSize(400, 300));
    const QImage six = CGRotatedAndFlipedImage(source, 6);
    // A quarter turn swaps the sides, 400 by 300 becoming 300 by 400, so x 295 lies in the last
    // columns and x 5 in the first.
    ASSERT_EQ(six.size(), QSize(300, 400));
    EXPECT_TRUE(isRed(six.pixel(295, 200))) << "code 6: the former top edge ends on the right";
    EXPECT_FALSE(isRed(six.pixel(5, 200)));
    const QImage eight = CGRotatedAndFlipedImage(source, 8);
    ASSERT_EQ(eight.size(), QSize(300, 400));
    EXPECT_TRUE(isRed(eight.pixel(5, 200))) << "code 8: the former top edge ends on the left";
    EXPECT_FALSE(isRed(eight.pixel(295, 200)));
    const QImage three = CGRotatedAndFlipedImage(source, 3);
    EXPECT_TRUE(isRed(three.pixel(200, 295)));
    for (int code : {1, 0, 9, -1}) {
        // Equal cache keys mean that the very same pixel data came back, not a redrawn copy, for
        // code 1 and for codes outside the known range.
        EXPECT_EQ(CGRotatedAndFlipedImage(source, code).cacheKey(), source.cacheKey()) << code;
    }
}

TEST(ImageDrawingOperationsTest, FittingResizesAndCrops)
{
    // The width 400 is kept and the height becomes 400 * 900 / 1600 = 225. The spare 75 is halved
    // into a y of 37.5, and the origin 10, 20 of the bounds is not carried over.
    EXPECT_EQ(fittingSizeToBounds(QRectF(10, 20, 400, 300), QSizeF(1600, 900)), QRectF(0, 37.5, 400, 225));
    const QImage wide = topMarked(QSize(1920, 1080));
    EXPECT_EQ(CGResizeImage(wide, 128, 72).size(), QSize(128, 72));
    // The asked size is taken literally: a 16:9 picture is squeezed into a square, not
    // letterboxed.
    EXPECT_EQ(CGResizeImage(wide, 100, 100).size(), QSize(100, 100));
    EXPECT_TRUE(CGResizeImage(wide, 0, 100).isNull());
    EXPECT_TRUE(CGResizeImage(wide, -5, 100).isNull());

    // Crop rectangles count from the bottom: the top 75 rows of a 300-row picture are y 225..300.
    const QImage source = topMarked(QSize(400, 300));
    const QImage top = CGCropImage(source, QRectF(0, 225, 400, 75));
    ASSERT_EQ(top.size(), QSize(400, 75));
    EXPECT_TRUE(isRed(top.pixel(200, 37)));
    // Here y 0 to 100 means the lowest 100 rows, 200 to 299 from the top, far from the red edge.
    const QImage bottom = crop(source, QRectF(0, 0, 400, 100));
    EXPECT_FALSE(isRed(bottom.pixel(200, 50)));
    // Outside the picture stays empty.
    const QImage past = crop(source, QRectF(300, 0, 200, 100));
    // The result keeps the asked width of 200. The picture ends at x 400, so output columns 0 to
    // 99 are filled and 100 to 199 stay transparent.
    ASSERT_EQ(past.size(), QSize(200, 100));
    EXPECT_EQ(qAlpha(past.pixel(50, 50)), 255);
    EXPECT_EQ(qAlpha(past.pixel(150, 50)), 0);
}

TEST(ImageDrawingOperationsTest, FilterIdentitiesAndResetOnANewPicture)
{
    QImage grey(4, 4, QImage::Format_ARGB32);
    grey.fill(QColor(100, 150, 200));
    ImageFilter filter;
    EXPECT_TRUE(filter.createOutputImage().isNull());
    filter.setCGImageRef(grey);
    EXPECT_EQ(filter.createOutputImage().pixel(1, 1), grey.pixel(1, 1));

    filter.setBrightness(0.2);
    EXPECT_GT(qRed(filter.createOutputImage().pixel(1, 1)), 140);
    // Brightness goes back to neutral first, so that the next result comes from saturation alone.
    filter.setBrightness(0);
    filter.setSaturation(0);
    const QRgb flat = filter.createOutputImage().pixel(1, 1);
    EXPECT_EQ(qRed(flat), qGreen(flat));
    EXPECT_EQ(qGreen(flat), qBlue(flat));
    filter.setSaturation(1);
    filter.setContrast(0);
    const QRgb mid = filter.createOutputImage().pixel(1, 1);
    // Zero contrast pulls every channel to the middle of 0 to 255, which is 127.5; the tolerance
    // of 1 allows either rounding.
    EXPECT_NEAR(qRed(mid), 128, 1);
    EXPECT_NEAR(qBlue(mid), 128, 1);

    // Setting a picture resets the controls even when it is the same picture: the contrast of 0
    // from above is 1.0 again.
    filter.setCGImageRef(grey);
    EXPECT_EQ(filter.controls().contrast, 1.0);
    EXPECT_EQ(filter.createOutputImage().pixel(1, 1), grey.pixel(1, 1));
    filter.setCGImageRef(QImage());
    EXPECT_FALSE(filter.cgImageRef().isNull()) << "a null picture is ignored";
}
