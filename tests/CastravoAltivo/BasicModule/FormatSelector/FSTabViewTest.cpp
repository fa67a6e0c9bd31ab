/*
 * Checks the tab strip's layout and selection and the indicator that slides beneath it. The strip
 * divides its width equally among the tabs, turns a click into a tab by its area, asks the
 * delegate, and then moves the selection and the indicator. The indicator has its own tests for
 * indexes and rectangles out of the ordinary.
 */
#include "BasicModule/FormatSelector/FSTabView.h"
#include "BasicModule/FormatSelector/FSTabIndicator.h"
#include "BasicModule/FormatSelector/FSTabViewDelegate.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Writes down each callback with the tab's identifier, so one list shows both which calls came and
// in what order. Setting allow to false refuses the selection.
class RecordingTabDelegate : public FSTabViewDelegate {
public:
    bool tabviewShouldSelectItem(FSTabView*, FSTabViewItem* item) override
    {
        calls << QStringLiteral("should %1").arg(item->identifier());
        return allow;
    }
    void tabviewWillSelectItem(FSTabView*, FSTabViewItem* item) override
    {
        calls << QStringLiteral("will %1").arg(item->identifier());
    }
    void tabviewDidSelectItem(FSTabView*, FSTabViewItem* item) override
    {
        calls << QStringLiteral("did %1").arg(item->identifier());
    }
    bool allow = true;
    QStringList calls;
};

} // namespace

TEST(FSTabViewTest, AreasFollowTheWidth)
{
    FSTabView strip;
    strip.resize(300, 30);
    for (int i = 0; i < 3; ++i) {
        // Identifiers run from -1 to 1, deliberately different from the positions 0 to 2, so a
        // mix-up of the two would show.
        strip.addTabViewItem(FSTabViewItem::tabViewItemWithLabel(QStringLiteral("T%1").arg(i), i - 1));
    }
    strip.addTabViewItem(nullptr);
    ASSERT_EQ(strip.itemCount(), 3);
    EXPECT_EQ(strip.items()[1]->tabRect(), QRectF(100, 0, 100, 30));
    strip.show();
    strip.resize(600, 30);
    // The areas are recomputed on resize: 600 over 3 tabs gives 200 each, so the third starts at
    // 400.
    EXPECT_EQ(strip.items()[2]->tabRect(), QRectF(400, 0, 200, 30));
    // In a strip 300 wide, x = 250 falls in the third area, from 200 to 300; x = 350 lies beyond
    // the last one and gives -1.
    EXPECT_EQ(FSTabView::hitTest(FSTabView::tabAreas(3, QSizeF(300, 30)), QPointF(250, 10)), 2);
    EXPECT_EQ(FSTabView::hitTest(FSTabView::tabAreas(3, QSizeF(300, 30)), QPointF(350, 10)), -1);
    EXPECT_TRUE(FSTabView::tabAreas(0, QSizeF(300, 30)).isEmpty());

    // An insert at index 3 of 3 is ignored; appending is left to addTabViewItem.
    strip.insertTabViewItem(FSTabViewItem::tabViewItemWithLabel(QStringLiteral("late"), 9), 3);
    EXPECT_EQ(strip.itemCount(), 3);
    // -1 is an ordinary tag here, not a sign for "none".
    EXPECT_TRUE(strip.selectItemWithTag(-1));
    EXPECT_EQ(strip.selectedItem(), strip.items()[0].get());
    EXPECT_FALSE(strip.selectItemWithTag(42));
}

TEST(FSTabViewTest, ClicksAskTheDelegateAndMoveTheIndicator)
{
    FSTabView strip;
    strip.resize(300, 30);
    for (int i = 0; i < 3; ++i) {
        strip.addTabViewItem(FSTabViewItem::tabViewItemWithLabel(QStringLiteral("T%1").arg(i), i));
    }
    strip.setTabIndicator(new FSTabIndicator(QRect(), 3, 0));
    RecordingTabDelegate delegate;
    strip.setDelegate(&delegate);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    // The empty rectangle passed in is replaced by the strip's layout: full width, 2 high, at the
    // bottom edge (30 - 2 = 28).
    EXPECT_EQ(strip.tabIndicator()->geometry(), QRect(0, 28, 300, 2));

    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_EQ(delegate.calls, QStringList({"should 1", "will 1", "did 1"}));
    // The index changes at once while the view is still sliding, so the geometry is checked only
    // after the animation's time plus a margin.
    EXPECT_EQ(strip.tabIndicator()->optionIndex(), 1u);
    QTest::qWait(FSTabIndicator::kAnimationMs + 100);
    EXPECT_EQ(strip.tabIndicator()->indicatorView()->geometry(), QRect(100, 0, 100, 2));

    delegate.calls.clear();
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(150, 10)); // the selected tab
    delegate.allow = false;
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(250, 10));
    // The click on the selected tab asks nothing, and the refused one stops after the question,
    // with neither "will" nor "did".
    EXPECT_EQ(delegate.calls, QStringList({"should 2"}));
    EXPECT_EQ(strip.selectedItem()->identifier(), 1);
    // The delegate is declared after the strip and so destroyed before it; the strip must not keep
    // the pointer.
    strip.setDelegate(nullptr);
}

TEST(FSTabIndicatorTest, SlotsAreClampedAndNoSlotsShowNothing)
{
    FSTabIndicator three(QRect(0, 0, 300, 2), 3, 0);
    // Index 5 is clamped to the last slot, 2, which begins at 200.
    three.moveToIndex(5, false);
    EXPECT_EQ(three.optionIndex(), 2u);
    EXPECT_EQ(three.indicatorView()->geometry(), QRect(200, 0, 100, 2));
    three.moveToPoint(QRect(), false);
    EXPECT_EQ(three.indicatorView()->geometry(), QRect(200, 0, 100, 2));
    // A default rectangle leaves the view in place, but one with a position and no size still
    // moves its corner.
    three.moveToPoint(QRect(30, 0, 0, 0), false);
    EXPECT_EQ(three.indicatorView()->geometry().topLeft(), QPoint(30, 0));

    FSTabIndicator none(QRect(0, 0, 300, 2), 0, 0);
    none.moveToIndex(1, false);
    // With no slots there is nothing to clamp to: the index is kNotFound and no view exists, so
    // indicatorView() can be null.
    EXPECT_EQ(none.optionIndex(), FSTabIndicator::kNotFound);
    EXPECT_EQ(none.indicatorView(), nullptr);
}
