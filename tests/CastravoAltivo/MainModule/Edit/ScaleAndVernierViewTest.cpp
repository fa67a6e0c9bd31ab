/*
 * Checks how the time ruler turns pixels into milliseconds and back, and what it tells its
 * delegate about clicks, knob drags and zoom drags. The fixture puts the ruler in a scroll area
 * and a recording delegate writes the callbacks down as text, so order and numbers are compared
 * together. Pointer positions are widget pixels, and the ruler's zero lies 6 px in. At the
 * starting zoom of 304, 5000 ms take 390 - 304 = 86 px, or 17.2 px a second, which is the basis of
 * the expected numbers.
 */
#include "MainModule/Edit/Trim/Timeline/View/ScaleAndVernierView.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Edit/Trim/Timeline/View/ScaleAndVernierViewDelegate.h"

#include "support/TestWait.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Turns each notification into one line of text. The two values the ruler asks for, step and
// latest, are plain fields that a test sets beforehand.
class RecordingScaleDelegate : public ScaleAndVernierViewDelegate {
public:
    QStringList calls;
    // The last time the playhead may take, in milliseconds; empty unless a test sets it.
    std::optional<int64_t> latest;
    int step = 0;

    int minOffSetDistOfVernierMoving() override { return step; }
    std::optional<int64_t> maxVernierPosition() override { return latest; }
    void vernierCurrrentTime(int64_t ms, int pixel) override
    {
        calls << QStringLiteral("time %1 %2").arg(ms).arg(pixel);
    }
    void startDragVernier() override { calls << QStringLiteral("startDragVernier"); }
    void onceDragVernierOverCurrentTime(int64_t ms) override { calls << QStringLiteral("dragOver %1").arg(ms); }
    void scaleZoomIsChange(QPointF position, float visible) override
    {
        calls << QStringLiteral("zoom %1 %2").arg(position.x()).arg(visible);
    }
};

// A scale 2000 × 30 in a scroll area 800 wide; the knob slice is 13 × 14, so the margin is 6.
class ScaleAndVernierViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
        area = std::make_unique<QScrollArea>();
        area->setFrameShape(QFrame::NoFrame);
        area->resize(800, 46);
        // The scroll area takes ownership in setWidget(), so the raw pointer is valid as long as
        // area exists and must not be deleted here.
        scale = new ScaleAndVernierView;
        scale->resize(2000, 30);
        area->setWidget(scale);
        scale->setDelegate(&delegate);
        area->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
        // The pixel positions in the tests count on this margin, so another theme slice should
        // fail here and not in the sums.
        ASSERT_EQ(scale->leftOrRightMargin(), 6);
    }

    void drag(QPoint to)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(scale->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(scale, &move);
    }

    // Declared before area, so it outlives the ruler that keeps a pointer to it.
    RecordingScaleDelegate delegate;
    std::unique_ptr<QScrollArea> area;
    ScaleAndVernierView* scale = nullptr;
};

TEST_F(ScaleAndVernierViewTest, KnobPressAndReleaseWithoutMovingKeepTheTime)
{
    scale->setCurrentTime(5000); // 86 px at zoom 304: the knob spans 85.5 to 98.5
    // 86 px plus the margin of 6 is 92, the middle of the knob. A press there starts a drag and
    // must not count as a click on the ruler, which would report a time.
    QTest::mousePress(scale, Qt::LeftButton, {}, QPoint(92, 25));
    QTest::mouseRelease(scale, Qt::LeftButton, {}, QPoint(92, 25));
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("startDragVernier"), QStringLiteral("dragOver 5000")}));
    EXPECT_EQ(scale->vernierTime(), 5000);
    EXPECT_FALSE(scale->isMouseDraggingVernier());
}

TEST_F(ScaleAndVernierViewTest, AKnobDragMovesThePlayheadOnTheStep)
{
    delegate.step = 2;
    QTest::mousePress(scale, Qt::LeftButton, {}, QPoint(6, 25));
    ASSERT_EQ(delegate.calls, QStringList{QStringLiteral("startDragVernier")});
    // 97 less the margin is 91, which the step of 2 lowers to 90; 90 px at 17.2 px a second are
    // 5232.6 ms, reported as 5233.
    drag({97, 25}); // ruler pixel 91, down to 90
    EXPECT_TRUE(scale->isMouseDraggingVernier());
    EXPECT_EQ(delegate.calls.last(), QStringLiteral("time 5233 90"));
    QTest::mouseRelease(scale, Qt::LeftButton, {}, QPoint(97, 25));
    EXPECT_EQ(delegate.calls.last(), QStringLiteral("dragOver 5233"));
}

TEST_F(ScaleAndVernierViewTest, ClicksStayWithinZeroAndTheLastMillisecond)
{
    delegate.latest = 9999;
    // x 3 lies inside the margin, 3 px left of zero, and is raised to time 0.
    QTest::mouseClick(scale, Qt::LeftButton, {}, QPoint(3, 5));
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("time 0 0")});
    // Pixel 694 would be about 40349 ms, so the limit of 9999 applies. The pixel is worked out
    // again from the limited time: 171.98, rounded to 172.
    QTest::mouseClick(scale, Qt::LeftButton, {}, QPoint(700, 5));
    EXPECT_EQ(delegate.calls.last(), QStringLiteral("time 9999 172"));
    EXPECT_EQ(scale->vernierTime(), 9999);
}

TEST_F(ScaleAndVernierViewTest, AZoomDragIsReportedOnceAfterItsLastEvent)
{
    scale->setZoomReportDelayMs(40);
    QTest::mousePress(scale, Qt::LeftButton, {}, QPoint(406, 5)); // ruler pixel 400: 23256 ms at zoom 304
    drag({500, 5});
    drag({600, 5});
    drag({700, 5});
    EXPECT_EQ(scale->mouseMoveType(), ScaleAndVernierView::kZoomDrag);
    EXPECT_TRUE(delegate.calls.isEmpty());
    ASSERT_TRUE(TestWait::until([&] { return !delegate.calls.isEmpty(); }, 3000));
    // Longer than the 40 ms delay, so a second report from one of the earlier moves would have
    // arrived by now.
    QTest::qWait(60);
    EXPECT_EQ(delegate.calls.size(), 1);
    // From the visible left edge (6 px left of 0: -349 ms) to 23256 ms over 694 px: the 5000 ms band.
    EXPECT_NEAR(scale->zoom(), 390 - 694.0 / (23605.0 / 5000), 1e-9);
    QTest::mouseRelease(scale, Qt::LeftButton, {}, QPoint(700, 5));
    EXPECT_EQ(delegate.calls.size(), 1);
}

TEST_F(ScaleAndVernierViewTest, ChangeZoomRefusesWhatIsOutOfRange)
{
    scale->setLimitMaxZoom(500);
    // 781 and 600 lie above the limit of 500 and -1 below zero. They are dropped, not cut to the
    // nearest allowed value, so the zoom stays at 304 and the delegate hears nothing.
    scale->changeZoom(781);
    scale->changeZoom(-1);
    scale->changeZoom(600);
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_DOUBLE_EQ(scale->zoom(), 304);
    scale->setCurrentTime(10000); // 172 px at 304
    scale->changeZoom(150);       // 120 px a second
    EXPECT_DOUBLE_EQ(scale->timeLineRuler().zoom(), 150);
    // The first number is the playhead's new pixel: 10 s at 120 px a second are 1200.
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("zoom 1200 166")});
}

TEST_F(ScaleAndVernierViewTest, TheWheelChangesNothing)
{
    // At 100 the area has room to scroll both ways, so a wheel event passed on to it would show in
    // the value.
    area->horizontalScrollBar()->setValue(100);
    QWheelEvent wheel(QPointF(50, 10), scale->mapToGlobal(QPointF(50, 10)), QPoint(), QPoint(120, 0), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scale, &wheel);
    EXPECT_EQ(area->horizontalScrollBar()->value(), 100);
    EXPECT_DOUBLE_EQ(scale->zoom(), 304);
}

TEST_F(ScaleAndVernierViewTest, DrawingKeepsTheTicksOfTheZoom)
{
    scale->changeZoom(30);
    QImage picture(scale->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    // Draws the left 400 px only, which limits the marks that have to be worked out.
    scale->render(&picture, QPoint(), QRegion(0, 0, 400, 30));
    // 200 ms a mark, 120 px apart, from the one a unit left of the drawing.
    EXPECT_EQ(scale->xCoordinateArr().mid(0, 4), (QList<int64_t>{0, 200, 400, 600}));
    // The major mark of 200 ms on x 126, from y 1 to 6 over the bottom; its first minor mark 24 px on.
    const QColor ink = ThemeColor::commonTextColor().color();
    // 126 is the margin of 6 plus one mark distance of 120. The pairs below test a point on a mark
    // and one just beside or above it, so both the place and the length of the marks are fixed.
    EXPECT_EQ(picture.pixelColor(126, 26), ink);
    EXPECT_NE(picture.pixelColor(130, 26), ink);
    EXPECT_EQ(picture.pixelColor(150, 27), ink);
    EXPECT_NE(picture.pixelColor(150, 24), ink);
}

} // namespace
