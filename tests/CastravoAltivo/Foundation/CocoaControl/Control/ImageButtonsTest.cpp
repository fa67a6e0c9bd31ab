/*
 * Presses image buttons with simulated mouse events and checks when they send their click, which
 * image they show at that moment and where things are drawn. Flat colours stand for the different
 * images, so one grabbed pixel tells which image is on top. The interactive cases share a fixture
 * with an exposed window that owns the buttons, while the pure layout case needs no window.
 */
#include "Foundation/CocoaControl/Control/BackgroundButton.h"
#include "Foundation/CocoaControl/Control/CropImageButton.h"
#include "Foundation/CocoaControl/Control/MGHandCurButton.h"
#include "Foundation/CocoaControl/Control/QVToolButton.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QImage solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

class ImageButtonWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
};

TEST_F(ImageButtonWindow, HandButtonTakesPressesOnlyInItsContentStrip)
{
    auto* button = new MGHandCurButton(&window);
    button->setText(QStringLiteral("Learn more"));
    button->setGeometry(0, 0, 200, 24);
    button->show();
    // The strip is the text width plus 8 and sits at the right end. A text 70 wide would give a
    // strip of 78 starting at x = 122.
    const int strip = QFontMetrics(button->font()).horizontalAdvance(button->text()) + 8;
    EXPECT_EQ(button->contentStrip(), QRect(200 - strip, 0, strip, 24));
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);

    QSignalSpy clicked(button, &QAbstractButton::clicked);
    // This click lands 2 points left of the strip, the next one 2 points inside it, so the pair
    // pins down the strip's left edge.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(200 - strip - 2, 12));
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(200 - strip + 2, 12));
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ImageButtonWindow, BackgroundButtonSendsOnPressAndDimsWhenDisabled)
{
    // Black behind the button makes half opacity readable: 255 at one half over black gives about
    // 128 in the checks below.
    window.setStyleSheet(QStringLiteral("background: black"));
    auto* button = new BackgroundButton(&window);
    button->setGeometry(0, 0, 40, 40);
    button->setImage(solid({4, 4}, Qt::blue));
    button->setAlternateImage(solid({4, 4}, Qt::green));
    button->setBackgroundImg(solid({10, 10}, Qt::red));
    button->show();
    QImage shown;
    QSignalSpy pressed(button, &QAbstractButton::clicked);
    // The image is sampled inside the click handler because the alternate image shows only while
    // the action runs. By the time mousePress() returns, the normal one is back.
    QObject::connect(button, &QAbstractButton::clicked, [&] { shown = button->drawnImage(); });
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(pressed.count(), 1); // on the press
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(button->drawnImage().pixelColor(0, 0), QColor(Qt::blue));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(pressed.count(), 1);

    const QImage enabled = button->grab().toImage();
    EXPECT_EQ(enabled.pixelColor(2, 2), QColor(Qt::blue));
    // The background of 10 is centred in 40 and covers 15 to 24 on both axes, so (20, 20) lies on
    // it and (2, 2) does not.
    EXPECT_EQ(enabled.pixelColor(20, 20), QColor(Qt::red)); // the centred image

    button->setEnabled(false);
    const QImage disabled = button->grab().toImage();
    EXPECT_NEAR(disabled.pixelColor(2, 2).blue(), 128, 2);
    EXPECT_NEAR(disabled.pixelColor(20, 20).red(), 128, 2);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(pressed.count(), 1);
}

TEST_F(ImageButtonWindow, DisabledCropButtonShowsItsPressedIconButSendsNothing)
{
    auto* button = new CropImageButton(&window);
    button->setGeometry(0, 0, 60, 60);
    button->setImage(solid({20, 20}, Qt::blue));
    button->setAlternateImage(solid({20, 20}, Qt::green));
    button->show();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);
    // The alternate image stays until the release, even though the click has already been sent on
    // the press.
    EXPECT_EQ(button->grab().toImage().pixelColor(5, 5), QColor(Qt::green));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button->grab().toImage().pixelColor(5, 5), QColor(Qt::blue));

    button->setEnabled(false);
    // A disabled button still swaps its image on press and release, but the click count has to
    // stay at 1.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button->grab().toImage().pixelColor(5, 5), QColor(Qt::green));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);
}

TEST(CropImageButton, LayoutAndThreePartBackground)
{
    // Right alignment centres icon and caption as a group; centred (or any other) alignment puts
    // the icon at the origin with the caption in the icon's lower part.
    const auto group = CropImageButton::layout(Qt::AlignRight, {100, 40}, {20, 20}, {30, 14}, 5);
    // Icon, gap and caption take 20 + 10 + 30 = 60 points, the gap being twice the 5 passed in.
    // The group therefore starts at (100 - 60) / 2 = 20 and the caption at 20 + 20 + 10 = 50.
    EXPECT_EQ(group.icon, QRectF(20, 10, 20, 20));
    EXPECT_EQ(group.caption, QRectF(50, 13, 30, 14));
    const auto origin = CropImageButton::layout(Qt::AlignHCenter, {100, 40}, {40, 30}, {30, 14}, 4);
    EXPECT_EQ(origin.icon, QRectF(0, 0, 41, 30));
    EXPECT_EQ(origin.caption, QRectF(9.5, 5, 40, 9));

    CropImageButton button;
    button.resize(100, 20);
    // The source has 8 red columns on the left, 8 green ones on the right and 14 grey ones between
    // them. The parts are cut so that the caps keep their width and the middle fills the rest.
    QImage background = solid({30, 10}, Qt::gray);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 8; ++x) {
            background.setPixelColor(x, y, Qt::red);
            background.setPixelColor(29 - x, y, Qt::green);
        }
    }
    button.setBackgroundImg(background);
    button.setIsThreePartMode(true);
    const QImage drawn = button.grab().toImage();
    EXPECT_EQ(button.leftPartImg().size(), QSize(8, 10));
    EXPECT_EQ(button.middlePartImg().size(), QSize(10, 10));
    EXPECT_EQ(drawn.pixelColor(3, 10), QColor(Qt::red));
    EXPECT_EQ(drawn.pixelColor(50, 10), QColor(Qt::gray));
    // 96 lies within the last 8 columns of the 100-wide button, where the right cap belongs.
    EXPECT_EQ(drawn.pixelColor(96, 10), QColor(Qt::green));
}

TEST_F(ImageButtonWindow, ToolButtonDrawsTheIconOfItsStatus)
{
    auto* button = new QVToolButton(&window);
    button->setGeometry(0, 0, 60, 30);
    button->setUpIcon(solid({8, 8}, Qt::blue));
    button->setDownIcon(solid({8, 8}, Qt::red));
    button->setIconPoint(QPointF(4, 4));
    button->show();
    // The icon of 8 placed at (4, 4) covers 4 to 11, so (6, 6) is inside it.
    EXPECT_EQ(button->grab().toImage().pixelColor(6, 6), QColor(Qt::blue));
    button->setButtonStatus(true);
    EXPECT_EQ(button->grab().toImage().pixelColor(6, 6), QColor(Qt::red));
}

} // namespace
