/*
 * Sends presses, moves and releases to a slider of fixed size, or sets its values in code, and
 * checks the value, the knob's place and the order of the delegate's calls. A press on the track
 * starts a drag and jumps to that point, and only then do later moves and the release report
 * anything. Values set in code move the knob without a report. The last test reads painted pixels
 * instead of the log.
 */
#include "MainModule/LoadCamDevice/MTPlaySliderBar.h"
#include "MainModule/LoadCamDevice/PlaySliderBarDelegate.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Recorder : public PlaySliderBarDelegate {
public:
    QStringList log;
    void playSliderBarDidMouseDown(PlaySliderBar*) override { log << QStringLiteral("down"); }
    void playSliderBarDidStartDragging(PlaySliderBar*) override { log << QStringLiteral("start"); }
    void playSliderBarDidStopDragging(PlaySliderBar*) override { log << QStringLiteral("stop"); }
    void playSliderBarDidChangeValue(PlaySliderBar*, float value) override
    {
        // Widened to double before it becomes text; expected values are written the same way so
        // that the strings match.
        log << QStringLiteral("value %1").arg(double(value));
    }
};

// A 400 × 30 slider with the default margins: the track runs from x 24 to 376, centred at y 15.
struct SliderFixture : ::testing::Test {
    MTPlaySliderBar slider;
    Recorder recorder;
    void SetUp() override
    {
        slider.resize(400, 30);
        slider.show();
        slider.setDelegate(&recorder);
    }
    // The recorder is destroyed before the slider, so the slider must drop it first.
    void TearDown() override { slider.setDelegate(nullptr); }
    void press(int x) { QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(x, 15)); }
    void move(int x)
    {
        // Built by hand so that it carries the held left button, which marks it as part of a drag.
        QMouseEvent event(QEvent::MouseMove, QPointF(x, 15), slider.mapToGlobal(QPointF(x, 15)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&slider, &event);
    }
    void release(int x) { QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(x, 15)); }
};

} // namespace

TEST_F(SliderFixture, ValuesAreClampedAndMoveTheKnob)
{
    slider.setValue(-5);
    EXPECT_EQ(slider.value(), 0.0f);
    slider.setValue(250);
    EXPECT_EQ(slider.value(), 100.0f);
    slider.setMaxValue(0);
    // A maximum of 0 is refused and the default of 100 stays, so a position is never divided by an
    // empty range.
    EXPECT_EQ(slider.maxValue(), 100.0f);
    slider.setValue(50);
    // The track is 376 - 24 = 352 long, so half of the range puts the knob at 24 + 176 = 200.
    EXPECT_FLOAT_EQ(float(slider.knobFrame().center().x()), 200.0f);
    EXPECT_FLOAT_EQ(float(slider.knobFrame().center().y()), 15.0f);
    // A smaller maximum clamps the value and moves the knob with it.
    slider.setMaxValue(20);
    EXPECT_EQ(slider.value(), 20.0f);
    EXPECT_FLOAT_EQ(float(slider.knobFrame().center().x()), 376.0f);
    // Setting values in code tells nobody.
    EXPECT_TRUE(recorder.log.isEmpty());
}

TEST_F(SliderFixture, TrackClicksJumpAndClicksBesideDoNot)
{
    // Starts at the far end so that the jump to 0 is a real change.
    slider.setValue(100);
    press(24);
    release(24);
    EXPECT_EQ(slider.value(), 0.0f);
    press(200);
    release(200);
    EXPECT_EQ(slider.value(), 50.0f);
    EXPECT_EQ(recorder.log, (QStringList{QStringLiteral("down"), QStringLiteral("start"), QStringLiteral("value 0"),
                                         QStringLiteral("stop"), QStringLiteral("down"), QStringLiteral("start"),
                                         QStringLiteral("value 50"), QStringLiteral("stop")}));
    recorder.log.clear();
    // Beside the track, in the margin: only the press is told.
    press(10);
    move(100);
    release(100);
    // The press at 10 began no drag, so the move and the release that follow are ignored even
    // though they lie over the track.
    EXPECT_EQ(recorder.log, QStringList{QStringLiteral("down")});
    EXPECT_EQ(slider.value(), 50.0f);
}

TEST_F(SliderFixture, DraggingPastTheEndSetsTheMaximumOncePerExcursion)
{
    press(200);
    recorder.log.clear();
    move(390);
    move(395);
    move(300);
    move(399);
    release(399);
    // 390 lies past the end at 376 and gives 100, and 395 adds nothing. Coming back to 300 gives
    // 276 / 352, about 78.4, which ends the excursion, so 399 reports 100 once more.
    EXPECT_EQ(recorder.log, (QStringList{QStringLiteral("value 100"),
                                         QStringLiteral("value %1").arg(double(100.0f * (300 - 24) / 352)),
                                         QStringLiteral("value 100"), QStringLiteral("stop")}));
    EXPECT_EQ(slider.value(), 100.0f);
}

TEST_F(SliderFixture, ADisabledSliderSendsNothing)
{
    slider.setEnabled(false);
    press(200);
    move(300);
    release(300);
    EXPECT_TRUE(recorder.log.isEmpty());
    EXPECT_EQ(slider.value(), 0.0f);
}

TEST_F(SliderFixture, TrimModeHidesThePlayedPart)
{
    QImage played(40, 10, QImage::Format_ARGB32);
    played.fill(Qt::red);
    slider.setPlayedSectionImage(played);
    slider.setValue(50);
    auto redAt = [&](int x) {
        // A fresh transparent image for each call, so no colour from an earlier painting can be
        // read by mistake.
        QImage shot(slider.size(), QImage::Format_ARGB32);
        shot.fill(Qt::transparent);
        slider.render(&shot);
        return shot.pixelColor(x, 15) == QColor(Qt::red);
    };
    // The knob is at 200, so x 40 lies in the played part and x 300 beyond it.
    EXPECT_TRUE(redAt(40));
    EXPECT_FALSE(redAt(300));
    slider.setTrimMode(true);
    // The value is still 50; only the mode has changed what is painted.
    EXPECT_FALSE(redAt(40));
}
