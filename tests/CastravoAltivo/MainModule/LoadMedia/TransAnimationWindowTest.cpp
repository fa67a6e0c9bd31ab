/*
 * Checks the window that flies pictures from one rectangle to another, either several at once from
 * descriptions or a single one. One test lets the animation run in real time until the window is
 * gone. The others ask for a layer's state at a given second, so they need not catch a moving
 * frame.
 */
#include "MainModule/LoadMedia/TransAnimationWindow.h"

#include "support/TestWait.h"

#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Its size equals the 160 by 120 start rectangle used below, so the first key frame shows it
// unscaled.
QImage picture()
{
    QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkCyan);
    return image;
}

QVariantMap description(const QRectF& from, const QRectF& to)
{
    QVariantMap d{{kTransAnimationThumbnailKey, picture()}};
    // QRectF counts as null when width and height are both zero, so passing {} leaves the key out
    // of the map altogether.
    if (!from.isNull()) {
        d.insert(kTransAnimationFromRectKey, from);
    }
    if (!to.isNull()) {
        d.insert(kTransAnimationToRectKey, to);
    }
    return d;
}

} // namespace

TEST(TransAnimationWindow, TwoDescriptionsFlyAtOnceAndTheWindowClosesWhenTheFirstEnds)
{
    // The window is never deleted here. QPointer turns null when the object is destroyed, so the
    // wait at the end proves that the window deletes itself and does not just hide.
    QPointer<TransAnimationWindow> window = new TransAnimationWindow(QRect(0, 0, 500, 400));
    window->animateImages(
        {description({10, 20, 160, 120}, {400, 300, 40, 40}), description({200, 20, 80, 60}, {400, 300, 40, 40})});
    ASSERT_EQ(window->layerCount(), 2);
    EXPECT_TRUE(window->isLayerAnimating(0));
    EXPECT_TRUE(window->isLayerAnimating(1));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(TestWait::until([&] { return window.isNull(); }, 20000));
}

TEST(TransAnimationWindow, KeyFramesShrinkTheFrameGrowTheBadgeAndFlyItAlongTheCurve)
{
    TransAnimationWindow window(QRect(0, 0, 500, 400));
    window.animateImage(picture(), {10, 20, 160, 120}, {400, 300, 40, 40});
    window.freezeAt(0);
    // Layer states at chosen times. At 0.15 s the 160 by 120 frame is down to 80 by 60, half its
    // size, at half opacity. From 0.45 s the contents have switched to the 120 by 120 badge, drawn
    // at 60 and growing to 108 by 0.65 s.
    const struct {
        double seconds;
        QSizeF bounds;
        qreal opacity;
        QSize contents;
    } rows[] = {
        {0.0, {160, 120}, 1.0, {160, 120}},  // the rounded picture
        {0.15, {80, 60}, 0.5, {160, 120}},   // shrinking and fading
        {0.45, {60, 60}, 0.5, {120, 120}},   // the round badge grows back
        {0.65, {108, 108}, 0.9, {120, 120}}, // and fades while it flies
        {1.2, {0, 0}, 1.0, {160, 120}},      // after the group: the layer's own zero size
    };
    for (const auto& row : rows) {
        const auto state = window.layerStateAt(0, row.seconds);
        EXPECT_NEAR(state.bounds.width(), row.bounds.width(), 0.01) << row.seconds;
        EXPECT_NEAR(state.bounds.height(), row.bounds.height(), 0.01) << row.seconds;
        EXPECT_NEAR(state.opacity, row.opacity, 0.01) << row.seconds;
        EXPECT_EQ(state.contents.size(), row.contents) << row.seconds;
    }
    // The layer sits at (w/2, h/2) until the flight starts at S's centre and bends up towards the
    // top of the window (30 points below it) on the way to E's centre.
    EXPECT_EQ(window.layerStateAt(0, 0.5).position, QPointF(80, 60));
    // The start centre is (10 + 160/2, 20 + 120/2) = (90, 80).
    EXPECT_EQ(window.layerStateAt(0, 0.7).position, QPointF(90, 80));
    const QPointF late = window.layerStateAt(0, 1.05).position;
    // The end centre is (400 + 20, 300 + 20) = (420, 320). Late in the flight x is still short of
    // it while y is already beyond 320, which a straight line between the centres could not give.
    EXPECT_GT(late.x(), 90);
    EXPECT_LT(late.x(), 420);
    EXPECT_GT(late.y(), 320);
}

TEST(TransAnimationWindow, AMissingRectangleCountsAsZero)
{
    TransAnimationWindow window(QRect(0, 0, 300, 200));
    window.animateImages({description({10, 20, 160, 120}, {}), description({}, {100, 100, 20, 20})});
    ASSERT_EQ(window.layerCount(), 2);
    EXPECT_EQ(window.layerToRect(0), QRectF());
    EXPECT_EQ(window.layerFromRect(1), QRectF());
    // Without a target there is no flight end to hold on to, so the layer is back at half its
    // start size: (160/2, 120/2).
    EXPECT_EQ(window.layerStateAt(0, 1.2).position, QPointF(80, 60));
    EXPECT_TRUE(window.layerStateAt(1, 0.1).bounds.isEmpty());
    window.freezeAt(0.5);
    // Nothing is compared here; painting layers with empty rectangles just has to get through.
    window.repaint();
}
