/*
 * Tests one picture item from header to written file, then the loader that reads many items and
 * reports to a delegate, and last the table of picture types. The first three tests work on real
 * files that makeFixtures puts into a temporary folder, and they pick them by index: 0 is the
 * turned tall picture, 2 and 3 load, 4 and 5 do not. An item has to be loaded before it can write.
 * The loader answers later through the event loop, so its test waits for the delegate call before
 * it looks at the report.
 */
#include "ImageConverterTestSupport.h"
#include "MainModule/ToolBox/ImageConverter/IM_ImageItem.h"
#include "MainModule/ToolBox/ImageConverter/ImageIOHelper.h"
#include "MainModule/ToolBox/ImageConverter/QVImageLoader.h"
#include "Questrel/QVLoadingInfo.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts the end calls and keeps the last report. The loader holds its address during a load, so
// it has to live until the end call has come.
struct EndSpy : IImageLoaderDelegate {
    int ends = 0;
    QVariantMap report;
    void imageLoaderDidEndLoad(IImageLoader*, const QVariantMap& userInfo) override
    {
        ++ends;
        report = userInfo;
    }
};

// Loaded and cancelled entries hold an item pointer, while a failed entry is a map that carries
// the path under kLoaderFailNameKey; both end up as plain paths in list order.
QStringList pathsOf(const QVariantList& items)
{
    QStringList out;
    for (const QVariant& v : items) {
        if (auto item = v.value<std::shared_ptr<IM_ImageItem>>()) {
            out << item->imagePath();
        } else {
            out << v.toMap().value(kLoaderFailNameKey).toString();
        }
    }
    return out;
}

} // namespace

TEST(ImageItemTest, LoadReadsTheHeaderTurnedUprightAndABadFileFails)
{
    QTemporaryDir dir;
    const QStringList paths = ImageConverterTestSupport::makeFixtures(dir.path());
    IM_ImageItem tall(paths[0]);
    EXPECT_EQ(tall.dstTitle(), QStringLiteral("tall"));
    tall.load();
    ASSERT_TRUE(tall.isValid());
    EXPECT_EQ(tall.orientation(), 6);
    // Code 6 is a quarter turn, and width and height are already those of the upright picture, not
    // of the stored rows.
    EXPECT_EQ(tall.width(), 3000);
    EXPECT_EQ(tall.height(), 4000);
    EXPECT_EQ(tall.UTI(), QStringLiteral("public.jpeg"));
    EXPECT_EQ(tall.fileSize(), QFileInfo(paths[0]).size());
    // The height is brought to 128, and the width follows as 3000 * 128 / 4000 = 96.
    ASSERT_EQ(tall.thumbnail().size(), QSize(96, 128));
    const QRgb right = tall.thumbnail().pixel(94, 64);
    EXPECT_GT(qRed(right), 180) << "the thumbnail is upright: the red top is on the right";
    EXPECT_EQ(tall.createNSImage().size(), QSize(3000, 4000));
    EXPECT_TRUE(tall.existsOutputFileTitle(QStringLiteral("tall")));
    // Titles are compared exactly, so one trailing space makes a different title.
    EXPECT_FALSE(tall.existsOutputFileTitle(QStringLiteral("tall ")));

    for (int i : {4, 5}) {
        IM_ImageItem bad(paths[i]);
        bad.load();
        EXPECT_FALSE(bad.isValid()) << paths[i].toStdString();
        EXPECT_TRUE(bad.isError());
        EXPECT_FALSE(bad.errorString().isEmpty());
        EXPECT_TRUE(bad.createNSImage().isNull());
    }
}

TEST(ImageItemTest, WriteErrorsCarryTheirCodes)
{
    QTemporaryDir dir;
    const QStringList paths = ImageConverterTestSupport::makeFixtures(dir.path());
    IM_ImageItem item(paths[2]);
    // Starts at 0 so that a slot left alone can be told from one that was written.
    int code = 0;
    QString text;
    // Not loaded: false, and the error slots are left alone.
    EXPECT_FALSE(
        item.writeImage(QImage(10, 10, QImage::Format_RGB32), dir.path() + "/a.png", "public.png", {}, &code, &text));
    EXPECT_EQ(code, 0);
    item.load();
    EXPECT_FALSE(item.writeImage(QImage(), dir.path() + "/a.png", "public.png", {}, &code, &text));
    EXPECT_EQ(code, kImageWriteNoImage);
    code = 0;
    const QImage picture = item.createNSImage();
    EXPECT_FALSE(item.writeImage(picture, dir.path() + "/missing/a.png", "public.png", {}, &code, &text));
    EXPECT_EQ(code, kImageWriteNoDestination);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/missing")) << "no folder is made for a write";
    // Cleared because the next failure carries the same code; a value left from the last call
    // would pass unnoticed.
    code = 0;
    EXPECT_FALSE(item.writeImage(picture, dir.path() + "/a.icns", "public.heic", {}, &code, &text));
    EXPECT_EQ(code, kImageWriteNoDestination);
    // A refused write must not leave an empty or half-written file under the asked name.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/a.icns"));
    EXPECT_TRUE(item.writeImage(picture, dir.path() + "/a.png", "public.png", {}, &code, &text));
    EXPECT_EQ(QImage(dir.path() + "/a.png").size(), QSize(300, 200));
}

TEST(ImageItemTest, LoaderReportsABadMiddlePathAndCancelSkipsWaitingItems)
{
    QTemporaryDir dir;
    const QStringList paths = ImageConverterTestSupport::makeFixtures(dir.path());
    QVImageLoader loader;
    EndSpy spy;
    // The bad path stands between two good ones, so the report shows that a failure does not stop
    // the items after it and that the order is kept.
    ASSERT_TRUE(loader.loadFiles({paths[2], paths[4], paths[3]}, 0, &spy));
    EXPECT_FALSE(loader.loadFiles({paths[2]}, 0, &spy)) << "one load at a time";
    // The wait runs the event loop, without which the end call could not arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.ends == 1; }, 20000));
    EXPECT_EQ(pathsOf(spy.report.value(kLoaderLoadedItemsKey).toList()), (QStringList{paths[2], paths[3]}));
    EXPECT_EQ(pathsOf(spy.report.value(kLoaderFailLoadFilesKey).toList()), QStringList{paths[4]});
    EXPECT_EQ(loader.mediaLoadState(), 3);

    // Many waiting items: cancelling at once leaves most of them unloaded.
    QStringList many;
    for (int i = 0; i < 40; ++i) {
        // The same path forty times is still forty items: duplicates are not merged, as the sum
        // below shows.
        many << paths[0];
    }
    spy.ends = 0;
    ASSERT_TRUE(loader.loadFiles(many, 0, &spy));
    // Called before the event loop runs again, while most of the items are still waiting.
    loader.cancelLoads();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.ends == 1; }, 60000));
    EXPECT_TRUE(spy.report.value(kLoaderIsCancelKey).toBool());
    // The literal spelling is checked as well, so that changing the constant's text shows up here.
    EXPECT_TRUE(spy.report.value(QStringLiteral("IsCancelKey")).toBool());
    const int loaded = static_cast<int>(spy.report.value(kLoaderLoadedItemsKey).toList().size());
    const int cancelled = static_cast<int>(spy.report.value(kLoaderCancelItemsKey).toList().size());
    // How many were loaded before the cancel depends on timing, so only the sum is fixed: an item
    // lands in one of the two lists and none is lost.
    EXPECT_EQ(loaded + cancelled, 40);
    EXPECT_GT(cancelled, 0);
}

TEST(ImageItemTest, TypeTableKeepsTheOutputFamiliesAndReadsEveryExtensionOnce)
{
    const QStringList writable = ImageIOHelper::writableTypes();
    for (const char* type : {"public.jpeg", "public.png", "com.compuserve.gif", "public.tiff", "com.microsoft.bmp",
                             "public.jpeg-2000", "com.adobe.pdf"}) {
        EXPECT_TRUE(writable.contains(QString::fromLatin1(type))) << type;
    }
    EXPECT_FALSE(writable.contains("com.adobe.photoshop-image")) << "PSD has no writer";
    EXPECT_TRUE(ImageIOHelper::readableTypes().contains("com.adobe.photoshop-image"));
    const QStringList exts = ImageIOHelper::readableExts();
    // A set drops duplicates, so equal sizes mean that no extension is listed twice.
    EXPECT_EQ(exts.size(), QSet<QString>(exts.begin(), exts.end()).size());
    EXPECT_EQ(ImageIOHelper::preferredExtension("public.jpeg"), QStringLiteral("jpeg"));
    // The lookup ignores case and knows more spellings than the preferred one: JPG leads to the
    // type whose preferred extension is jpeg.
    EXPECT_EQ(ImageIOHelper::typeForExtension("JPG"), QStringLiteral("public.jpeg"));
    // A type without a name of its own is handed back unchanged, so there is always something to
    // show.
    EXPECT_EQ(ImageIOHelper::ImageIOLocalizedString("x.unknown"), QStringLiteral("x.unknown"));
}
