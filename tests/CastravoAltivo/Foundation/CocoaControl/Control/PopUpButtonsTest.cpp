/*
 * Checks several pop-up buttons and cells that split a click between a main area and an arrow, or
 * that compose their bezel from images. Click positions are tested first as plain geometry where
 * the class allows it, then through mouse events with counters or a log as the receiver. Images
 * are compared by cache key, which copies of one QImage share, so a match means the same image and
 * not merely equal pixels. ImagePopupButton and ImagePopUpButton are separate classes whose names
 * differ in the case of one letter.
 */
#include "Foundation/CocoaControl/Control/CustomPopUpButtonCell.h"
#include "Foundation/CocoaControl/Control/ImagePopUpButton.h"
#include "Foundation/CocoaControl/Control/ImagePopupButton.h"
#include "Foundation/CocoaControl/Control/MGPopupButton.h"
#include "Foundation/CocoaControl/View/MTPopUpButtonCell.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/ImageDrawingHelpers.h"
#include "Foundation/UIManager/UIManager.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records in order which of a button's two actions were sent. wire() sets the pop-up target but
// not the button's own target, which the split test adds later as a separate step. The lambdas
// hold this, so the log must stay alive and in place as long as the button can send.
struct SplitLog {
    QStringList sent;
    QObject target;
    void wire(MGPopupButton& button)
    {
        button.setAction([this](MGPopupButton*) { sent.append(QStringLiteral("main")); });
        button.setPopTarget(&target);
        button.setPopupAction([this](MGPopupButton*) { sent.append(QStringLiteral("popup")); });
    }
};

// The built dark theme's sheets (CASTRAVO_RESOURCES is the build's resources).
void useDarkTheme()
{
    // The theme is set before the reload, which then brings in its sheets. Nothing here sets the
    // old theme back, so later tests in the same process may still see the dark one.
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    UIManager::reloadConfigs();
}

struct ClickDelegate : ImagePopupButtonDelegate {
    int clicks = 0;
    void clickPopupButton(ImagePopupButton*) override { ++clicks; }
};

} // namespace

TEST(MGPopupButton, SplitDecisionOnRelease)
{
    // On a button 120 wide the arrow strip is the last 30 points: 89 is still the main part, and
    // 90 already belongs to the arrow.
    EXPECT_EQ(MGPopupButton::clickPartAt(QSizeF(120, 32), QPointF(89, 5)), MGPopupButton::ClickPart::Main);
    EXPECT_EQ(MGPopupButton::clickPartAt(QSizeF(120, 32), QPointF(90, 5)), MGPopupButton::ClickPart::Arrow);
    EXPECT_EQ(MGPopupButton::clickPartAt(QSizeF(120, 32), QPointF(121, 5)), MGPopupButton::ClickPart::Outside);

    MGPopupButton button;
    button.resize(120, 32);
    SplitLog log;
    log.wire(button);
    // The arrow strip without a target of the button's own sends the main action.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(110, 16));
    EXPECT_EQ(log.sent, QStringList{QStringLiteral("main")});
    // The target is the only thing changed, so the same click on the arrow strip now sends the
    // pop-up action in place of the main one.
    button.setTarget(&log.target);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(110, 16));
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(40, 16));
    EXPECT_EQ(log.sent, (QStringList{QStringLiteral("main"), QStringLiteral("popup"), QStringLiteral("main")}));

    // Pressed look while down; a release outside sends nothing.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(40, 16));
    EXPECT_TRUE(button.isPressed());
    // x 200 lies beyond the 120 wide button. The release decides, so the press on the main part
    // alone sends nothing, and the pressed look ends as well.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 16));
    EXPECT_EQ(log.sent.size(), 3);
    EXPECT_FALSE(button.isPressed());

    button.setEnabled(false);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(40, 16));
    EXPECT_FALSE(button.isPressed());
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(40, 16));
    EXPECT_EQ(log.sent.size(), 3);
}

TEST(MGPopupButton, BackgroundPartsFollowTheArrowSwitch)
{
    useDarkTheme();
    MGPopupButton button;
    const QImage face = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-296_"));
    // The widths below are worked out from this slice, so the test stops here if the sheet was not
    // loaded.
    ASSERT_FALSE(face.isNull());
    ASSERT_EQ(button.bgImages().size(), 9);
    const QList<QImage> parts = button.currentBgImage();
    EXPECT_EQ(imagePointSize(parts.at(0)).width(), 2);
    EXPECT_EQ(imagePointSize(parts.at(1)).width(), 1);
    // The three parts together cover the whole slice: for a slice 40 wide, 2 + 1 + 37. With the
    // arrow off the last part is 4 wide instead.
    EXPECT_EQ(imagePointSize(parts.at(2)).width(), imagePointSize(face).width() - 3);
    button.changeShowArrow(false);
    EXPECT_EQ(imagePointSize(button.currentBgImage().at(2)).width(), 4);
    button.setLookState(true, false);
    // The nine images lie in groups of three, and index 3 starts the second group. Disabling the
    // button goes back to the first group although the look state was not reset.
    EXPECT_EQ(button.currentBgImage().at(0).cacheKey(), button.bgImages().at(3).cacheKey());
    button.setEnabled(false);
    EXPECT_EQ(button.currentBgImage().at(0).cacheKey(), button.bgImages().at(0).cacheKey());
    button.changeShowArrow(true, false);
    EXPECT_TRUE(button.currentIconImage().isNull());
}

TEST(ImagePopupButton, ArrowStripOpensTheMenuElsewhereTellsTheDelegate)
{
    QWidget window;
    ImagePopupButton button(&window);
    button.setGeometry(0, 0, 150, 40);
    ClickDelegate delegate;
    button.setDelegate(&delegate);
    button.addItemWithTitle(QStringLiteral("Camcorder"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(60, 20));
    EXPECT_EQ(delegate.clicks, 1);
    EXPECT_FALSE(button.menu()->isOpen());
    // The strip opens the menu without blocking: the click returns while the menu is still open,
    // and the delegate's count stays the same.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(130, 20));
    EXPECT_EQ(delegate.clicks, 1);
    EXPECT_TRUE(button.menu()->isOpen());
    button.menu()->cancelTracking();

    const QFont font;
    const QString fifteen = QStringLiteral("ABCDEFGHIJKLMNO");
    // The dots are added after the title and replace none of these letters: all fifteen stay at a
    // width of 40, and all nine of "Camcorder" at 31.
    EXPECT_EQ(ImagePopupButton::shownTitle(fifteen, font, 40), fifteen + QStringLiteral("..."));
    EXPECT_EQ(ImagePopupButton::shownTitle(QStringLiteral("Cam"), font, 150), QStringLiteral("Cam"));
    EXPECT_EQ(ImagePopupButton::shownTitle(QStringLiteral("Camcorder"), font, 31), QStringLiteral("Camcorder..."));
}

TEST(ImagePopUpButtonCell, ArrowAreaAndTracking)
{
    ImagePopUpButtonCell cell;
    const QRectF frame(0, 0, 90, 30);
    EXPECT_EQ(cell.arrowArea(frame), QRectF(60, 0, 30, 30)); // zero arrow size: the right third
    // The point is inside the arrow area, but the arrow switch is still off, so the event is left
    // to the platform. After the switch is set, the same press opens the menu.
    EXPECT_EQ(cell.trackEvent(QEvent::MouseButtonPress, QPointF(70, 10), frame),
              ImagePopUpButtonCell::Tracking::Platform);
    EXPECT_EQ(cell.menuShowLocation(), QPointF(0, 35)); // fixed at the first tracked event
    cell.setShowsMenuWhenArrowClicked(true);
    EXPECT_EQ(cell.trackEvent(QEvent::MouseButtonPress, QPointF(70, 10), frame),
              ImagePopUpButtonCell::Tracking::OpenMenu);
    EXPECT_EQ(cell.trackEvent(QEvent::MouseButtonRelease, QPointF(70, 10), frame),
              ImagePopUpButtonCell::Tracking::Handled);
    EXPECT_EQ(cell.trackEvent(QEvent::KeyPress, QPointF(), frame), ImagePopUpButtonCell::Tracking::Handled);
    EXPECT_EQ(cell.trackEvent(QEvent::MouseButtonPress, QPointF(20, 10), frame),
              ImagePopUpButtonCell::Tracking::MainClick);
    // A size that is set replaces the one-third rule: 90 - 20 = 70.
    cell.setArrowSize(QSizeF(20, 30));
    EXPECT_EQ(cell.arrowArea(frame), QRectF(70, 0, 20, 30));

    // A completed click on the main area sends item 0's action; the menu stays shut.
    ImagePopUpButton button;
    button.resize(90, 30);
    button.setShowsMenuWhenArrowClicked(true);
    int sent = 0;
    // The counter sits on the first item's action, since that is the item a main click stands for.
    button.addItemWithTitle(QStringLiteral("first"))->setAction([&sent](CMMenuItem*) { ++sent; });
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_EQ(sent, 1);
    EXPECT_FALSE(button.menu()->isOpen());
}

TEST(CustomPopUpButtonCell, IncompleteOwnImagesUseTheDefaults)
{
    // Null images all have cache key 0, so without this check the comparisons below could pass
    // with no images loaded.
    ASSERT_FALSE(CustomPopUpButtonCell::defaultImages().left.isNull());
    CustomPopUpButtonCell cell;
    QImage own(6, 20, QImage::Format_ARGB32);
    cell.setLeftImage(own);
    cell.setMiddleImage(own);
    // Two of the three images are not enough, and the cell uses the default set. The third one
    // makes the set complete, and the cell's own left image is then used.
    EXPECT_EQ(cell.bezelLeftImage().cacheKey(), CustomPopUpButtonCell::defaultImages().left.cacheKey());
    cell.setRightImage(own);
    EXPECT_EQ(cell.bezelLeftImage().cacheKey(), own.cacheKey());
    // The y follows (height - 20) / 2, so 26 gives 3 and 24 gives 2, while x stays at 10.
    EXPECT_EQ(cell.itemImageOrigin(QRectF(0, 0, 100, 26)), QPointF(10, 3));
    EXPECT_EQ(cell.itemImageOrigin(QRectF(0, 0, 100, 24)), QPointF(10, 2));
    cell.setTitleImage(QImage(16, 16, QImage::Format_ARGB32));
    const QRectF plain = CustomPopUpButtonCell().titleRectForBounds(QRectF(0, 0, 100, 26));
    const QRectF withImage = cell.titleRectForBounds(QRectF(0, 0, 100, 26));
    EXPECT_EQ(withImage.x(), 23);
    // The width is compared with that of a cell without a title image, which leaves the base width
    // itself free to change.
    EXPECT_EQ(withImage.width(), plain.width() - 10);
    EXPECT_EQ(plain.y(), 1);
}

TEST(MTPopUpButtonCell, SelectImagesAndMenuTitleColours)
{
    MTPopUpButtonCell cell;
    ASSERT_FALSE(MTPopUpButtonCell::defaultImages().left.isNull());
    EXPECT_EQ(cell.bezelLeftImage().cacheKey(), MTPopUpButtonCell::defaultImages().left.cacheKey());
    EXPECT_EQ(cell.interiorFrame(QRectF(0, 0, 120, 40)).height(), 24);
    // Attaching and dismissing are called directly, with no menu shown. The title colour follows
    // that state: black while attached, white once dismissed.
    cell.attachPopUp();
    EXPECT_EQ(cell.menuTitleColor(), QColor(Qt::black));
    EXPECT_EQ(cell.menuTitleFont().pixelSize(), 12);
    cell.dismissPopUp();
    EXPECT_EQ(cell.menuTitleColor(), QColor(Qt::white));
}
