/*
 * Paints a ZRKBox into a transparent image and reads single pixels to learn what it draws, in
 * which order and in which theme colours. The theme manager is shared by the whole process, so
 * both tests set the dark theme first, and the one that switches to light sets dark again at its
 * end.
 */
#include "Foundation/CocoaControl/View/ZRKBox.h"
#include "Foundation/ThemeKit/ThemeManager.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// DrawChildren alone leaves out the window background, so whatever the box does not paint keeps
// alpha 0 and can be told from painted pixels.
QImage render(ZRKBox& box)
{
    QImage image(box.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    box.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(ZRKBoxTest, GradientFirstThenTitleThenBaseLine)
{
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    ZRKBox box;
    box.resize(200, 40);
    box.setDrawOption(ZRKBox::BaseLine | ZRKBox::VerticalGradient);
    box.setGradient({{0.0, ThemeColor::plainColor(Qt::red)}, {1.0, ThemeColor::plainColor(Qt::red)}});
    box.setBaselineColor(ThemeColor::plainColor(Qt::blue));
    box.setTitle(QStringLiteral("WWWW"));
    QPalette palette = box.palette();
    palette.setColor(QPalette::WindowText, Qt::green);
    box.setPalette(palette);
    const QImage image = render(box);
    EXPECT_EQ(image.pixelColor(100, 39), QColor(Qt::blue)); // the line over the gradient
    EXPECT_EQ(image.pixelColor(100, 20), QColor(Qt::red));
    bool titleOverGradient = false;
    // Glyph shapes vary with the font, so the title is searched for a strongly green pixel instead
    // of reading a fixed one. The red gradient has no green of its own.
    for (int x = 0; x < 60 && !titleOverGradient; ++x) {
        for (int y = 0; y < int(box.titleRect().height()); ++y) {
            titleOverGradient = titleOverGradient || image.pixelColor(x, y).green() > 200;
        }
    }
    EXPECT_TRUE(titleOverGradient);
}

TEST(ZRKBoxTest, UnderlineGapAndThemeFollowingBaseLine)
{
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    ZRKBox box;
    box.resize(100, 60);
    box.setDrawOption(ZRKBox::BaseLine | ZRKBox::TitleUnderLine);
    // Taken from the title's own rectangle, so the row follows the height of the font in use.
    const int lineY = int(box.titleRect().bottom()) + 7;
    box.setTitleUnderLineGap(10);
    QImage image = render(box);
    EXPECT_EQ(image.pixelColor(50, lineY), QColor(45, 43, 45));
    EXPECT_EQ(image.pixelColor(5, lineY).alpha(), 0);
    box.setTitleUnderLineGap(50); // half the width: no underline
    image = render(box);
    EXPECT_EQ(image.pixelColor(50, lineY).alpha(), 0);

    const QColor dark = ThemeColor::splitterLineColor().color();
    EXPECT_EQ(image.pixelColor(50, 59).rgb(), dark.rgb());
    ThemeManager::share().setTheme(ThemeManager::lightTheme());
    const QColor light = ThemeColor::splitterLineColor().color();
    // If both themes had the same line colour, the next check would pass even with a box stuck on
    // the dark one.
    ASSERT_NE(light.rgb(), dark.rgb());
    // No setter was called on the box since the last render: it has to pick up the new theme by
    // itself.
    EXPECT_EQ(render(box).pixelColor(50, 59).rgb(), light.rgb());
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
}
