#include "Foundation/ThemeKit/LazyStandardIconStyle.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

// The extension icons are read when first drawn, and draw as the style's own; the other icons
// are the style's own at once.
TEST(LazyStandardIconStyle, TheExtensionIconsDrawAsTheStylesOwn)
{
    LazyStandardIconStyle style;
    for (QStyle::StandardPixmap standard : {QStyle::SP_ToolBarHorizontalExtensionButton,
                                            QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_DialogOkButton}) {
        const QIcon lazy = style.standardIcon(standard);
        const QIcon own = style.baseStyle()->standardIcon(standard);
        EXPECT_FALSE(lazy.isNull()) << standard;
        EXPECT_EQ(lazy.actualSize(QSize(16, 16)), own.actualSize(QSize(16, 16))) << standard;
        const QImage drawn = lazy.pixmap(QSize(16, 16)).toImage();
        ASSERT_FALSE(drawn.isNull()) << standard;
        EXPECT_EQ(drawn, own.pixmap(QSize(16, 16)).toImage()) << standard;
        const QIcon copy = lazy; // a copy draws the same
        EXPECT_EQ(copy.pixmap(QSize(16, 16)).toImage(), drawn) << standard;
    }
}
