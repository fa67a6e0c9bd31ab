/*
 * Checks how panel views fill, outline and round their area, and how they treat the mouse.
 * Painting tests render a view over a transparent picture and sample pixels at the edges where one
 * layer gives way to another. Mask and band rules are also tested through static functions that
 * need no widget. Mouse tests use a real window and count what reaches the parent, the delegate or
 * a URL recorder. Mask rectangles count y from the bottom, while sampled pixels count it from the
 * top.
 */
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/CocoaControl/View/ClickImageView.h"
#include "Foundation/CocoaControl/View/CustomBox.h"
#include "Foundation/CocoaControl/View/EditBackgroundView.h"
#include "Foundation/CocoaControl/View/EditBackgroundViewDelegate.h"
#include "Foundation/CocoaControl/View/GradientBackgroundView.h"
#include "Foundation/CocoaControl/View/ImageBackgroundView.h"

#include <QDesktopServices>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// What the view paints itself, over a clear picture.
QImage render(QWidget& view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Leaving out DrawWindowBackground keeps Qt from filling the picture first, so alpha 0 means
    // the view painted nothing there.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

} // namespace

TEST(Panels, MaskRectangleForBothClasses)
{
    // R = (0, 0, 100, 40), radius 4, unflipped coordinates.
    const QRectF r(0, 0, 100, 40);
    struct Case {
        uint64_t mask;
        std::optional<QRectF> background;
        std::optional<QRectF> box;
    };
    // Bits 1, 2, 4 and 8 stand for the bottom, top, right and left strip, each as thick as the
    // radius. Two adjacent sides give their shared corner: 1 | 8 is the 4 × 4 square at the
    // origin. With the opposite sides of mask 3 the classes differ: BackgroundView returns
    // nothing, CustomBox the top strip. Masks 0 and 15 need no rectangle.
    const Case cases[] = {
        {0, std::nullopt, std::nullopt},
        {1, QRectF(0, 0, 100, 4), QRectF(0, 0, 100, 4)},
        {2, QRectF(0, 36, 100, 4), QRectF(0, 36, 100, 4)},
        {4, QRectF(96, 0, 4, 40), QRectF(96, 0, 4, 40)},
        {8, QRectF(0, 0, 4, 40), QRectF(0, 0, 4, 40)},
        {1 | 8, QRectF(0, 0, 4, 4), QRectF(0, 0, 4, 4)},
        {3, std::nullopt, QRectF(0, 36, 100, 4)},
        {15, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BackgroundView::squareOffRect(r, 4, c.mask), c.background) << c.mask;
        EXPECT_EQ(CustomBox::squareOffRect(r, 4, c.mask), c.box) << c.mask;
    }
}

TEST(Panels, MaskOneRoundsTheTopAndStoresTheRadius)
{
    BackgroundView view;
    view.resize(60, 30);
    view.setBackgroundColor(ThemeColor::plainColor(Qt::red), false);
    view.setBottomLineColor(ThemeColor::plainColor(Qt::blue), false);
    view.setBoundsToMask(1);
    const QImage picture = render(view);
    EXPECT_EQ(view.cornerRadius(), 4);
    // Top corners rounded (unpainted), bottom corners square, the line on the bottom edge.
    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(picture.pixelColor(59, 0).alpha(), 0);
    // The view is 30 high, so row 28 is the last one of background and row 29 holds the bottom
    // line.
    EXPECT_EQ(picture.pixelColor(0, 28), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(0, 29), QColor(Qt::blue));

    // Mask 15 with an outline: no bottom line.
    view.setBoundsToMask(15);
    view.setBoundsLineColor(ThemeColor::plainColor(Qt::green), false);
    const QImage framed = render(view);
    EXPECT_EQ(framed.pixelColor(30, 15), QColor(Qt::red));
    EXPECT_NE(framed.pixelColor(30, 29), QColor(Qt::blue));
}

TEST(Panels, MarginHeightLeavesTheFarEdgeUnpainted)
{
    BackgroundView view;
    view.resize(40, 30);
    view.setBackgroundColor(ThemeColor::plainColor(Qt::red), false);
    view.setBottomLineColor(ThemeColor::plainColor(Qt::blue), false);
    // The margin is cut off at the top: rows 0 to 5 stay clear, row 6 is the first painted one,
    // and the bottom line keeps its place.
    view.setMarginHeight(6);
    const QImage picture = render(view);
    EXPECT_EQ(picture.pixelColor(20, 5).alpha(), 0);
    EXPECT_EQ(picture.pixelColor(20, 6), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(20, 29), QColor(Qt::blue));
}

TEST(Panels, GradientBandsAlongTheOriginEdge)
{
    GradientBackgroundView view;
    view.resize(40, 30);
    view.setBackgroundColor(ThemeColor::plainColor(Qt::white), false);
    const QImage picture = render(view);
    // The bands derive from the theme's background colour, not from the white set on this view.
    const QColor base = ThemeColor::backgroundColor().color();
    for (int band = 0; band < 5; ++band) {
        // Band k covers the 2 points that lie 2k above the bottom edge.
        EXPECT_EQ(picture.pixelColor(20, 29 - 2 * band), GradientBackgroundView::bandColor(base, band)) << band;
    }
    // Five bands of 2 points fill rows 20 to 29, so row 15 shows the plain background.
    EXPECT_EQ(picture.pixelColor(20, 15), QColor(Qt::white));
    // Band 4 is darker by 8 in each channel: 10, 20, 30 becomes 2, 12, 22.
    EXPECT_EQ(GradientBackgroundView::bandColor(QColor(10, 20, 30), 4), QColor(2, 12, 22));
}

TEST(Panels, ThreePartModeNeedsAllThreePieces)
{
    ImageBackgroundView view;
    view.resize(60, 20);
    view.setBackgroundColor(Qt::black);
    view.setBackgroundImage(solid({60, 20}, Qt::white));
    view.setIsThreePartMode(true);
    view.setLeftPartImg(solid({5, 20}, Qt::red));
    view.setRightPartImg(solid({5, 20}, Qt::blue));
    // With the middle piece absent, neither the two side pieces nor the white background image is
    // drawn; the background colour shows instead.
    EXPECT_EQ(render(view).pixelColor(2, 10), QColor(Qt::black));
    view.setMiddlePartImg(solid({1, 20}, Qt::green));
    const QImage picture = render(view);
    // The side pieces keep their width of 5, so x = 2 and x = 57 fall on them, and the 1-wide
    // middle piece covers the space between.
    EXPECT_EQ(picture.pixelColor(2, 10), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(30, 10), QColor(Qt::green));
    EXPECT_EQ(picture.pixelColor(57, 10), QColor(Qt::blue));
}

namespace {

class HoverCounter : public EditBackgroundViewDelegate {
public:
    void viewMouseEntered(EditBackgroundView*, QEvent*) override { ++entered; }
    int entered = 0;
};

// Records the presses that reach it from its children.
class PressCatcher : public QWidget {
public:
    int presses = 0;

protected:
    // Qt passes a mouse press to the parent when the child ignores it, so a count here means the
    // child let the press through.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

TEST(Panels, EditBackgroundPassesOrSwallowsTheMouse)
{
    PressCatcher parent;
    parent.resize(100, 100);
    auto* view = new EditBackgroundView(&parent);
    view->setGeometry(10, 10, 50, 50);
    HoverCounter counter;
    view->setDelegate(&counter);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(20, 20));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(view, &enter);
    // While the view responds to the mouse, the press still travels on to the parent and the enter
    // reaches the delegate.
    EXPECT_EQ(parent.presses, 1);
    EXPECT_EQ(counter.entered, 1);

    // Off does not mean transparent: the press is now swallowed, so the parent's count stays at 1,
    // and the delegate hears nothing of the enter.
    view->setIsRespondMouseEvent(false);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(20, 20));
    QApplication::sendEvent(view, &enter);
    EXPECT_EQ(parent.presses, 1);
    EXPECT_EQ(counter.entered, 1);
}

namespace {

// QDesktopServices invokes the slot by name, which needs Q_OBJECT and the moc file included at the
// end.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

TEST(Panels, ClickImageOpensOnlyAWebAddress)
{
    OpenedUrls urls;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &urls, "open");
    ClickImageView view;
    view.resize(40, 40);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // No URL is set yet, so this click must open nothing.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(urls.opened.isEmpty());
    view.setUrl(QStringLiteral("https://www.example.com/product/"));
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(urls.opened, (QList<QUrl>{QUrl(QStringLiteral("https://www.example.com/product/"))}));
    // The handler is process-wide and refers to a local object, so it has to be removed before
    // `urls` goes out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

#include "PanelsTest.moc"
