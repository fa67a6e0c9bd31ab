/*
 * Checks the window, view, font, menu and group-box helpers on real Qt widgets, so a running
 * QApplication is needed. Each test builds its own widgets, calls a helper and reads back
 * geometry, visibility, text or enabled state. Expected positions are worked out from the sizes
 * set just before. Tests that depend on visibility or layout show the window first, and those that
 * depend on time or pending events let the event loop run before they measure.
 */
#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/CocoaAdditions/MenuAddItem.h"
#include "Foundation/CocoaAdditions/MenuLocalized.h"
#include "Foundation/CocoaAdditions/NSBox+GroupControls.h"
#include "Foundation/CocoaAdditions/ViewFrame.h"
#include "Foundation/CocoaAdditions/WindowAccessoryView.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Window/CustomTitleBar.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Without a frame, the frame geometry equals the geometry set here, so the expected numbers do not
// depend on the window manager's borders. The caller owns the returned widget.
QWidget* makeTopLevel(const QRect& frame)
{
    auto* window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window->setGeometry(frame);
    return window;
}

} // namespace

TEST(WindowCommon, CentringHalvesTheSizeDifferenceByIntegerDivision)
{
    std::unique_ptr<QWidget> other(makeTopLevel(QRect(100, 50, 600, 400)));
    std::unique_ptr<QWidget> window(makeTopLevel(QRect(0, 0, 301, 101)));
    WindowCommon::moveToWindowCenter(window.get(), other.get());
    // (600 - 301) / 2 and (400 - 101) / 2 are both 149.5, cut to 149.
    EXPECT_EQ(window->frameGeometry().x(), 100 + 149);
    EXPECT_EQ(window->frameGeometry().y(), 50 + 149);
    EXPECT_EQ(window->frameGeometry().size(), QSize(301, 101));

    // A window larger than the rectangle overhangs it evenly (the difference is negative).
    WindowCommon::moveWindowToCenter(window.get(), QRect(10, 10, 100, 100));
    // (100 - 301) / 2 is -100.5, which integer division cuts towards zero to -100. Vertically (100
    // - 101) / 2 becomes 0, so y stays 10.
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(10 - 100, 10));

    // The zero rectangle centres on the screen.
    WindowCommon::moveWindowToCenter(window.get(), QRect());
    // The available geometry leaves out space reserved by the desktop, such as a task bar, so the
    // expected origin need not be (0, 0).
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_EQ(window->frameGeometry().x(), screen.x() + (screen.width() - 301) / 2);
    EXPECT_EQ(window->frameGeometry().y(), screen.y() + (screen.height() - 101) / 2);
}

TEST(WindowCommon, ShakeSwingsTenTimesAndEndsWhereItStarted)
{
    std::unique_ptr<QWidget> window(makeTopLevel(QRect(200, 100, 500, 300)));
    window->show();
    QPropertyAnimation* shake = WindowCommon::shakeWindow(window.get());
    ASSERT_NE(shake, nullptr);
    EXPECT_EQ(shake->duration(), 500);
    const auto values = shake->keyValues();
    // Ten swings give 20 positions, 10 pixels to the left or right of x = 200. The other two key
    // values make 22 and match neither side.
    ASSERT_EQ(values.size(), 22);
    int left = 0;
    int right = 0;
    for (const auto& [step, value] : values) {
        const int x = value.toPoint().x();
        left += x == 200 - 10 ? 1 : 0;
        right += x == 200 + 10 ? 1 : 0;
    }
    EXPECT_EQ(left, 10);
    EXPECT_EQ(right, 10);
    QSignalSpy finished(shake, &QAbstractAnimation::finished);
    // The wait allows four times the 500 ms duration, so a slow machine does not fail the test.
    // The position is read only after the end, because before that it is still moving.
    ASSERT_TRUE(finished.wait(2000));
    EXPECT_EQ(window->pos(), QPoint(200, 100));
}

TEST(WindowCommon, StandardButtonsOfOurTitleBarHide)
{
    CustomTitleBarWindow window;
    // The window must be shown first: isVisible() is false for a child of a hidden window,
    // whatever the child's own setting.
    window.show();
    WindowCommon::miniButtonHidden(&window, true);
    WindowCommon::zoomButtonHidden(&window, true);
    EXPECT_TRUE(window.titleBar()->standardWindowButton(WindowCloseButton)->isVisible());
    EXPECT_FALSE(window.titleBar()->standardWindowButton(WindowMiniaturizeButton)->isVisible());
    EXPECT_FALSE(window.titleBar()->standardWindowButton(WindowZoomButton)->isVisible());
    WindowCommon::zoomButtonHidden(&window, false);
    EXPECT_TRUE(window.titleBar()->standardWindowButton(WindowZoomButton)->isVisible());

    // Another window keeps its frame and loses the window manager's button hint.
    QWidget plain;
    plain.show();
    WindowCommon::closeButtonHidden(&plain, true);
    EXPECT_FALSE(plain.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // Changing the flags of a shown widget hides it in Qt, so the helper has to show the window
    // again. This line catches a helper that forgets to.
    EXPECT_TRUE(plain.isVisible());
}

TEST(WindowAccessoryView, HeaderViewFillsTheBarAndTheContentKeepsItsHeight)
{
    const int d = WindowAccessoryView::defaultTitleBarHeight();
    // The rows lie below, at and above the default height d. A lower view does not shrink the bar,
    // and one 30 higher makes the bar, and with it the window, grow by 30.
    const struct {
        int height;
        int grows;
    } rows[] = {{d - 6, 0}, {d, 0}, {d + 30, 30}};
    for (const auto& row : rows) {
        CustomTitleBarWindow window;
        window.setWindowTitle(QStringLiteral("Title"));
        window.resize(400, 300);
        window.show();
        // Pending layout events must run before the content height is read, or the comparison
        // after the call would start from a stale value.
        QApplication::processEvents();
        const int contentBefore = window.contentView()->height();
        auto* header = new QWidget;
        header->resize(400, row.height);
        ASSERT_TRUE(WindowAccessoryView::addViewToTitleBarEX(&window, header, 50, row.height));
        QApplication::processEvents();
        EXPECT_EQ(window.height(), 300 + row.grows) << row.height;
        EXPECT_EQ(window.contentView()->height(), contentBefore) << row.height;
        EXPECT_EQ(WindowAccessoryView::heightOfTitleBar(&window), std::max(d, row.height));
        // The x position has no effect: the view spans the bar from its left edge.
        EXPECT_EQ(header->geometry(), QRect(0, 0, window.titleBar()->width(), row.height));
        EXPECT_TRUE(window.titleBar()->isTitleHidden());
        // The standard buttons lie above the header view and stay clickable.
        MGHoverButton* close = window.titleBar()->standardWindowButton(WindowCloseButton);
        // childAt returns the topmost child at a point, which is the widget a real click would
        // reach. If the header view covered the button, it would be returned instead.
        QWidget* hit = window.titleBar()->childAt(close->geometry().center());
        ASSERT_EQ(hit, close);
        QSignalSpy closed(close, &QAbstractButton::clicked);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->rect().center());
        EXPECT_EQ(closed.count(), 1);
    }
}

TEST(WindowAccessoryView, WindowsWithoutOurTitleBarRefuse)
{
    QWidget plain;
    plain.resize(200, 100);
    auto* view = new QWidget(&plain);
    EXPECT_FALSE(WindowAccessoryView::addViewToTitleBarEX(&plain, view, 0, 40));
    EXPECT_FALSE(WindowAccessoryView::addViewToTitleBar(&plain, view, 0));
    // A refusal leaves everything as it was: the view keeps its parent and the window keeps its
    // size.
    EXPECT_EQ(view->parentWidget(), &plain);
    EXPECT_EQ(plain.size(), QSize(200, 100));
}

TEST(ViewFrame, CentringAndFitting)
{
    QWidget parent;
    parent.resize(300, 200);
    auto* child = new QWidget(&parent);
    child->setGeometry(10, 20, 100, 50);
    auto* other = new QWidget(&parent);
    other->setGeometry(40, 60, 131, 81);

    // The centring functions return fractions and do not truncate: (100 - 61) / 2 is 19.5, added
    // to the child's x of 10. In the next line (81 - 50) / 2 is 15.5, added to the other view's y
    // of 60.
    EXPECT_FLOAT_EQ(ViewFrame::frameCenterX(child, QRectF(0, 0, 61, 10)), 10 + 19.5f);
    EXPECT_FLOAT_EQ(ViewFrame::viewCenterY(child, other), 60 + 15.5f);
    // With no other view, the result is the child's own centre: 10 + 50 and 20 + 25.
    EXPECT_EQ(ViewFrame::viewCenterPoint(child, nullptr), QPointF(60, 45));
    // This is x plus width, one more than QRect::right(), which would give 109.
    EXPECT_EQ(ViewFrame::maxX(child), 110);

    ViewFrame::moveToViewCenter(child, &parent);
    // (300 - 100) / 2 is 100 and (200 - 50) / 2 is 75.
    EXPECT_EQ(child->pos(), QPoint(100, 75));
    child->resize(400, 250); // larger than the other view: origin (0, 0)
    ViewFrame::moveToViewCenter(child, &parent);
    EXPECT_EQ(child->pos(), QPoint(0, 0));

    // A button without text has nothing to measure, so its frame must stay as it is.
    auto* untitled = new QPushButton(&parent);
    untitled->setGeometry(10, 10, 80, 20);
    ViewFrame::frameToFit(untitled);
    EXPECT_EQ(untitled->geometry(), QRect(10, 10, 80, 20));
    ViewFrame::frameToFit(other); // no title at all
    EXPECT_EQ(other->geometry(), QRect(40, 60, 131, 81));
    auto* titled = new QPushButton(QStringLiteral("Convert all"), &parent);
    titled->setGeometry(100, 10, 200, 20);
    ViewFrame::frameToFit(titled);
    // The fitted width is the text's advance, rounded up, plus 10. The right edge stays put and
    // the left one moves: 100 + 200 - 1 is 299 before and after.
    const int expected = qCeil(QFontMetricsF(titled->font()).horizontalAdvance(titled->text())) + 10;
    EXPECT_EQ(titled->width(), expected);
    EXPECT_EQ(titled->geometry().right(), 299);

    ViewFrame::removeAllSubViews(&parent);
    // findChildren searches all levels by default, so no widget may be left at any depth.
    EXPECT_TRUE(parent.findChildren<QWidget*>().isEmpty());
}

TEST(FontExtension, ShippedFacesLoadAndMissingOnesAnswerNone)
{
    const std::optional<QFont> regular = FontExtension::customFontOfSize(14);
    const std::optional<QFont> bold = FontExtension::customBoldFontOfSize(14);
    // Both must hold a value before they are dereferenced below, hence ASSERT.
    ASSERT_TRUE(regular && bold);
    // QFontInfo describes the face Qt really matched, not the one asked for, so a silent fallback
    // to another family would show here.
    EXPECT_EQ(QFontInfo(*regular).family(), QStringLiteral("Noto Sans"));
    EXPECT_EQ(regular->pixelSize(), 14);
    EXPECT_TRUE(QFontInfo(*bold).bold());
    EXPECT_FALSE(FontExtension::customTTFFontWithName(QStringLiteral("NoSuchFont"), 12));
    // The name must be a bare file name: one with a path in it yields no font.
    EXPECT_FALSE(FontExtension::customFontWithName(QStringLiteral("../NotoSans-Regular"), QStringLiteral("ttf"), 12));
}

namespace {

// Translates by appending " (fr)" to every key of the default table.
class SuffixTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (QLatin1String(context) != QLatin1String(MenuLocalized::kDefaultStringsTable)) {
            // A null string tells Qt that this translator has no entry, so texts of other contexts
            // keep their normal lookup.
            return {};
        }
        return QString::fromUtf8(sourceText) + QStringLiteral(" (fr)");
    }
    // With no translation file loaded, the base class would report itself empty, and
    // installTranslator would then return false and send no language change event.
    bool isEmpty() const override { return false; }
};

} // namespace

TEST(MenuHelpers, TaggedItemsAndRecursiveLocalisation)
{
    QMenu menu(QStringLiteral("File"));
    QAction* plain = MenuAddItem::addItemWithTitle(&menu, QStringLiteral("Open"), 7);
    EXPECT_EQ(plain->data().toInt(), 7);
    EXPECT_TRUE(plain->shortcut().isEmpty());

    QObject* sender = nullptr;
    int calls = 0;
    // The target is held by pointer so that the test can destroy it while the action lives on.
    auto target = std::make_unique<QObject>();
    QAction* acting = MenuAddItem::addItemWithTitle(
        &menu, QStringLiteral("Save"), 8,
        [&](QObject* from) {
            sender = from;
            ++calls;
        },
        target.get());
    acting->trigger();
    EXPECT_EQ(calls, 1);
    // The handler receives the action that was triggered, not the target.
    EXPECT_EQ(sender, acting);
    target.reset(); // a gone target is not called
    acting->trigger();
    EXPECT_EQ(calls, 1);

    QMenu* recent = menu.addMenu(QStringLiteral("Recent"));
    recent->addAction(QStringLiteral("Clear"));
    menu.addSeparator();
    SuffixTranslator translator;
    // The translator is installed only around the call, so later tests see untranslated text. The
    // translated titles are stored in the menu and remain after its removal. The separator checks
    // that an entry without a title does no harm.
    QCoreApplication::installTranslator(&translator);
    MenuLocalized::localized(&menu);
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(menu.title(), QStringLiteral("File (fr)"));
    EXPECT_EQ(plain->text(), QStringLiteral("Open (fr)"));
    EXPECT_EQ(recent->title(), QStringLiteral("Recent (fr)"));
    EXPECT_EQ(recent->actions().first()->text(), QStringLiteral("Clear (fr)"));
}

TEST(GroupControls, OnlyTheBoxsDirectControlsChange)
{
    QWidget box;
    auto* button = new QPushButton(&box);
    auto* field = new QLineEdit(&box);
    auto* label = new QLabel(&box);
    auto* nested = new QWidget(&box);
    auto* inner = new QPushButton(nested);
    GroupControls::setGroupControlsEabled(&box, false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(label->isEnabled());
    // The plain container is skipped on purpose: disabling it would make Qt disable the button
    // inside as well.
    EXPECT_TRUE(nested->isEnabled());
    EXPECT_TRUE(inner->isEnabled());
    GroupControls::setGroupControlsEabled(&box, true);
    EXPECT_TRUE(button->isEnabled());
    // A null box must be accepted, and the test passes if the call simply returns.
    GroupControls::setGroupControlsEabled(nullptr, true);
}
