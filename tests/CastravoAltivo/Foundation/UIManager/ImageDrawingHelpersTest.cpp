/*
 * These tests call the drawing and file helpers with small fixed inputs and compare the returned
 * text, the image size or a few chosen pixels. The pictures are painted in memory, and only the
 * file tests touch the disk, below the test home folder. Pixels are picked at seams and edges,
 * where a wrong width or offset shows first.
 */
#include "Foundation/UIManager/ImageDrawingHelpers.h"
#include "Foundation/UIManager/ImageExtensions.h"

#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

TEST(ImageDrawingHelpers, TimeCodes)
{
    // The last field is the frame within the second: 3723040 ms is 1 h 2 min 3 s and 40 ms, and 40
    // ms is one frame at 25 per second. A part of a frame is dropped, so 999 ms gives 24. A rate
    // of 0 counts as 25, and hours run past 99 without wrapping.
    const struct {
        int64_t ms;
        int32_t fps;
        const char* text;
    } cases[] = {
        {3723040, 25, "01:02:03:01"},
        {999, 0, "00:00:00:24"},
        {999, 25, "00:00:00:24"},
        {500, 30, "00:00:00:15"},
        {360000000, 25, "100:00:00:00"},
        // Rates above 1000 and negative times no longer divide by zero or go negative.
        {999, 5000, "00:00:00:999"},
        {999, -3, "00:00:00:00"},
        {-4000, 25, "00:00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timeFormatEx(c.ms, c.fps), QLatin1String(c.text)) << c.ms << " " << c.fps;
    }
}

TEST(ImageDrawingHelpers, FileTests)
{
    const QString folder = TestHome::path() + QStringLiteral("/items");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/a.txt");
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_TRUE(FolderExist(folder));
    EXPECT_FALSE(FolderExist(file));
    EXPECT_FALSE(FolderExist(QVariant(42)));
    EXPECT_TRUE(FileExist(file));
    EXPECT_FALSE(FileExist(folder));
    EXPECT_FALSE(FileExist(folder + QStringLiteral("/missing")));
    EXPECT_TRUE(ItemReadable(file));
    EXPECT_TRUE(ItemWritable(file));
    EXPECT_FALSE(ItemReadable(QString()));
}

// An image of 11 columns: 5 red, 1 blue, 5 green, so the caps are 5 wide.
QImage striped()
{
    QImage image(11, 4, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 5, 4, Qt::red);
    painter.fillRect(5, 0, 1, 4, Qt::blue);
    painter.fillRect(6, 0, 5, 4, Qt::green);
    return image;
}

TEST(ImageDrawingHelpers, ThreePartSqueezesCapsAndSkipsWhatIsNotVisible)
{
    // A view narrower than the image: both caps squeeze to (7 - 1) / 2 = 3.
    QImage narrow(7, 4, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled first; white then marks what the helper
    // left alone.
    narrow.fill(Qt::white);
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&narrow);
        drawImage3PartInVisibleRectOfViewBounds(painter, striped(), true, QRectF(0, 0, 7, 4), QRectF(0, 0, 7, 4));
    }
    // Columns 0 to 2 are the left cap, 3 the middle and 4 to 6 the right cap, so these three
    // pixels sit on both seams.
    EXPECT_EQ(narrow.pixelColor(2, 1), QColor(Qt::red));
    EXPECT_EQ(narrow.pixelColor(3, 1), QColor(Qt::blue));
    EXPECT_EQ(narrow.pixelColor(4, 1), QColor(Qt::green));

    // A visible strip in the middle of a wide view: the caps are skipped, the middle drawn there only.
    QImage wide(100, 4, QImage::Format_ARGB32);
    wide.fill(Qt::white);
    {
        QPainter painter(&wide);
        drawImage3PartInVisibleRectOfViewBounds(painter, striped(), true, QRectF(40, 0, 10, 4), QRectF(0, 0, 100, 4));
    }
    // Columns 2 and 97 lie in the caps and column 30 in the middle part, all outside the visible
    // columns 40 to 49; only column 45 is inside.
    EXPECT_EQ(wide.pixelColor(2, 1), QColor(Qt::white));
    EXPECT_EQ(wide.pixelColor(97, 1), QColor(Qt::white));
    EXPECT_EQ(wide.pixelColor(45, 1), QColor(Qt::blue));
    EXPECT_EQ(wide.pixelColor(30, 1), QColor(Qt::white));
}

TEST(ImageExtensions, ThumbnailsAndButtonImages)
{
    QImage wide(200, 50, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    // An empty size selects 108 × 72. The 200 × 50 image is scaled by 0.54 to 108 × 27, which
    // leaves about 22 rows of bar above and below.
    const QImage thumb = ImageExtend::prepareThumbnail(wide, QSizeF());
    ASSERT_EQ(thumb.size(), QSize(108, 72));
    EXPECT_EQ(thumb.pixelColor(54, 2), QColor(Qt::black)); // bar above the fitted image
    EXPECT_EQ(thumb.pixelColor(54, 36), QColor(Qt::red));
    EXPECT_TRUE(ImageExtend::prepareThumbnail(QImage(), QSizeF(10, 10)).isNull());

    const QImage square = ImageExtend::prepareSquareThumbnail(wide, QSizeF());
    EXPECT_EQ(square.size(), QSize(100, 100));
    EXPECT_EQ(square.pixelColor(0, 0), QColor(Qt::red));

    // An invalid colour falls back to white and an empty size to 64 × 64.
    const QImage plain = ImageExtend::generatePureColorImage(QColor(), QSizeF());
    EXPECT_EQ(plain.size(), QSize(64, 64));
    EXPECT_EQ(plain.pixelColor(10, 10), QColor(Qt::white));

    const QImage line = ImageExtend::generateSingleLineImage(QColor(Qt::blue), QSizeF());
    ASSERT_EQ(line.size(), QSize(110, 35));
    EXPECT_EQ(line.pixelColor(50, 33), QColor(Qt::blue));
    EXPECT_EQ(line.pixelColor(50, 34).alpha(), 0);

    const QImage reflection = ImageRXReflectedImage::reflectedImage(wide, 0.5f);
    EXPECT_EQ(reflection.size(), wide.size());
    // Half of the 50 rows is 25, so row 1 is still well visible and row 40 lies past the end of
    // the reflection.
    EXPECT_GT(reflection.pixelColor(100, 1).alpha(), 100);
    EXPECT_EQ(reflection.pixelColor(100, 40).alpha(), 0);
}

} // namespace
