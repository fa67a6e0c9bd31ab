/*
 * Sends a shown button enter, leave and click events and checks which of its images is in use. The
 * order matters, because a click ends the hover image until the pointer leaves and enters again.
 */
#include "Foundation/CocoaControl/Control/QVHoverButton.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

QImage solid(Qt::GlobalColor colour)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

TEST(QVHoverButton, HoverImageUntilPressedAndBackAfterReentry)
{
    QWidget window;
    // The window owns the button as its parent and deletes it.
    auto* button = new QVHoverButton(&window);
    button->setGeometry(0, 0, 20, 20);
    button->setImage(solid(Qt::blue));
    button->setHoverImage(solid(Qt::red));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_DOUBLE_EQ(button->alphaValue(), 0.8);

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(button, &enter);
    EXPECT_TRUE(button->isShowingHoverImage());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(button->isShowingHoverImage());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    QApplication::sendEvent(button, &enter);
    EXPECT_TRUE(button->isShowingHoverImage());

    // Disabled with a disabled image: that image, and no hover.
    button->setDisabledImage(solid(Qt::green));
    button->setEnabled(false);
    EXPECT_FALSE(button->isShowingHoverImage());
    const QColor shown = button->grab().toImage().pixelColor(10, 10);
    // Compares channels instead of the exact green, so the check does not depend on how the image
    // is blended.
    EXPECT_GT(shown.green(), shown.red());
}

} // namespace
