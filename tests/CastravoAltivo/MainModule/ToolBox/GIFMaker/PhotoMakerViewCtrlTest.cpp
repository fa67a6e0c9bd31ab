/*
 * Exercises the photos tab without its real window: adding, dragging and removing photos, the
 * running preview and the preview's size. Mouse events go to the browser's viewport at places
 * computed from its cells, while some moves and removals call the browser's callbacks directly.
 * getGifArray() shows the resulting order, and a counting window records whether the tab reported
 * that it became empty.
 */
#include "MainModule/ToolBox/GIFMaker/PhotoMakerViewCtrl.h"

#include "MainModule/ToolBox/GIFMaker/GifMakerConstants.h"
#include "MainModule/ToolBox/GIFMaker/VazIzuveImageBrowserCell.h"
#include "MainModule/ToolBox/GIFMaker/VazIzuveImageBrowserView.h"

#include "GifMakerTestSupport.h"

#include "Platform/UserDefaults.h"
#include "support/TestWait.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace GifMakerTestSupport;

namespace {

// Stands in for the window and counts the calls, so a test can tell no report from exactly one.
struct CountingWindow : PhotoMakerWindow {
    void disableCrateBtn() override { ++disabled; }
    int disabled = 0;
};

// The tab is declared last and so destroyed first, while the window it points to and the folder
// with its photos still exist.
struct PhotosTab : ::testing::Test {
    void SetUp() override
    {
        // Drops a delay left by another test, so each test starts from the default.
        UserDefaults::standard().removeObject(GifMakerConstants::kVAZIzuveDelayTime);
        tab.setVazIzuveWindowCtrl(&window);
        tab.view()->show();
    }
    // Writes frame1.jpg, frame2.jpg and so on, each in one plain colour. A second call in the same
    // test would overwrite the same files.
    QStringList frames(int count)
    {
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            const QString path = folder.filePath(QStringLiteral("frame%1.jpg").arg(i + 1));
            const QColor c = colours[i % 6];
            EXPECT_TRUE(saveJpeg(halves({160, 120}, c, c), path));
            paths << path;
        }
        return paths;
    }
    QPoint centreOf(int row) { return tab.imageBrowser()->cellRect(row).center(); }
    QPoint badgeOf(int row)
    {
        // The badge's place depends on the size of the picture as well as on the cell, so both are
        // looked up anew at each call.
        const QImage image = tab.imageBrowserItemAtIndex(tab.imageBrowser(), row)->getImage();
        return VazIzuveImageBrowserCell::deleteBadgeRect(tab.imageBrowser()->cellRect(row), image.size()).center();
    }
    QWidget* viewport() { return tab.imageBrowser()->viewport(); }

    QTemporaryDir folder;
    CountingWindow window;
    PhotoMakerViewCtrl tab;
};

TEST_F(PhotosTab, DraggingTheFirstPhotoAfterTheThirdReordersTheGif)
{
    const QStringList paths = frames(4);
    tab.addPhotoByArray(paths);
    ASSERT_EQ(tab.count(), 4);
    EXPECT_TRUE(tab.settingsBox()->isVisibleTo(tab.view()));
    EXPECT_FALSE(tab.tipLabel()->isVisibleTo(tab.view()));
    const QRect third = tab.imageBrowser()->cellRect(2);
    QTest::mousePress(viewport(), Qt::LeftButton, {}, centreOf(0));
    QTest::mouseMove(viewport(), centreOf(1));
    // Five pixels inside the right edge of the third cell is past its middle, so the drop counts
    // as after that photo.
    QTest::mouseMove(viewport(), QPoint(third.right() - 5, third.center().y()));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, QPoint(third.right() - 5, third.center().y()));
    EXPECT_EQ(tab.getGifArray(), (QStringList{paths[1], paths[2], paths[0], paths[3]}));

    // The algorithm on several entries: they keep their order at the destination.
    EXPECT_TRUE(tab.imageBrowserMoveItemsAtIndexes(tab.imageBrowser(), {0, 3}, 2));
    // The destination is a gap in the list before anything is taken out. Gap 2 of 1, 2, 0, 3 lies
    // after photo 2; lifting out 1 and 3 leaves 2 before the gap and 0 after it, which gives 2, 1,
    // 3, 0.
    EXPECT_EQ(tab.getGifArray(), (QStringList{paths[2], paths[1], paths[3], paths[0]}));
    EXPECT_TRUE(tab.imageBrowserMoveItemsAtIndexes(tab.imageBrowser(), {1}, 4));
    // A destination equal to the count, here 4, means the end.
    EXPECT_EQ(tab.getGifArray(), (QStringList{paths[2], paths[3], paths[0], paths[1]}));
}

TEST_F(PhotosTab, TheBadgeRemovesASelectedPhotoOnlyAndThePreviewWraps)
{
    // The setting is in milliseconds; 40 keeps the waits for the preview short.
    UserDefaults::standard().setInteger(40, GifMakerConstants::kVAZIzuveDelayTime);
    const QStringList paths = frames(3);
    tab.addPhotoByArray(paths);
    ASSERT_TRUE(tab.isPreviewing());
    // Waits for the last photo, so the index is at a place that vanishes once a photo is removed.
    ASSERT_TRUE(TestWait::until([&] { return tab.preViewIndex() == 2; }, 3000));

    // Unselected: the badge's place only selects the photo.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centreOf(2));
    QApplication::processEvents();
    EXPECT_EQ(tab.imageBrowser()->selectedRows(), QList<int>{2});
    EXPECT_EQ(tab.count(), 3);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, badgeOf(1));
    QApplication::processEvents();
    EXPECT_EQ(tab.count(), 3);
    // Selected: its badge removes it.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, badgeOf(1));
    // The removal may come after the click has returned, so the count is polled.
    ASSERT_TRUE(TestWait::until([&] { return tab.count() == 2; }));
    EXPECT_EQ(tab.getGifArray(), (QStringList{paths[0], paths[2]}));
    EXPECT_TRUE(tab.isPreviewing());
    // The index never points past the shorter list.
    ASSERT_TRUE(TestWait::until([&] { return tab.preViewIndex() == 0; }, 3000));
    // Ten waits of 20 ms cover about five steps of the 40 ms preview, enough for a list of two to
    // wrap more than once.
    for (int i = 0; i < 10; ++i) {
        TestWait::until([] { return false; }, 20);
        EXPECT_LT(tab.preViewIndex(), 2);
    }
    // Photos are left, so the window must not have been told anything.
    EXPECT_EQ(window.disabled, 0);
}

TEST_F(PhotosTab, TheLastRemovalEmptiesThePreviewAndTellsTheWindow)
{
    tab.addPhotoByArray(frames(1));
    // Shows that there was a picture, so that the empty pixmap below means it was cleared.
    ASSERT_FALSE(tab.previewImageView()->pixmap().isNull());
    tab.imageBrowserRemoveItemsAtIndexes(tab.imageBrowser(), {0});
    EXPECT_EQ(tab.count(), 0);
    EXPECT_EQ(window.disabled, 1);
    EXPECT_FALSE(tab.isPreviewing());
    EXPECT_TRUE(tab.previewImageView()->pixmap().isNull());
    EXPECT_TRUE(tab.tipLabel()->isVisibleTo(tab.view()));
    EXPECT_EQ(tab.tipLabel()->text(),
              QStringLiteral("Add JPG, PNG, JPEG, BMP files to start making GIFs. To ensure the quality of GIF "
                             "images, 20 photos can be added at most."));
}

TEST_F(PhotosTab, DelayAndPreviewSizeFollowTheSettingAndTheFrames)
{
    EXPECT_DOUBLE_EQ(PhotoMakerViewCtrl::delayTime(), 0.5);
    UserDefaults::standard().setInteger(0, GifMakerConstants::kVAZIzuveDelayTime);
    // A stored 0 counts as not set and gives the default half second.
    EXPECT_DOUBLE_EQ(PhotoMakerViewCtrl::delayTime(), 0.5);
    UserDefaults::standard().setInteger(200, GifMakerConstants::kVAZIzuveDelayTime);
    EXPECT_DOUBLE_EQ(PhotoMakerViewCtrl::delayTime(), 0.2);

    struct Case {
        QSizeF frames;
        QSize preview;
    };
    // The longer side becomes 320 and the other follows: 375 × 500 is scaled by 0.64 to 240 × 320.
    // Without a frame size the preview falls back to 320 × 240.
    for (const Case& c : {Case{{}, {320, 240}}, Case{{640, 480}, {320, 240}}, Case{{375, 500}, {240, 320}},
                          Case{{500, 500}, {320, 320}}}) {
        tab.setPreviewSize(c.frames);
        EXPECT_EQ(tab.previewImageView()->size(), c.preview);
        // The view is centred in a width of 370: x is 25 for a width of 320 and 65 for 240.
        EXPECT_EQ(tab.previewImageView()->x(), (370 - c.preview.width()) / 2);
    }
}

} // namespace
