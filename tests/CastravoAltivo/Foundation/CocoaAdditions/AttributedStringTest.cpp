/*
 * Checks how AttributedString measures, draws and merges formatted text. Sizes are mostly compared
 * with one another, so the tests need no fixed pixel heights for the font. Drawing is judged by
 * scanning an image for the rows that hold ink, and links are read back both as the attributes at
 * an index and as whole runs.
 */
#include "Foundation/CocoaAdditions/AttributedString.h"

#include <QFontMetricsF>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QTextCharFormat fontFormat(int pixelSize)
{
    QFont font(QStringLiteral("Noto Sans"));
    // A size in pixels keeps the measurements independent of the screen's resolution, which a size
    // in points would not.
    font.setPixelSize(pixelSize);
    QTextCharFormat format;
    format.setFont(font);
    return format;
}

// The first and last rows holding a pixel unlike the background.
std::pair<int, int> inkRows(const QImage& image, QRgb background)
{
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background) {
                // The first row is kept once found, while the last moves down with each inked row;
                // one pixel settles a row.
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    // Both stay -1 when the image holds nothing but background, which the caller has to rule out
    // before using them.
    return {first, last};
}

} // namespace

TEST(AttributedString, SizesIgnoreTheLineAfterAFinalLineEnd)
{
    EXPECT_EQ(AttributedString().sizeForWidth(100, 100), QSizeF(0, 0));
    const AttributedString one(QStringLiteral("Holiday"), fontFormat(20));
    const AttributedString trailing(QStringLiteral("Holiday\n"), fontFormat(20));
    const AttributedString two(QStringLiteral("Holiday\nclip"), fontFormat(20));
    EXPECT_GT(one.heightForWidth(500), 0);
    EXPECT_EQ(trailing.heightForWidth(500), one.heightForWidth(500));
    // The factor 1.5 demands a real second line without assuming that two lines are exactly twice
    // as high as one.
    EXPECT_GT(two.heightForWidth(500), 1.5 * one.heightForWidth(500));
    // The height of 10 is less than a 20-pixel line needs, yet the width must still be that of the
    // whole unwrapped line.
    EXPECT_NEAR(one.widthForHeight(10), QFontMetricsF(fontFormat(20).font()).horizontalAdvance("Holiday"), 1.5);

    // Wrapping follows the box's width.
    const AttributedString words(QStringLiteral("one two three four five six"), fontFormat(20));
    EXPECT_GT(words.heightForWidth(60), 3 * one.heightForWidth(500));
}

TEST(AttributedString, DrawsItsBlockCentredVertically)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QTextCharFormat black = fontFormat(20);
    black.setForeground(Qt::black);
    const AttributedString text(QStringLiteral("Hg"), black);
    {
        // The painter has to be finished before inkRows reads the image.
        QPainter painter(&image);
        text.drawCenteredVerticallyInRect(painter, QRectF(0, 0, 200, 100));
    }
    const auto [top, bottom] = inkRows(image, qRgb(255, 255, 255));
    ASSERT_GE(top, 0);
    // The line box is centred; its ink sits within it, about the middle.
    const qreal lineHeight = text.heightForWidth(200);
    EXPECT_GE(top, int(50 - lineHeight / 2) - 1);
    EXPECT_LE(bottom, int(50 + lineHeight / 2) + 1);
    EXPECT_NEAR((top + bottom) / 2.0, 50, 4);
}

TEST(AttributedString, HyperlinkAndLinkRuns)
{
    const AttributedString link = AttributedString::hyperlinkFromString(
        QStringLiteral("home page"), QUrl(QStringLiteral("https://example.com/a b")));
    // Index 4 is the space between the words, so the link has to cover the whole string; the space
    // in the address comes back as %20.
    const QTextCharFormat format = link.attributesAtIndex(4);
    EXPECT_TRUE(format.isAnchor());
    EXPECT_EQ(format.anchorHref(), QStringLiteral("https://example.com/a%20b"));
    EXPECT_TRUE(format.fontUnderline());
    EXPECT_EQ(format.foreground().color(), kSystemBlueColor);

    AttributedString text(QStringLiteral("read the guide or the faq"));
    QTextCharFormat guide;
    guide.setAnchor(true);
    guide.setAnchorHref(QStringLiteral("https://example.com/guide"));
    // The copy keeps the anchor flag, so only the address needs replacing.
    QTextCharFormat faq = guide;
    faq.setAnchorHref(QStringLiteral("https://example.com/faq"));
    // Positions count from 0: "guide" fills 9 to 13 and "faq" 22 to 24.
    text.addAttributes(guide, 9, 5);
    text.addAttributes(faq, 22, 3);
    // Later attributes merge over earlier ones without splitting the run.
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    text.addAttributes(bold, 10, 2);
    const QList<AttributedString::LinkRun> runs = text.linkRuns();
    // Bold covers only 10 and 11. Were runs cut at each change of format, "guide" would fall into
    // pieces at 9, 10 and 12, giving four runs.
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].start, 9);
    EXPECT_EQ(runs[0].length, 5);
    EXPECT_EQ(runs[1].url, QStringLiteral("https://example.com/faq"));
    EXPECT_EQ(text.attributesAtIndex(10).fontWeight(), QFont::Bold);
    EXPECT_TRUE(text.attributesAtIndex(10).isAnchor());
}
