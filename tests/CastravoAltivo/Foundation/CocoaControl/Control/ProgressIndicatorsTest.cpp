/*
 * Checks progress and level views in two ways: some functions are asked for exact widths, image
 * pieces, captions or gradient stops, and widgets are rendered with grab() so that single pixels
 * can be compared with theme colours or slices. What MGProgressIndicator draws depends on the
 * sheets in the shared managers, so its tests load or reload them before drawing. The colour-mode
 * test adds its own sheets there and reloads the configs at its end.
 */
#include "Foundation/CocoaControl/Cell/ImageProgressBar.h"
#include "Foundation/CocoaControl/Control/CustomerProgressView.h"
#include "Foundation/CocoaControl/Control/DVDCapacityBar.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "Foundation/CocoaControl/Control/QualityLevelView.h"
#include "Foundation/CocoaControl/Control/ThinProgressView.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "Groundel/SlicesManager.h"

#include "support/SliceSheetFixture.h"
#include "support/TestHome.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Puts the shared theme and slice sheets in a known state before each test. TearDown reloads the
// sheets only; the dark theme stays set.
class DarkSheets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
    }
    void TearDown() override { UIManager::reloadConfigs(); }
};

TEST_F(DarkSheets, IndicatorFillWidths)
{
    // A width of nullopt stands for an empty or reversed range, as distinct from a width of 0. The
    // margins leave 200 - 10 - 10 = 180, so 50 of 0..100 and 70 of 20..120 both give 90, while a
    // full bar ignores the margins and takes all 200.
    const struct {
        double value, minimum, maximum;
        std::optional<qreal> width;
    } rows[] = {
        {99.2, 0, 100, 200}, // within 1 of the maximum: full
        {50, 0, 100, 90},    // half of the width between the margins
        {0, 0, 100, 0},
        {0.5, 0, 1, 200},  // any value above 0 fills a bar whose maximum is 1
        {70, 20, 120, 90}, // the fill counts from the minimum
        {5, 10, 10, std::nullopt},
        {5, 10, 2, std::nullopt},
    };
    for (const auto& row : rows) {
        MGProgressIndicator indicator;
        indicator.resize(200, 12);
        indicator.setFillMargins(QMarginsF(10, 0, 10, 0));
        indicator.setMinValue(row.minimum);
        indicator.setMaxValue(row.maximum);
        indicator.setDoubleValue(row.value);
        EXPECT_EQ(indicator.fillWidth(), row.width) << row.value << " of " << row.minimum << ".." << row.maximum;
    }
}

// Each piece pairs a source rectangle in the image with its target in the view, in the order start
// cap, end cap, stretched middle. For the 90 wide fill the end cap sits at 90 - 2 - 0.5 = 87.5 and
// the middle runs from 1.5 to 88.5, so it overlaps both caps.
TEST_F(DarkSheets, ImageBarPieces)
{
    // r = 2 on a 200 × 12 view with 12 × 4 images: centred at y 4.
    EXPECT_EQ(ImageProgressBar::trackPieces({12, 4}, 2, {200, 12}),
              (ImagePieces{{QRectF(0, 0, 2, 4), QRectF(0, 4, 2, 4)},
                           {QRectF(10, 0, 2, 4), QRectF(198, 4, 2, 4)},
                           {QRectF(2, 0, 8, 4), QRectF(2, 4, 196, 4)}}));
    EXPECT_EQ(ImageProgressBar::fillPieces({12, 4}, 2, {200, 12}, 90),
              (ImagePieces{{QRectF(0, 0, 2, 4), QRectF(0, 4, 2, 4)},
                           {QRectF(10, 0, 2, 4), QRectF(87.5, 4, 2, 4)},
                           {QRectF(2, 0, 8, 4), QRectF(1.5, 4, 87, 4)}}));
    // Too short for both caps (r 4, W 6): two halves of 3.
    EXPECT_EQ(ImageProgressBar::fillPieces({12, 4}, 4, {200, 12}, 6),
              (ImagePieces{{QRectF(0, 0, 3, 4), QRectF(0, 4, 3, 4)}, {QRectF(8.5, 0, 3, 4), QRectF(2, 4, 3, 4)}}));

    MGProgressIndicator indicator;
    indicator.resize(200, 12);
    indicator.setDoubleValue(50);
    const QImage drawn = indicator.grab().toImage();
    const QImage fill = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-567_"));
    const QImage track = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-565_"));
    EXPECT_EQ(drawn.pixelColor(50, 6), fill.pixelColor(6, 2));
    EXPECT_EQ(drawn.pixelColor(150, 6), track.pixelColor(6, 2));
}

TEST_F(DarkSheets, WaitingAnimationRunsOnItsTimer)
{
    MGProgressIndicator indicator;
    indicator.resize(200, 12);
    ASSERT_EQ(indicator.frameCount(), 12);
    // 500 ms over 12 frames is 41.7, rounded to 42.
    EXPECT_EQ(indicator.frameInterval(), 42); // 0.5 s a cycle
    indicator.stopAnimation(nullptr);         // without a start: only the value
    EXPECT_FALSE(indicator.isAnimating());

    indicator.setDoubleValue(40);
    indicator.startAnimation(nullptr);
    EXPECT_TRUE(indicator.isAnimating());
    EXPECT_EQ(indicator.doubleValue(), 0);
    EXPECT_EQ(indicator.currentFrame(), 0);
    // The frame covers the bar.
    const QImage first = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-551_"));
    const QImage covered = indicator.grab().toImage();
    for (int x : {3, 50, 120, 197}) {
        EXPECT_EQ(covered.pixelColor(x, 6), first.pixelColor(x, 6)) << x;
    }
    // qWaitFor runs the event loop, which the frame timer needs to advance. Two frames take about
    // 84 ms, so 2000 ms is only an upper bound.
    EXPECT_TRUE(QTest::qWaitFor([&] { return indicator.currentFrame() >= 2; }, 2000));

    // A second start keeps the running animation where it is.
    const int before = indicator.currentFrame();
    indicator.startAnimation(nullptr);
    EXPECT_TRUE(indicator.isAnimating());
    EXPECT_GE(indicator.currentFrame(), before);

    // A value set while the animation runs does not survive the stop: both the frame and the value
    // return to 0.
    indicator.setDoubleValue(30);
    indicator.stopAnimation(nullptr);
    EXPECT_FALSE(indicator.isAnimating());
    EXPECT_EQ(indicator.currentFrame(), 0);
    EXPECT_EQ(indicator.doubleValue(), 0);
}

TEST(MGProgressIndicator, ColourModeAndTheAnimationFramesOfAnotherSheet)
{
    // A main sheet without the bar's slices, and two frames of "Animation4".
    SlicesManager::defaultManager().addConfigFile(
        SliceSheetFixture::write(TestHome::path() + QStringLiteral("/progress"), QStringLiteral("MainSlice"),
                                 {{QStringLiteral("x"), {2, 2}, Qt::red, {}}}));
    SlicesManager::defaultManager().addConfigFile(
        SliceSheetFixture::write(TestHome::path() + QStringLiteral("/progress"), QStringLiteral("Animation4"),
                                 {{QStringLiteral("a"), {4, 4}, Qt::green, {}, Qt::green},
                                  {QStringLiteral("b"), {4, 4}, Qt::blue, {}, Qt::blue}}));
    MGProgressIndicator indicator;
    indicator.resize(100, 10);
    indicator.setFillMargins(QMarginsF(0, 2, 0, 2));
    indicator.setDoubleValue(0.00005);
    const QColor track = ThemeColor::label_Color().color();
    const QColor fill = ThemeColor::progressColor().color();
    EXPECT_EQ(indicator.grab().toImage().pixelColor(1, 5), track);
    indicator.setDoubleValue(50);
    const QImage half = indicator.grab().toImage();
    EXPECT_EQ(half.pixelColor(25, 5), fill);
    EXPECT_EQ(half.pixelColor(25, 0), track); // inset by the top margin
    EXPECT_EQ(half.pixelColor(75, 5), track);
    // Within 1 of the maximum the bar counts as full and the margins no longer apply, so even row
    // 0 takes the fill colour.
    indicator.setDoubleValue(99.5);
    EXPECT_EQ(indicator.grab().toImage().pixelColor(99, 0), fill);

    // Names without a slice are skipped rather than kept as blank frames: three names, two frames.
    indicator.setAnimationImages({QStringLiteral("a"), QStringLiteral("missing"), QStringLiteral("b")});
    EXPECT_EQ(indicator.frameCount(), 2);
    indicator.startAnimation(nullptr);
    EXPECT_EQ(indicator.grab().toImage().pixelColor(50, 5), QColor(Qt::green));
    indicator.stopAnimation(nullptr);
    UIManager::reloadConfigs();
}

TEST(CustomerProgressView, RateFollowsValueOnlyAndNeverDividesByZero)
{
    CustomerProgressView view;
    view.setValue(25);
    EXPECT_FLOAT_EQ(view.rate(), 0.25f);
    // Only setValue() computes the rate. Changing the maximum leaves the old quotient in place, so
    // a caller has to set the maximum first and then the value again.
    view.setMaxValue(50);
    EXPECT_FLOAT_EQ(view.rate(), 0.25f); // until the next value
    view.setValue(25);
    EXPECT_FLOAT_EQ(view.rate(), 0.5f);
    view.setMaxValue(0);
    view.setValue(10);
    EXPECT_EQ(view.rate(), 0.0f);
    view.setMaxValue(-3);
    view.setValue(10);
    EXPECT_EQ(view.rate(), 0.0f);
}

TEST(ThinProgressView, FullIsKeptJustShortAndNegativeDrawsTheTrack)
{
    ThinProgressView view;
    view.resize(1000, 2);
    // 1.0 is stored as 0.999, which fills 999 of the 1000 pixels. That is why x 997 has the fill
    // colour and the last pixel, x 999, still has the track's. progressColor() is the track here,
    // whereas MGProgressIndicator fills with it.
    view.setProgress(1.0);
    EXPECT_EQ(view.progress(), 0.999);
    const QImage full = view.grab().toImage();
    EXPECT_EQ(full.pixelColor(997, 1), ThemeColor::color_7B4DBC().color());
    EXPECT_EQ(full.pixelColor(999, 1), ThemeColor::progressColor().color());
    view.setProgress(-0.2);
    EXPECT_EQ(view.grab().toImage().pixelColor(0, 1), ThemeColor::progressColor().color());
}

TEST(DVDCapacityBar, FillsAndCaptions)
{
    // Once the value reaches the limit, the bar is scaled to the value instead: 200 over 100 gives
    // each part 100 / 200 of the 200 pixels. An equal value already counts as reaching it and
    // yields a second part of width 0. Both caption numbers share a unit picked by the limit,
    // since 1073741824 reads 1024.0MB against itself but 1.00GB against twice as much.
    const QSizeF size(202, 12); // 200 × 10 inside
    const struct {
        float value, over;
        std::optional<QRectF> capacity, beyond;
        const char* caption;
    } rows[] = {
        {2350000000.f, 4700000000.f, QRectF(1, 1, 100, 10), std::nullopt, "2.19GB/4.38GB"},
        {200, 100, QRectF(1, 1, 100, 10), QRectF(101, 1, 100, 10), "0.0MB/0.0MB"},
        {1073741824.f, 1073741824.f, QRectF(1, 1, 200, 10), QRectF(201, 1, 0, 10), "1024.0MB/1024.0MB"},
        {1073741824.f, 2147483648.f, QRectF(1, 1, 100, 10), std::nullopt, "1.00GB/2.00GB"},
        {0, 0, std::nullopt, std::nullopt, "0.0MB/0.0MB"}, // nothing of nothing: an empty bar
    };
    for (const auto& row : rows) {
        const auto fills = DVDCapacityBar::fills(size, row.value, row.over);
        EXPECT_EQ(fills.capacity, row.capacity) << row.caption;
        EXPECT_EQ(fills.over, row.beyond) << row.caption;
        EXPECT_EQ(DVDCapacityBar::caption(row.value, row.over), QLatin1String(row.caption));
    }

    DVDCapacityBar bar;
    bar.resize(202, 20);
    bar.setOverValue(100);
    bar.setValue(200);
    const QImage drawn = bar.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(50, 2), bar.getCapacityColor());
    EXPECT_EQ(drawn.pixelColor(150, 2), bar.getOverColor());
    EXPECT_EQ(drawn.pixelColor(0, 0), bar.getBGColor());
    bar.setValue(0);
    bar.setOverValue(0);
    EXPECT_EQ(bar.grab().toImage().pixelColor(50, 2), bar.getBGColor());
}

TEST(QualityLevelView, GradientBandPerRatio)
{
    // Further bands begin at 0.25, 0.5 and 0.75, each including its lower bound and adding one
    // stop. At 0.01 and below there is no stop at all, so nothing is filled.
    const struct {
        double ratio;
        int stops;
    } rows[] = {{0, 0}, {0.005, 0}, {0.01, 0}, {0.1, 1}, {0.25, 2}, {0.3, 2}, {0.5, 3}, {0.6, 3}, {0.75, 4}, {1, 4}};
    for (const auto& row : rows) {
        EXPECT_EQ(QualityLevelView::gradientStops(row.ratio).size(), row.stops) << row.ratio;
    }
    EXPECT_EQ(QualityLevelView::gradientStops(0.1).first(), (QGradientStop{1.0, QColor(124, 206, 120)}));
    EXPECT_EQ(QualityLevelView::gradientStops(0.9).last(), (QGradientStop{0.9, QColor(255, 167, 169)}));

    // 1.7 draws as 1: the fill reaches the right end.
    QualityLevelView view;
    view.resize(104, 16);
    view.setTotalMediaVolumePerTotalDiscVolume(1.7);
    EXPECT_EQ(view.grab().toImage().pixelColor(101, 8), QColor(255, 167, 169));
    view.setTotalMediaVolumePerTotalDiscVolume(0.005);
    EXPECT_NE(view.grab().toImage().pixelColor(4, 8), QColor(124, 206, 120));
}

} // namespace
