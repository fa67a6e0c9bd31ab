/*
 * Checks the player's views by their geometry and events, mostly through static functions that
 * take plain numbers and need no shown widget. The list and the slider are also shown and sent
 * mouse events, and what they report to their delegates is recorded in order. The background view
 * changes its look some time after a call, so its test waits for each state before reading
 * positions, and it compares widget pointers to prove that layers are reused.
 */
#include "MainModule/MediaPlayer/View/ChrysanthemumLayer.h"
#include "MainModule/MediaPlayer/View/MediaPlayerBackgroundView.h"
#include "MainModule/MediaPlayer/View/MediaPlayerListView.h"
#include "MainModule/MediaPlayer/View/MediaPlayerListViewDataSource.h"
#include "MainModule/MediaPlayer/View/MediaPlayerProgressIndicator.h"
#include "MainModule/MediaPlayer/View/MediaPlayerProgressIndicatorCell.h"
#include "MainModule/MediaPlayer/View/MediaPlayerVolumeSliderCell.h"

#include "support/TestWait.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Serves as data source and delegate at once, so one object supplies the titles and records the
// clicks on them.
class Rows : public MediaPlayerListViewDataSource, public MediaPlayerListViewDelegate {
public:
    explicit Rows(QStringList titles) : titles(std::move(titles)) {}
    int numberOfRowsInListView(MediaPlayerListView*) override { return int(titles.size()); }
    // An index outside the list gives an empty string instead of an assertion.
    QString listViewObjectValueForRow(MediaPlayerListView*, int row) override { return titles.value(row); }
    void listViewItemDidClicked(MediaPlayerListView*, int row) override { clicks << row; }
    QStringList titles;
    QList<int> clicks;
};

} // namespace

TEST(MediaPlayerListView, SizesItselfToItsRowsAndReportsOnlyClicksOnRows)
{
    Rows none({});
    MediaPlayerListView empty;
    empty.setDataSource(&none);
    // With no rows only the margins remain, 40 across and 20 down.
    EXPECT_EQ(empty.frameSize(), QSizeF(40, 20));

    Rows rows({QStringLiteral("Snapshot"), QStringLiteral("-"), QStringLiteral("Set Snapshot Folder")});
    MediaPlayerListView list;
    list.setDataSource(&rows);
    list.setDelegate(&rows);
    ASSERT_EQ(list.listItems().size(), 3);
    // Rows are 33 high and the "-" separator half that: 10 + 33 = 43, 43 + 16.5 = 59.5, and 59.5 +
    // 33 plus the lower margin of 10 gives 102.5.
    EXPECT_EQ(list.listItems().at(0).frame.y(), 10.0);
    EXPECT_EQ(list.listItems().at(1).frame.y(), 43.0);
    EXPECT_EQ(list.listItems().at(2).frame.y(), 59.5);
    EXPECT_EQ(list.frameSize().height(), 102.5);
    // The widest text row sets the width; the separator has no say in it.
    EXPECT_EQ(list.frameSize().width(),
              std::max(list.listItems().at(0).frame.width(), list.listItems().at(2).frame.width()) + 40.0);

    list.show();
    // The separator, the left and the right margins stay silent; rows report, the selected one too.
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(40, 50));
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(10, 25));
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(list.width() - 10, 25));
    // The list itself does not filter out a selected row. Ignoring a click on the highlighted one
    // is left to the player window.
    list.setSelectedItemIndex(0);
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(40, 25));
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(40, 75));
    EXPECT_EQ(rows.clicks, (QList<int>{0, 2}));
}

TEST(MediaPlayerSliders, KnobsSitAtTheEndsAndAFlatRangeKeepsTheKnobAtTheStart)
{
    const QRectF track(0, 0, 212, 15);
    // The knob is 12 wide, so it travels 212 - 12 = 200 and its left edge reaches 200 at the
    // maximum.
    EXPECT_EQ(MediaPlayerProgressIndicatorCell::knobRect(track, 0, 0, 100), QRectF(0, 0, 12, 15));
    EXPECT_EQ(MediaPlayerProgressIndicatorCell::knobRect(track, 100, 0, 100), QRectF(200, 0, 12, 15));
    // Minimum and maximum are equal here, so the position cannot be found by dividing by the
    // range.
    EXPECT_EQ(MediaPlayerProgressIndicatorCell::knobRect(track, 5, 5, 5), QRectF(0, 0, 12, 15));
    // The volume knob hangs over the track by 6 at both ends: it starts at -6, and at the maximum
    // 94 + 15 = 109 lies 6 beyond the width of 103.
    EXPECT_EQ(MediaPlayerVolumeSliderCell::knobRect(QRectF(0, 0, 103, 10), 0, 0, 100), QRectF(-6, 0, 15, 10));
    EXPECT_EQ(MediaPlayerVolumeSliderCell::knobRect(QRectF(0, 0, 103, 10), 100, 0, 100), QRectF(94, 0, 15, 10));
    // A bar 15 high draws its line as if it were 21 high.
    EXPECT_EQ(MediaPlayerProgressIndicatorCell::trackLine(QRectF(0, 3, 200, 15)), QRectF(0, 9, 200, 3));
    // A wide knob picture is squeezed into the knob's box from its left edge.
    EXPECT_EQ(MediaPlayerProgressIndicatorCell::sliceRectCenteredIn(QSizeF(20, 12), QRectF(30, 0, 12, 16)),
              QRectF(30, 2, 12, 12));
}

TEST(MediaPlayerSliders, APressAndAReleaseReportTheDragAroundTheActions)
{
    struct Recorder : MediaPlayerProgressIndicatorDelegate {
        void progressIndicatorWillStartToDrag() override { events << QStringLiteral("start"); }
        void progressIndicatorDidEndToDrag() override { events << QStringLiteral("end"); }
        QStringList events;
    } recorder;
    MediaPlayerProgressIndicator slider;
    slider.resize(212, 15);
    slider.setMaxValue(10.0);
    slider.setDelegate(&recorder);
    // Actions go into the same list as the delegate calls, which makes their relative order
    // visible.
    QObject::connect(&slider, &MediaPlayerProgressIndicator::progressAction, [&](int type) {
        recorder.events << QStringLiteral("action%1@%2").arg(type).arg(slider.doubleValue());
    });
    slider.show();
    // The knob is centred under the pointer: (106 - 6) / 200 of 10 is 5, and x 206 gives 10.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(106, 7));
    QTest::mouseMove(&slider, QPoint(206, 7));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(206, 7));
    // The start must come before the first action and the end after the last, since the player
    // window settles its pending seek when the drag ends.
    EXPECT_EQ(recorder.events, (QStringList{"start", "action1@5", "action6@10", "end"}));
}

TEST(ChrysanthemumLayer, SpokesFollowTheSide)
{
    // The proportions depend on the size: at 125 the radii are 0.23 and 0.38 of the side, at 24
    // they are 0.27 and 0.48.
    const auto big = ChrysanthemumLayer::spokesForSide(125);
    EXPECT_DOUBLE_EQ(big.innerRadius, 28.75);
    EXPECT_DOUBLE_EQ(big.outerRadius, 47.5);
    EXPECT_DOUBLE_EQ(big.lineWidth, 10.0);
    const auto small = ChrysanthemumLayer::spokesForSide(24);
    EXPECT_NEAR(small.innerRadius, 6.48, 1e-9);
    EXPECT_NEAR(small.outerRadius, 11.52, 1e-9);
    EXPECT_EQ(ChrysanthemumLayer::stepForCycle(0.0), 0);
    // A cycle has twelve steps, so 1/24 is half a step and already counts as 1. A full cycle gives
    // 12 and does not fall back to 0.
    EXPECT_EQ(ChrysanthemumLayer::stepForCycle(1.0 / 24.0), 1);
    EXPECT_EQ(ChrysanthemumLayer::stepForCycle(1.0), 12);
}

TEST(MediaPlayerBackgroundView, ConnectingMakesItsLayersOnceAndPlayingKeepsTheScreenWhereItWas)
{
    MediaPlayerBackgroundView view;
    view.resize(960, 600);
    view.showConnectAnimation(QStringLiteral("Den"));
    ASSERT_TRUE(TestWait::until([&] { return view.look() == MediaPlayerBackgroundView::Look::Connecting; }));
    QWidget* source = view.castSource();
    QWidget* lights = view.connectLights();
    EXPECT_EQ(view.caption(), QStringLiteral("Connecting to Den"));
    // QRect::right() is one less than x plus width, so the 1 restores the true edge and 18 is the
    // gap.
    EXPECT_EQ(lights->geometry().x(), source->geometry().right() + 1 + 18);
    view.showConnectAnimation(QStringLiteral("Attic"));
    // Waits on the caption because the look is already Connecting and would end the wait before
    // the second call took effect.
    ASSERT_TRUE(TestWait::until([&] { return view.caption() == QStringLiteral("Connecting to Attic"); }));
    EXPECT_EQ(view.castSource(), source);
    EXPECT_EQ(view.connectLights(), lights);
    // Taken while connecting, so that the switch to playing can be shown not to move the screen.
    const QRect screen = view.moniter()->geometry();
    view.showPlayingAnimation(QString());
    ASSERT_TRUE(TestWait::until([&] { return view.look() == MediaPlayerBackgroundView::Look::PlayingOnDevice; }));
    EXPECT_EQ(view.moniter()->geometry(), screen);
    EXPECT_TRUE(source->isHidden());
    EXPECT_FALSE(view.isCaptionShown());
    view.showLoadingAnimation();
    ASSERT_TRUE(TestWait::until([&] { return view.look() == MediaPlayerBackgroundView::Look::Loading; }));
    EXPECT_TRUE(view.chrysanthemum()->isSpinning());
    EXPECT_EQ(view.chrysanthemum()->size(), QSize(125, 125));
}
