#include "Foundation/CocoaControl/ToolBar/QVToolBar.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBarDelegate.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Delegate : QVToolBarDelegate {
    bool answer = true;
    QStringList asked;
    bool toolBarShouldSelectItem(QVToolBar*, QVToolBarItem* item) override
    {
        asked.append(item->itemIdentifier());
        return answer;
    }
};

// A horizontal bar of label-only tabs 120 × 48 with no space between them, as the edit window has.
struct TabBar {
    QVToolBar bar;
    Delegate delegate;
    QStringList actions;

    explicit TabBar(int count = 3)
    {
        bar.resize(480, 48);
        bar.setDirectionMode(ToolBarDirectionHorizontal);
        bar.setItemSize(QSizeF(120, 48));
        bar.setItemSpace(0);
        bar.setDelegate(&delegate);
        for (int i = 0; i < count; ++i) {
            add(i);
        }
    }
    std::shared_ptr<QVToolBarItem> add(int tag)
    {
        auto item = std::make_shared<QVToolBarItem>(QStringLiteral("tab%1").arg(tag));
        item->setLabel(QStringLiteral("Tab %1").arg(tag));
        item->setTag(tag);
        item->setImagePosition(0);
        item->setAction([this](QVToolBarItem* clicked) { actions.append(clicked->itemIdentifier()); });
        bar.addItem(item);
        return item;
    }
    QVToolBarItem* at(int i) const { return bar.allBarItem().at(i).get(); }
    void draw() { (void)bar.grab(); }
    void click(int x) { QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(x, 24)); }
};

} // namespace

TEST(QVToolBar, ClickSelectsAsksAndSendsOnce)
{
    TabBar tabs;
    // Never drawn yet: the frames come from the present size, so the click is not lost.
    EXPECT_EQ(tabs.bar.getItemFrame(tabs.at(1)), QRectF(120, 0, 120, 48));
    tabs.click(180);
    EXPECT_EQ(tabs.bar.selectedItem(), tabs.at(1));
    EXPECT_EQ(tabs.actions, QStringList{QStringLiteral("tab1")});
    // A click on the selected item asks nothing and sends nothing.
    tabs.draw();
    tabs.click(200);
    EXPECT_EQ(tabs.delegate.asked, QStringList{QStringLiteral("tab1")});
    EXPECT_EQ(tabs.actions.size(), 1);

    // Press on one item, release on another: nothing.
    QTest::mousePress(&tabs.bar, Qt::LeftButton, {}, QPoint(20, 24));
    EXPECT_TRUE(tabs.at(0)->isMouseDown());
    QTest::mouseRelease(&tabs.bar, Qt::LeftButton, {}, QPoint(300, 24));
    EXPECT_EQ(tabs.bar.selectedItem(), tabs.at(1));
    EXPECT_EQ(tabs.actions.size(), 1);

    // A disabled item is pressed without the pressed look and answers nothing.
    tabs.at(2)->setEnabled(false);
    tabs.click(300);
    EXPECT_EQ(tabs.actions.size(), 1);
    EXPECT_FALSE(tabs.at(2)->isMouseDown());
}

TEST(QVToolBar, VetoKeepsSelectionAndBadge)
{
    TabBar tabs;
    tabs.bar.selectItemWithTag(0);
    tabs.at(2)->setNewOrHot(true);
    tabs.draw();
    tabs.delegate.answer = false;
    tabs.click(300);
    EXPECT_EQ(tabs.delegate.asked, QStringList{QStringLiteral("tab2")});
    EXPECT_EQ(tabs.bar.selectedItem(), tabs.at(0));
    EXPECT_TRUE(tabs.at(2)->isNewOrHot());
    EXPECT_TRUE(tabs.actions.isEmpty());

    tabs.delegate.answer = true;
    tabs.click(300);
    EXPECT_FALSE(tabs.at(2)->isNewOrHot());
    EXPECT_EQ(tabs.bar.selectedItem(), tabs.at(2));
    EXPECT_FALSE(tabs.at(0)->isSelected());
}

TEST(QVToolBar, BarTypeOneSendsWithoutSelecting)
{
    TabBar tabs;
    tabs.bar.setBarType(ToolBarTypeNoSelection);
    tabs.at(1)->setNewOrHot(true);
    tabs.bar.selectItemWithTag(0);
    tabs.bar.selectItemWithItemIdentifier(QStringLiteral("tab0"));
    EXPECT_EQ(tabs.bar.selectedItem(), nullptr);
    tabs.draw();
    tabs.click(180);
    EXPECT_EQ(tabs.delegate.asked, QStringList{QStringLiteral("tab1")});
    EXPECT_FALSE(tabs.at(1)->isNewOrHot());
    EXPECT_EQ(tabs.actions, QStringList{QStringLiteral("tab1")});
    EXPECT_EQ(tabs.bar.selectedItem(), nullptr);
}

TEST(QVToolBar, SelectionByTagAndIdentifier)
{
    TabBar tabs;
    auto twin = tabs.add(1); // a second item with tag 1
    tabs.at(1)->setEnabled(false);
    tabs.bar.selectItemWithTag(0);
    tabs.bar.selectItemWithTag(1); // the first match is disabled: nothing, though a later one is enabled
    EXPECT_EQ(tabs.bar.selectedItem(), tabs.at(0));
    EXPECT_FALSE(twin->isSelected());
    tabs.bar.selectItemWithTag(7);
    EXPECT_EQ(tabs.bar.selectedItem(), tabs.at(0));

    tabs.bar.selectItemWithItemIdentifier(QStringLiteral("tab2"));
    EXPECT_EQ(tabs.bar.selectedItem(), tabs.at(2));
    EXPECT_EQ(tabs.bar.maxWitdh(), 480); // laid out: four fixed-size items, no space
    tabs.bar.resetUnselect();
    EXPECT_EQ(tabs.bar.selectedItem(), nullptr);
    EXPECT_FALSE(tabs.at(2)->isSelected());
    EXPECT_EQ(tabs.bar.toolBarItemWithTag(1), tabs.at(1));
    EXPECT_EQ(tabs.bar.toolBarItemWithIdentifier(QStringLiteral("none")), nullptr);
}

// The show count is never lowered for good: an item added after a draw is shown and can be hit.
TEST(QVToolBar, ItemAddedAfterADrawShowsAndIsHit)
{
    TabBar tabs(2);
    tabs.draw();
    EXPECT_EQ(tabs.bar.shownCount(), 2);
    tabs.add(2);
    EXPECT_EQ(tabs.bar.shownCount(), 3);
    tabs.draw();
    EXPECT_EQ(tabs.bar.getItemFrame(tabs.at(2)), QRectF(240, 0, 120, 48));
    tabs.click(300);
    EXPECT_EQ(tabs.actions, QStringList{QStringLiteral("tab2")});

    // A count set by the caller still limits; removeAllBarItem gives 100 back.
    tabs.bar.setShowCount(1);
    tabs.draw();
    tabs.click(180);
    EXPECT_EQ(tabs.actions.size(), 1);
    EXPECT_EQ(tabs.bar.getItemFrame(tabs.at(1)), QRectF());
    tabs.bar.removeAllBarItem();
    EXPECT_EQ(tabs.bar.showCount(), 100);
    EXPECT_TRUE(tabs.bar.allBarItem().isEmpty());
}

TEST(QVToolBar, HoverFollowsThePointerAndSkipsDisabledItems)
{
    TabBar tabs;
    tabs.at(1)->setEnabled(false);
    tabs.bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs.bar));
    tabs.draw();
    QTest::mouseMove(&tabs.bar, QPoint(60, 24));
    EXPECT_TRUE(tabs.at(0)->isMouseOver());
    EXPECT_EQ(tabs.bar.hoverIndex(), 0);
    QTest::mouseMove(&tabs.bar, QPoint(180, 24)); // onto the disabled one
    EXPECT_FALSE(tabs.at(0)->isMouseOver());
    EXPECT_EQ(tabs.bar.hoverIndex(), -1);
    QTest::mouseMove(&tabs.bar, QPoint(300, 24));
    EXPECT_TRUE(tabs.at(2)->isMouseOver());
    tabs.bar.setIsDisableMouseMove(true);
    QTest::mouseMove(&tabs.bar, QPoint(60, 24));
    EXPECT_TRUE(tabs.at(2)->isMouseOver());
}

TEST(QVToolBar, DrawsTheSelectedRowAndTheBadge)
{
    TabBar tabs;
    tabs.bar.setBackgroundColor(ThemeColor::plainColor(QColor(10, 10, 10)));
    tabs.bar.setSelectedColor(ThemeColor::plainColor(QColor(0, 0, 200)));
    tabs.bar.selectItemWithTag(1);
    tabs.at(2)->setNewOrHot(true);
    const QImage image = tabs.bar.grab().toImage();
    // The selected row is filled from its x to the bar's right edge.
    EXPECT_EQ(image.pixelColor(125, 2), QColor(0, 0, 200));
    EXPECT_EQ(image.pixelColor(470, 2), QColor(0, 0, 200));
    EXPECT_EQ(image.pixelColor(60, 2), QColor(10, 10, 10));
    // The badge (radius 5) of the last item: x 347..357, 10 to 20 points below the top.
    EXPECT_EQ(image.pixelColor(352, 15), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(352, 5), QColor(255, 0, 0));
}

TEST(QVToolBarItem, StateResolution)
{
    QVToolBarItem item(QStringLiteral("a"));
    EXPECT_TRUE(item.isVisabled() && item.isEnabled() && item.isClickHideNewOrHot());
    EXPECT_FALSE(item.isNewOrHot() || item.isSelected() || item.isMouseOver());
    EXPECT_EQ(item.labelColor().color(), QColor(189, 188, 189));
    EXPECT_EQ(item.imagePosition(), 2);

    QImage normal(4, 4, QImage::Format_ARGB32), selected(5, 5, QImage::Format_ARGB32),
        over(6, 6, QImage::Format_ARGB32);
    item.setImage(normal);
    item.setSelectedImage(selected);
    item.setAlternateImage(over);
    item.setNormalSliceName(QStringLiteral("n"));
    item.setHoverSliceName(QStringLiteral("h"));
    item.setDownSliceName(QStringLiteral("d"));
    item.setMouseOver(true);
    EXPECT_EQ(item.currentImage().size(), over.size());
    EXPECT_EQ(item.currentSliceName(), QStringLiteral("h"));
    item.setSelected(true);
    EXPECT_EQ(item.currentImage().size(), selected.size());
    EXPECT_EQ(item.currentSliceName(), QStringLiteral("d"));
    // Disabled without its own image or slice: the normal ones, also while selected.
    item.setEnabled(false);
    EXPECT_EQ(item.currentImage().size(), normal.size());
    EXPECT_EQ(item.currentSliceName(), QStringLiteral("n"));
}
