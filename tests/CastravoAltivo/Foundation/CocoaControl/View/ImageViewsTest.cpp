/*
 * Checks image-bearing views by painting them into an offscreen picture and reading single pixels.
 * Views are fed plain-coloured images, so one pixel tells which layer was painted there, and alpha
 * 0 tells that nothing was. Hover is tested apart from painting, by sending events straight to the
 * view and comparing the delegate's log. The category row needs no painting: its text, image names
 * and rectangles are read back after changes of state. The steps inside a test build on one
 * another, so their order matters.
 */
#include "Foundation/CocoaControl/View/MTImageView.h"
#include "Foundation/CocoaControl/View/MTImageViewDelegate.h"
#include "Foundation/CocoaControl/View/MusicCoverImageView.h"
#include "Foundation/CocoaControl/View/NSCategoryItemView.h"
#include "Questrel/IM_MediaItem.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Keeps the calls in order, so a test can compare the whole sequence and not just a total.
class HoverLog : public MTImageViewDelegate {
public:
    void mtImageViewMouseEntered() override { log.append(QStringLiteral("in")); }
    void mtImageViewMouseExited() override { log.append(QStringLiteral("out")); }
    QStringList log;
};

QImage solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QImage render(QWidget& view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawWindowBackground is left out of the flags. With it Qt would fill the background first,
    // and the alpha 0 checks could not tell an empty view from a painted one.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Sends the move directly and synchronously, so the point may lie outside the widget, which a real
// pointer event would normally not deliver without a grab.
void moveTo(QWidget* widget, QPoint point)
{
    QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

TEST(ImageViews, CardReportsHoverAndDrawsNothingWithoutAPicture)
{
    MTImageView view;
    view.resize(126, 70);
    view.setIsChildrenNode(true);
    EXPECT_EQ(render(view).pixelColor(60, 35).alpha(), 0);

    view.setImage(solid({200, 100}, Qt::red));
    // The stored picture takes the view's size, not its own proportions: 200 × 100 becomes 126 ×
    // 70.
    EXPECT_EQ(view.image().deviceIndependentSize(), QSizeF(126, 70));
    EXPECT_EQ(render(view).pixelColor(63, 35), QColor(Qt::red));

    HoverLog hover;
    view.setDelegate(&hover);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&view, &enter);
    moveTo(&view, QPoint(10, 10));
    moveTo(&view, QPoint(20, 10));
    moveTo(&view, QPoint(200, 10));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    // The enter gives the first "in" and the moves to x = 10 and x = 20 one more each; x = 200 is
    // past the width of 126 and gives "out", as does the leave.
    EXPECT_EQ(hover.log, (QStringList{"in", "in", "in", "out", "out"}));
}

TEST(ImageViews, CoverPaintsOnlyForOutputsWithoutVideo)
{
    MusicCoverImageView view;
    view.resize(600, 300);
    view.setMusicCoverImg(solid({100, 100}, Qt::red));
    auto item = std::make_shared<IM_MediaItem>();
    item->setDstTitle(QStringLiteral("Song"));
    item->setLength(65);
    item->setHasVideo(true);
    view.setMediaItem(item);
    view.setShouldDisplay(true);

    // A video output: nothing painted, the region left as it was.
    QImage picture = render(view);
    EXPECT_EQ(picture.pixelColor(5, 5).alpha(), 0);
    EXPECT_TRUE(view.regionRect().isNull());

    // The view shares this item, so the flag takes effect at the next paint without another
    // setMediaItem().
    item->encodeParam()->VideoDisable = 1;
    picture = render(view);
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(Qt::black));
    const QRectF region = view.regionRect();
    // The region is the 100-wide cover, 40 of spacing and the title, whose width depends on the
    // font. A title of 60 would give a width of 200 and, centred in 600, x = 200.
    const qreal title = region.width() - 100 - 40;
    EXPECT_GT(title, 0);
    EXPECT_LE(title, 300);
    EXPECT_EQ(region.x(), (600 - 100 - title - 40) / 2);
    EXPECT_EQ(region.height(), 200);
    EXPECT_EQ(picture.pixelColor(QPointF(region.x() + 50, region.y() + 50).toPoint()), QColor(Qt::red));

    // Hidden by the base: nothing, and the last region stays.
    view.setShouldDisplay(false);
    EXPECT_EQ(render(view).pixelColor(5, 5).alpha(), 0);
    EXPECT_EQ(view.regionRect(), region);
}

TEST(ImageViews, CategoryBadgeCountsAndPictures)
{
    NSCategoryItemView item(QRect(0, 0, 200, 30), QStringLiteral("Videos"));
    EXPECT_FALSE(item.isBadgeVisible());
    item.setNumber(999);
    EXPECT_TRUE(item.isBadgeVisible());
    EXPECT_EQ(item.badgeText(), QStringLiteral("999"));
    item.setNumber(1000);
    EXPECT_EQ(item.badgeText(), QStringLiteral("..."));
    item.setNumber(0);
    EXPECT_FALSE(item.isBadgeVisible());

    EXPECT_EQ(item.badgeImageName(), QStringLiteral("RecordCountBg"));
    EXPECT_EQ(item.rotationImageName(), QStringLiteral("rotation"));
    item.setRecordBackgroundColor(Qt::yellow);
    EXPECT_EQ(item.badgeImageName(), QStringLiteral("RecordCountBgDisable"));
    // Selection outranks the record background colour set above, which is still in place.
    item.setSelected(true);
    EXPECT_EQ(item.badgeImageName(), QStringLiteral("RecordCountBgs"));
    EXPECT_EQ(item.rotationImageName(), QStringLiteral("refresh"));
    EXPECT_EQ(item.countTextColor(), QColor::fromRgbF(0.2196, 0.4471, 0.749));
    // Without the art the places stay: the badge 15 points in from the right, the mark 65.
    EXPECT_EQ(item.badgeRect().right(), 185);
    EXPECT_EQ(item.rotationRect().x(), 135);
}
