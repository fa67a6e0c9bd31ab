/*
 * Tests the image browser from its plain geometry up to the live widget. The cell tests call
 * static functions that compute frames and layers in coordinates whose y axis points up, and need
 * no window. The view tests use a fixture that is data source and delegate at once: the browser
 * asks it for the count and the items, and tells it of selections and double clicks, which it
 * records in lists for the tests to compare. Item frames there are viewport coordinates, the same
 * ones the simulated clicks use.
 */
#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserCell.h"
#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserDataSource.h"
#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserDelegate.h"
#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserView.h"
#include "MainModule/Edit/Effect/NewEffectObject.h"

#include "Foundation/ThemeKit/ThemeManager.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The container loses 8 on each side, and the image is scaled to fit what is left, centred across
// and set against the far y edge. An image without width or height gives an empty frame, and so
// does a container without room: a height of 16 leaves 16 - 2 × 8 = 0.
TEST(ImageBrowserCellTest, ImageFrameFitsTheImageIntoTheInsetContainer)
{
    struct Case {
        const char* name;
        QSizeF image;
        QRectF container;
        QRectF expected;
    };
    const Case cases[] = {
        // 84 × 44 of room: a square is as high as the room and centred across it.
        {"square in a wide container", {100, 100}, {0, 0, 100, 60}, {28, 8, 44, 44}},
        // 44 × 84 of room: a 2:1 image fills the width; its far edge meets the container's y + height.
        {"wide in a narrow container", {200, 100}, {0, 0, 60, 100}, {8, 70, 44, 22}},
        // Height 6.67 from y 11.33: the origin rounds down, the size up.
        {"rounded outward", {3, 2}, {0, 0, 26, 26}, {8, 11, 10, 7}},
        // 54 × 50 of room from (18, 28): 40.5 high, so y = 28 + 50 - 40.5 rounds down to 37.
        {"offset container", {4, 3}, {10, 20, 70, 66}, {18, 37, 54, 41}},
        {"no image width", {0, 50}, {0, 0, 70, 66}, {}},
        {"no image height", {50, 0}, {0, 0, 70, 66}, {}},
        {"no room left", {4, 3}, {0, 0, 70, 16}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageBrowserCell::imageFrame(c.image, c.container), c.expected);
    }
    // 70 + 22 = 92, which is 100 - 8: the gap at the far edge is exactly one inset, and the spare
    // height lies on the other side.
    const QRectF far = ImageBrowserCell::imageFrame({200, 100}, {0, 0, 60, 100});
    EXPECT_DOUBLE_EQ(far.y() + far.height(), 100 - ImageBrowserCell::kImageInset);
}

// A cell of 60 × 56 sits centred in an item of 70 × 66, so its corner is at ((70 - 60) / 2, (66 -
// 56) / 2) = (5, 5). The container and selection frames add those 5 on every side and so cover the
// whole item.
TEST(ImageBrowserCellTest, FramesAndLayersOfACell)
{
    const QRectF cell(5, 5, 60, 56);
    EXPECT_EQ(ImageBrowserCell::imageContainerFrame(cell), QRectF(0, 0, 70, 66));
    EXPECT_EQ(ImageBrowserCell::selectionFrame(cell), QRectF(0, 0, 70, 66));
    EXPECT_EQ(ImageBrowserCell::titleFrame(cell, 16), QRectF(5, 5, 60, 19)) << "along the cell's bottom, y up";
    EXPECT_EQ(ImageBrowserCell::cellFrameInItem({70, 66}, {60, 56}), cell);

    const QRectF image(13, 17, 54, 41);
    const auto placeholder = ImageBrowserCell::layerForType(ImageBrowserCell::LayerType::Placeholder, cell, image);
    ASSERT_TRUE(placeholder);
    // Layer frames count from the cell's corner and not the item's: (13 - 5, 17 - 5) = (8, 12).
    EXPECT_EQ(placeholder->frame, QRectF(8, 12, 54, 41)) << "at the image frame, from the cell's corner";
    EXPECT_EQ(placeholder->background, QColor(255, 255, 255, 76));
    EXPECT_EQ(placeholder->border, QColor(255, 255, 255, 229));
    EXPECT_EQ(placeholder->borderWidth, 2.0);
    EXPECT_EQ(placeholder->cornerRadius, 10.0);
    const auto selection = ImageBrowserCell::layerForType(ImageBrowserCell::LayerType::Selection, cell, image);
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->frame, QRectF(0, 0, 60, 56));
    EXPECT_EQ(selection->background, QColor(178, 178, 178, 51));
    EXPECT_EQ(selection->border, QColor(147, 147, 144));
    EXPECT_EQ(selection->cornerRadius, 6.0);
    // The background type has no layer, and the empty result says so.
    EXPECT_FALSE(ImageBrowserCell::layerForType(ImageBrowserCell::LayerType::Background, cell, image));
}

// Only the last dot splits the name, so "a.b.png" keeps "a.b", and a name without a dot is
// returned whole.
TEST(NewEffectObjectTest, TitleIsTheFileNameBeforeItsLastDotAndEmptyWithoutTheFile)
{
    EXPECT_EQ(NewEffectObject::titleOfFileName(QStringLiteral("Old Film.png")), QStringLiteral("Old Film"));
    EXPECT_EQ(NewEffectObject::titleOfFileName(QStringLiteral("a.b.png")), QStringLiteral("a.b"));
    EXPECT_EQ(NewEffectObject::titleOfFileName(QStringLiteral("Sepia")), QStringLiteral("Sepia"));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Warm.jpeg"));
    const NewEffectObject entry(QStringLiteral("Warm"), QStringLiteral("{1}"), path);
    EXPECT_TRUE(entry.imageTitle().isEmpty()) << "no file yet";
    // The same entry gives an empty title before this write and "Warm" after it, so the file is
    // looked for at each call and not once in the constructor.
    QImage(8, 6, QImage::Format_RGB32).save(path, "JPEG");
    EXPECT_EQ(entry.imageTitle(), QStringLiteral("Warm"));
    EXPECT_EQ(entry.imageSubtitle(), QStringLiteral("Warm"));
    EXPECT_EQ(entry.imageRepresentation(), path);
    EXPECT_EQ(entry.imageUID(), path);
}

// Four items of 60 × 56 in a browser three cells wide; counts what the delegate hears.
class ImageBrowserViewTest : public ::testing::Test, public ImageBrowserDataSource, public ImageBrowserDelegate {
protected:
    // Each column takes 60 + 10 = 70, so a width of 3 × 70 + 30 = 240 holds three cells and leaves
    // too little for a fourth. The items are filled before the data source is set, since the
    // browser may ask for them from then on. Waiting for exposure makes sure the window is on
    // screen before a test clicks or grabs it.
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        for (int i = 0; i < 4; ++i) {
            const QString path = folder.filePath(QStringLiteral("Effect %1.png").arg(i));
            QImage image(120, 80, QImage::Format_RGB32);
            // Hues 0, 80, 160 and 240 tell the four images apart in a grab.
            image.fill(QColor::fromHsv(i * 80, 200, 200));
            ASSERT_TRUE(image.save(path));
            items << NewEffectObject(QString::number(i), QString::number(i), path);
        }
        browser.resize(3 * 70 + 30, 200);
        browser.setCellSize({60, 56});
        browser.setIntercellSpacing({10, 10});
        browser.setCellsStyleMask(ImageBrowserView::kCellsStyleOutlined | ImageBrowserView::kCellsStyleTitled);
        browser.setAllowsEmptySelection(false);
        browser.setDelegate(this);
        browser.setDataSource(this);
        browser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    }
    // Members are destroyed in reverse order, so `reported` and `doubleClicked` go before
    // `browser`. Detaching here keeps the browser from calling back into lists that no longer
    // exist.
    void TearDown() override
    {
        browser.setDelegate(nullptr);
        browser.setDataSource(nullptr);
    }
    int64_t numberOfItemsInImageBrowser(ImageBrowserView*) override { return items.size(); }
    const ImageBrowserItem* imageBrowserItemAtIndex(ImageBrowserView*, int64_t index) override
    {
        // The pointer leads into `items`, so the list must not grow while the browser is attached:
        // appending can move its elements.
        return &items.at(qsizetype(index));
    }
    void imageBrowserSelectionDidChange(ImageBrowserView* view) override { reported << view->selectionIndexes(); }
    void imageBrowserCellWasDoubleClickedAtIndex(ImageBrowserView*, int64_t index) override { doubleClicked << index; }

    void clickAt(const QPoint& point) { QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, point); }

    QTemporaryDir folder;
    QList<NewEffectObject> items;
    ImageBrowserView browser;
    QList<QList<int64_t>> reported;
    QList<int64_t> doubleClicked;
};

TEST_F(ImageBrowserViewTest, CellsStandOneSpacingApartAndWrap)
{
    EXPECT_EQ(browser.numberOfItems(), 4);
    const QRect first = browser.itemFrameAtIndex(0);
    const QRect second = browser.itemFrameAtIndex(1);
    const QRect fourth = browser.itemFrameAtIndex(3);
    EXPECT_EQ(first.size(), QSize(60, 56));
    // QRect::right() is left + width - 1, so one more is taken off to get the true gap: with cells
    // at 0 and 70, 70 - 59 - 1 = 10. The vertical check below works the same way with bottom().
    EXPECT_EQ(second.left() - first.right() - 1, 10);
    EXPECT_EQ(fourth.left(), first.left()) << "the fourth cell wraps to the second row";
    EXPECT_EQ(fourth.top() - first.bottom() - 1, 10);
    EXPECT_EQ(browser.indexOfItemAtPoint(second.center()), 1);
    EXPECT_EQ(browser.indexOfItemAtPoint(QPoint(second.left() - 3, second.center().y())), -1) << "between cells";
    EXPECT_FALSE(browser.imageAtIndex(2).isNull());
}

TEST_F(ImageBrowserViewTest, ClicksChooseACellAndNeverLeaveTheBrowserWithoutASelection)
{
    browser.setSelectionIndexes({0});
    EXPECT_TRUE(reported.isEmpty()) << "a selection made by the program is not reported";
    clickAt(browser.itemFrameAtIndex(2).center());
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.last(), QList<int64_t>{2});

    const QRect third = browser.itemFrameAtIndex(2);
    // One point lies just right of the last column, the other 40 pixels beyond the fourth cell's
    // corner. Neither hits a cell, and a click there must not clear the selection.
    for (const QPoint empty :
         {QPoint(third.right() + 5, third.center().y()), browser.itemFrameAtIndex(3).bottomRight() + QPoint(40, 40)}) {
        clickAt(empty);
        EXPECT_EQ(browser.selectionIndexes(), QList<int64_t>{2});
    }
    // A control click on the chosen cell would normally deselect it. Because the browser was set
    // to allow no empty selection, the cell stays chosen.
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, Qt::ControlModifier, third.center());
    EXPECT_EQ(browser.selectionIndexes(), QList<int64_t>{2}) << "a deselecting click keeps the one selection";
    // Clicks that leave the selection as it was are not reported either, so the count is still the
    // 1 from the first click.
    EXPECT_EQ(reported.size(), 1);

    QTest::mouseDClick(browser.viewport(), Qt::LeftButton, {}, browser.itemFrameAtIndex(1).center());
    EXPECT_EQ(doubleClicked, QList<int64_t>{1});
}

TEST_F(ImageBrowserViewTest, ToolTipsShowOverTheirCellsOnly)
{
    browser.addToolTipForItem(1, QStringLiteral("A long title"));
    // Only indexes 0 to 3 exist, so this one is dropped and the count below stays at 1.
    browser.addToolTipForItem(9, QStringLiteral("out of range"));
    EXPECT_EQ(browser.toolTipCount(), 1);
    EXPECT_EQ(browser.toolTipAtPoint(browser.itemFrameAtIndex(1).center()), QStringLiteral("A long title"));
    EXPECT_TRUE(browser.toolTipAtPoint(browser.itemFrameAtIndex(0).center()).isEmpty());
    browser.removeAllToolTips();
    EXPECT_TRUE(browser.toolTipAtPoint(browser.itemFrameAtIndex(1).center()).isEmpty());
}

TEST_F(ImageBrowserViewTest, DrawsTheSelectionBehindTheChosenCellAndTheImagesInTheirFrames)
{
    browser.setSelectionIndexes({1});
    // Grabbing the viewport paints it into an image in which single pixels can be compared.
    const QImage shown = browser.viewport()->grab().toImage();
    const QRect second = browser.itemFrameAtIndex(1);
    // The image's middle shows its own colour; the selection layer lies in the spacing around the
    // chosen cell only.
    const QColor imageColour = shown.pixelColor(second.center().x(), second.top() + 12);
    // Item 1 was filled with hue 1 × 80 = 80. Comparing hues with a tolerance of 10 leaves room
    // for small differences from scaling and drawing.
    EXPECT_LT(std::abs(imageColour.hue() - QColor::fromHsv(80, 200, 200).hue()), 10);
    // The selection reaches 5 pixels beyond its cell on each side. Both probes, 2 pixels left of
    // the chosen cell and 4 left of the first one, fall within that margin of their own cell, so
    // only the chosen one may show the selection colour.
    const QColor besideChosen = shown.pixelColor(second.left() - 2, second.center().y());
    const QColor besideOther = shown.pixelColor(browser.itemFrameAtIndex(0).left() - 4, second.center().y());
    EXPECT_NE(besideChosen, besideOther);
}

} // namespace
