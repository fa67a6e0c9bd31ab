/*
 * Tests the conversion of single pictures and of batches against files in a temporary folder. A
 * picture is loaded, wrapped in its controller, given a format, edits and a destination, then
 * converted directly or through the manager. The spy delegate counts the manager's notifications,
 * which the batch tests compare with item statuses, finished counts and the files on disk.
 */
#include "GifMakerTestSupport.h"
#include "ImageConverterTestSupport.h"
#include "MainModule/ToolBox/ImageConverter/IM_ImageItemCtrl.h"
#include "MainModule/ToolBox/ImageConverter/ImageConverterManager.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The picture is read before the controller is made around it, so tests start from an item whose
// load has already run.
std::shared_ptr<IM_ImageItemCtrl> loaded(const QString& path)
{
    auto item = std::make_shared<IM_ImageItem>(path);
    item->load();
    return IM_ImageItemCtrl::imageItemCtrl(item);
}

// Counts notifications over the spy's whole life, so the totals run on from one batch to the next.
struct BatchSpy : ImageConverterManagerDelegate {
    int starts = 0;
    int ones = 0;
    int ends = 0;
    void imageConverterManagerWillStart() override { ++starts; }
    void imageConverterManagerDidFinishOneTask(const std::shared_ptr<IM_ImageItemCtrl>&) override { ++ones; }
    void imageConverterManagerDidFinishAllTasks() override { ++ends; }
};

} // namespace

TEST(ImageConversionTest, CropThenTurnGivesTheExampleSize)
{
    QTemporaryDir dir;
    const QString source = dir.path() + "/wide.jpg";
    ASSERT_TRUE(GifMakerTestSupport::saveJpeg(ImageConverterTestSupport::topMarked(QSize(4000, 3000)), source));
    auto item = loaded(source);
    item->setOutputFormat("public.png");
    item->setCropRect(QRectF(0, 0, 2000, 1000));
    item->rotate(false);
    EXPECT_EQ(item->cropSizeTransformed(), QSizeF(1000, 2000));
    // Comes after the crop and the turn, because the output size is taken from the edited crop:
    // 2000 × 1000 turned is 1000 × 2000.
    item->resetOutputSizeWithCropRect();
    item->imageItem()->setDstFilePath(dir.path() + "/out.png");
    ASSERT_TRUE(item->convert()) << item->lastError().toStdString();
    const QImage out(dir.path() + "/out.png");
    EXPECT_EQ(out.size(), QSize(1000, 2000));
    // The bottom-left crop of a picture whose top quarter is red holds no red.
    EXPECT_LT(qRed(out.pixel(500, 1000)), 60);
    EXPECT_EQ(item->outputInfo(), QStringLiteral("jpg -> png(1000 x 2000)"));
}

TEST(ImageConversionTest, ClampsTurnsAndSaveRestore)
{
    QTemporaryDir dir;
    const QStringList paths = ImageConverterTestSupport::makeFixtures(dir.path());
    auto item = loaded(paths[2]);
    item->setBrightness(3);
    item->setContrast(-2);
    item->setSaturation(2.5);
    EXPECT_EQ(item->brightness(), 1.0);
    EXPECT_EQ(item->contrast(), 0.0);
    EXPECT_EQ(item->saturation(), 2.0);
    // For each of the eight EXIF orientations, four quarter turns, a turn and its reverse, and a
    // pair of flips on either axis must lead back to the same code.
    for (uint64_t code = 1; code <= 8; ++code) {
        item->setImageOrientation(code);
        for (int i = 0; i < 4; ++i) {
            item->rotate(false);
        }
        EXPECT_EQ(item->imageOrientation(), code);
        item->rotate(true);
        item->rotate(false);
        EXPECT_EQ(item->imageOrientation(), code);
        item->flip(false);
        item->flip(false);
        item->flip(true);
        item->flip(true);
        EXPECT_EQ(item->imageOrientation(), code);
    }
    item->setImageOrientation(1);
    item->rotate(false);
    EXPECT_EQ(item->imageOrientation(), 6u) << "a quarter turn clockwise";
    // 12 is outside 1 to 8, and a turn must leave such a code as it is.
    item->setImageOrientation(12);
    item->rotate(false);
    EXPECT_EQ(item->imageOrientation(), 12u);

    item->setImageOrientation(3);
    item->setCropRect(QRectF(10, 20, 100.5, 50));
    item->setBrightness(0.3);
    item->save();
    item->resetCrop();
    item->resetEffect();
    // Moves the value away from both the saved 0.3 and the reset state, so only a working
    // restore() can pass.
    item->setBrightness(-0.7);
    item->restore();
    EXPECT_EQ(item->imageOrientation(), 3u);
    EXPECT_EQ(item->cropRect(), QRectF(10, 20, 100.5, 50));
    // Compared as float, so a value that went through single precision still matches 0.3.
    EXPECT_FLOAT_EQ(static_cast<float>(item->brightness()), 0.3f);
    EXPECT_EQ(item->contrast(), 0.0);
}

TEST(ImageConversionTest, BatchFailsOnlyTheUnwritableItem)
{
    QTemporaryDir dir;
    const QStringList paths = ImageConverterTestSupport::makeFixtures(dir.path());
    auto good = loaded(paths[2]);
    auto bad = loaded(paths[3]);
    for (const auto& item : {good, bad}) {
        item->setOutputFormat("public.jpeg");
    }
    good->imageItem()->setDstFilePath(dir.path() + "/good.jpeg");
    // The folder "gone" is never created, so writing this item has to fail while the other one
    // succeeds.
    bad->imageItem()->setDstFilePath(dir.path() + "/gone/bad.jpeg");
    ImageConverterManager manager;
    BatchSpy spy;
    manager.setDelegate(&spy);
    EXPECT_FALSE(manager.startConvert({}));
    ASSERT_TRUE(manager.startConvert({good, bad}));
    // Still 1 after two calls: the refused empty list sent no start notification.
    EXPECT_EQ(spy.starts, 1);
    EXPECT_FALSE(manager.startConvert({good})) << "one batch at a time";
    // Runs the event loop while waiting, so the batch can report its progress to the spy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.ends == 1; }, 30000));
    // The failed item is reported like the converted one, hence 2.
    EXPECT_EQ(spy.ones, 2);
    EXPECT_EQ(good->status(), ImageItemStatusConverted);
    EXPECT_EQ(bad->status(), ImageItemStatusFailed);
    EXPECT_EQ(bad->lastErrorCode(), kImageWriteNoDestination);
    EXPECT_EQ(manager.finishedTasks(), 2u);

    // The second batch counts from 0.
    good->imageItem()->setDstFilePath(dir.path() + "/good2.jpeg");
    ASSERT_TRUE(manager.startConvert({good}));
    EXPECT_EQ(manager.finishedTasks(), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.ends == 2; }, 30000));
    EXPECT_EQ(manager.finishedTasks(), 1u);
    EXPECT_EQ(spy.ones, 3);
}

TEST(ImageConversionTest, CancelOfAHundredLeavesTheUnstartedCancelled)
{
    QTemporaryDir dir;
    const QString source = dir.path() + "/big.jpg";
    ASSERT_TRUE(GifMakerTestSupport::saveJpeg(ImageConverterTestSupport::topMarked(QSize(2000, 1500)), source));
    QList<std::shared_ptr<IM_ImageItemCtrl>> items;
    for (int i = 0; i < 100; ++i) {
        auto item = loaded(source);
        item->setOutputFormat("public.png");
        // Each item gets its own output name, since the hundred share one source and the files are
        // checked one by one below.
        item->imageItem()->setDstFilePath(QStringLiteral("%1/out%2.png").arg(dir.path()).arg(i));
        items << item;
    }
    ImageConverterManager manager;
    BatchSpy spy;
    manager.setDelegate(&spy);
    ASSERT_TRUE(manager.startConvert(items));
    // Gives the batch time to start some items, so the cancel meets started and waiting ones.
    QTest::qWait(50);
    manager.cancelConvert();
    EXPECT_TRUE(manager.isCanceled());
    // Checked without returning to the event loop: by the time cancelConvert() returns, the
    // cancelled items count as finished and the end has been announced.
    EXPECT_EQ(manager.finishedTasks(), 100u);
    EXPECT_EQ(spy.ends, 1);
    EXPECT_EQ(spy.ones, 100);
    int cancelled = 0;
    for (const auto& item : items) {
        const int64_t status = item->status();
        EXPECT_TRUE(status == ImageItemStatusConverted || status == ImageItemStatusCancelled) << status;
        cancelled += status == ImageItemStatusCancelled ? 1 : 0;
        // A file may exist only for a converted item, so a cancelled one must leave no partial
        // output behind.
        EXPECT_EQ(QFileInfo::exists(item->imageItem()->dstFilePath()), status == ImageItemStatusConverted);
    }
    EXPECT_GT(cancelled, 50);
    // Lets late events arrive; a second end notification would show up here.
    QTest::qWait(50);
    EXPECT_EQ(spy.ends, 1);
}
