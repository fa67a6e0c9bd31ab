/*
 * Checks how photos become frames of one common size, either by filling and cropping or by
 * letterboxing, and how unreadable input and unwritable targets are reported. The size lives in
 * static state of PhotoOrientationHelper: the first photo in fill mode sets it and later ones
 * follow it until clearSpecifySize(). Tests therefore clear it wherever a new series starts.
 * Results are judged by size and by average colours of small areas, since JPEG does not keep exact
 * pixels.
 */
#include "MainModule/ToolBox/GIFMaker/PhotoOrientationHelper.h"

#include "MainModule/ToolBox/ImageConverter/ImageIOHelper.h"

#include "GifMakerTestSupport.h"

#include "support/MediaFixtures.h"

#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace GifMakerTestSupport;

namespace {

// The size outlives a test, so it is cleared on both sides: before, against what others left, and
// after, so that nothing leaks onwards.
struct Normaliser : ::testing::Test {
    void SetUp() override { PhotoOrientationHelper::clearSpecifySize(); }
    void TearDown() override { PhotoOrientationHelper::clearSpecifySize(); }

    QString photo(const QSize& size, const QColor& left = Qt::red, const QColor& right = Qt::blue)
    {
        // Photos and frames draw on the same counter, so no two files of a test share a number.
        const QString path = folder.filePath(QStringLiteral("photo-%1.jpg").arg(++count));
        EXPECT_TRUE(saveJpeg(halves(size, left, right), path));
        return path;
    }
    QImage frameOf(const QString& source, bool keepProportion)
    {
        const QString frame = folder.filePath(QStringLiteral("frame-%1.png").arg(++count)); // JPEG inside
        EXPECT_EQ(PhotoOrientationHelper::fixPhotoOrientation(source, frame, keepProportion), 0);
        QImageReader reader(frame);
        // The name says PNG, so this shows that the frame is written as JPEG whatever its
        // extension.
        EXPECT_EQ(reader.format(), QByteArray("jpeg"));
        return reader.read();
    }

    QTemporaryDir folder;
    int count = 0;
};

TEST_F(Normaliser, FillModeTakesTheFirstPhotosSizeAndCropsLaterOnesAboutTheirCentre)
{
    struct Case {
        QSize first;
        QSize frame;
    };
    // The longer side is brought down to 500: 4000 × 3000 is divided by 8 and gives 500 × 375. A
    // photo already within 500, such as 300 × 200, is not enlarged.
    const Case cases[] = {
        {{4000, 3000}, {500, 375}}, {{3000, 4000}, {375, 500}}, {{800, 800}, {500, 500}}, {{300, 200}, {300, 200}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.width());
        // Without this the size of the first case would hold for all the others.
        PhotoOrientationHelper::clearSpecifySize();
        EXPECT_EQ(frameOf(photo(c.first), false).size(), c.frame);
        EXPECT_EQ(PhotoOrientationHelper::specifySize(), QSizeF(c.frame));
        // A later, larger photo takes the same size.
        EXPECT_EQ(frameOf(photo({1000, 1000}), false).size(), c.frame);
    }

    // 1000 × 1000 for frames of 500 × 375: its centred 1000 × 750, from y 125.
    EXPECT_EQ(PhotoOrientationHelper::fillSourceRect({1000, 1000}, {500, 375}), QRectF(0, 125, 1000, 750));
    // A square frame takes the full height of 1000, so the width is cut to 1000 as well, starting
    // at (2000 - 1000) / 2 = 500.
    EXPECT_EQ(PhotoOrientationHelper::fillSourceRect({2000, 1000}, {500, 500}), QRectF(500, 0, 1000, 1000));

    // What is cropped away does not show: bands at the top and bottom of a square photo.
    PhotoOrientationHelper::clearSpecifySize();
    // Run only to fix the common size at 500 × 375; the returned picture is not needed.
    frameOf(photo({4000, 3000}), false);
    QImage square(1000, 1000, QImage::Format_RGB32);
    square.fill(Qt::green);
    // Red covers rows 0 to 99 and 900 to 999. The crop keeps rows 125 up to 875, so both bands
    // fall outside with 25 rows to spare.
    for (int y : {0, 900}) {
        for (int row = y; row < y + 100; ++row) {
            for (int x = 0; x < 1000; ++x) {
                square.setPixelColor(x, row, Qt::red);
            }
        }
    }
    const QString squarePath = folder.filePath(QStringLiteral("bands.jpg"));
    ASSERT_TRUE(saveJpeg(square, squarePath));
    const QImage frame = frameOf(squarePath, false);
    // The outermost rows are measured, where a crop that is off centre or too tall would show red
    // first.
    EXPECT_TRUE(near(averageColor(frame, QRect(0, 0, 500, 4)), Qt::green));
    EXPECT_TRUE(near(averageColor(frame, QRect(0, 370, 500, 4)), Qt::green));
}

TEST_F(Normaliser, LetterboxFitsIntoSixFortyByFourEightyOnEitherGround)
{
    // The photo is scaled to fit, and here small ones are enlarged too: 100 × 100 grows by 4.8 to
    // 480 × 480 with (640 - 480) / 2 = 80 at each side. 1920 × 1080 shrinks to 640 × 360 and
    // leaves 60 above and below.
    EXPECT_EQ(PhotoOrientationHelper::letterboxRect({100, 100}), QRectF(80, 0, 480, 480));
    EXPECT_EQ(PhotoOrientationHelper::letterboxRect({1920, 1080}), QRectF(0, 60, 640, 360));
    for (const bool black : {false, true}) {
        SCOPED_TRACE(black);
        const QColor ground = black ? Qt::black : Qt::white;
        for (const QSize size : {QSize(100, 100), QSize(1920, 1080)}) {
            const QString frame = folder.filePath(QStringLiteral("letterbox-%1.jpg").arg(++count));
            ASSERT_EQ(PhotoOrientationHelper::fixPhotoKeepProportion(photo(size, Qt::green, Qt::green), frame, black),
                      0);
            const QImage image(frame);
            ASSERT_EQ(image.size(), QSize(640, 480));
            EXPECT_EQ(PhotoOrientationHelper::specifySize(), QSizeF(640, 480));
            // The square photo leaves bars at the sides, the wide one at the top and bottom. Each
            // sample stays inside its bar: x 10 to 59 of 80, or y 10 to 49 of 60.
            const QRect bar = size.width() == size.height() ? QRect(10, 200, 50, 80) : QRect(200, 10, 240, 40);
            EXPECT_TRUE(near(averageColor(image, bar), ground)) << qPrintable(averageColor(image, bar).name());
            EXPECT_TRUE(near(averageColor(image, QRect(300, 220, 40, 40)), Qt::green));
        }
    }
    // Without "GIFBlackBorder" in Info.plist the ground is white.
    const QString frame = folder.filePath(QStringLiteral("plain.jpg"));
    ASSERT_EQ(PhotoOrientationHelper::fixPhotoKeepProportion(photo({100, 100}, Qt::green, Qt::green), frame), 0);
    EXPECT_TRUE(near(averageColor(QImage(frame), QRect(10, 200, 50, 80)), Qt::white));
}

TEST_F(Normaliser, ReadsPhotosUprightAndThroughLibavWhereQtCannot)
{
    // Stored 200 × 100, red left and blue right; EXIF 6 turns it a quarter clockwise.
    const QString turned = folder.filePath(QStringLiteral("turned.jpg"));
    ASSERT_TRUE(saveJpeg(halves({200, 100}, Qt::red, Qt::blue), turned, 6));
    // After the turn the stored left edge is on top, so red fills rows 0 to 99 and blue rows 100
    // to 199. The samples keep clear of the border between them.
    const QImage upright = frameOf(turned, false);
    ASSERT_EQ(upright.size(), QSize(100, 200));
    EXPECT_TRUE(near(averageColor(upright, QRect(20, 10, 60, 60)), Qt::red));
    EXPECT_TRUE(near(averageColor(upright, QRect(20, 130, 60, 60)), Qt::blue));

    // JPEG 2000: no Qt reader here, libavcodec reads it.
    const QString jp2 = MediaFixtures::madeWithFfmpeg(
        QStringLiteral("gif-photo.jp2"),
        {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240"),
         QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("jpeg2000"),
         QStringLiteral("-f"), QStringLiteral("image2")});
    ASSERT_FALSE(jp2.isEmpty());
    // Makes sure Qt's reader really fails here; otherwise the next check would say nothing about
    // the other route.
    EXPECT_TRUE(QImageReader(jp2).read().isNull());
    EXPECT_EQ(ImageIOHelper::readImage(jp2).size(), QSize(320, 240));
    // The turned photo has set 100 × 200, which this picture would otherwise be cropped to.
    PhotoOrientationHelper::clearSpecifySize();
    EXPECT_EQ(frameOf(jp2, false).size(), QSize(320, 240));
    const QStringList exts = ImageIOHelper::readableExts();
    for (const char* ext : {"jpg", "png", "tiff", "psd", "jp2"}) {
        EXPECT_TRUE(exts.contains(QLatin1String(ext))) << ext;
    }
}

TEST_F(Normaliser, FailuresGiveTheirCodesAndLeaveTheSizeAlone)
{
    // Sets 500 × 375 as the size that the failures below must not touch. A letterbox call that
    // failed too late would leave 640 × 480 behind.
    frameOf(photo({800, 600}), false);
    QFile text(folder.filePath(QStringLiteral("notes.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    // A file that is no picture and a file that does not exist give the same code, in both modes.
    for (const bool keep : {false, true}) {
        EXPECT_EQ(PhotoOrientationHelper::fixPhotoOrientation(text.fileName(), folder.filePath("x.jpg"), keep), -1);
        EXPECT_EQ(
            PhotoOrientationHelper::fixPhotoOrientation(folder.filePath("none.jpg"), folder.filePath("x.jpg"), keep),
            -1);
        EXPECT_EQ(PhotoOrientationHelper::specifySize(), QSizeF(500, 375));
    }
    const QImage image = halves({10, 10}, Qt::red, Qt::blue);
    // The codes tell the causes apart: -1 for a null image or an empty path, -2 for a path that is
    // not absolute, -3 when the file cannot be created, here for want of its folder.
    EXPECT_EQ(PhotoOrientationHelper::MyCGImageWriteToFile(QImage(), folder.filePath("a.jpg")), -1);
    EXPECT_EQ(PhotoOrientationHelper::MyCGImageWriteToFile(image, QString()), -1);
    EXPECT_EQ(PhotoOrientationHelper::MyCGImageWriteToFile(image, QStringLiteral("relative.jpg")), -2);
    EXPECT_EQ(PhotoOrientationHelper::MyCGImageWriteToFile(image, folder.filePath("no/such/a.jpg")), -3);
    // A refused relative path must leave nothing in the working directory.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("relative.jpg")));
}

} // namespace
