/*
 * Checks the one tip bubble that ShowTipMessage::share() hands out: each show call moves it and
 * replaces its content, and the delegate is told when a visible bubble closes, be it by a call, by
 * Escape or by losing activation. The shared object outlives every test, so the fixture registers
 * its recorder before each one and takes it off afterwards, with the bubble closed first. Tests
 * reach the bubble window through the window() of the text field inside it.
 */
#include "Foundation/CocoaControl/Cell/CellTextField.h"
#include "Foundation/CocoaControl/Window/ShowTipMessage.h"
#include "Foundation/CocoaControl/Window/ShowTipMessageDelegate.h"
#include "Foundation/CocoaControl/Window/TipBubbleWindow.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class CloseRecorder : public ShowTipMessageDelegate {
public:
    // Keeps the sender of each call, so a close reported twice shows up as well as one from the
    // wrong object.
    void tipClose(ShowTipMessage* tip) override { closes.append(tip); }
    QList<ShowTipMessage*> closes;
};

class TipBubble : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window.setGeometry(100, 100, 400, 300);
        m_button = new QPushButton(QStringLiteral("Add"), &m_window);
        m_button->setGeometry(50, 40, 80, 30);
        m_window.show();
        m_window.activateWindow();
        // Lets the show and activation events be handled before a test begins.
        QApplication::processEvents();
        ShowTipMessage::share().setDelegate(&m_recorder);
    }
    void TearDown() override
    {
        // The bubble is closed while the recorder is still registered, and the pointer is cleared
        // next because the recorder dies with the fixture.
        ShowTipMessage::share().closeTipWindow();
        ShowTipMessage::share().setDelegate(nullptr);
    }

    QWidget m_window;
    QPushButton* m_button = nullptr;
    CloseRecorder m_recorder;
};

} // namespace

TEST_F(TipBubble, ClosingANeverShownBubbleTellsNobody)
{
    // Closed once before this test has asked for the window and once after getTipWindow: in
    // neither case was the bubble visible, so no close is reported.
    ShowTipMessage::share().closeTipWindow();
    ShowTipMessage::share().getTipWindow();
    ShowTipMessage::share().closeTipWindow();
    EXPECT_TRUE(m_recorder.closes.isEmpty());
}

TEST_F(TipBubble, ShownBelowThePointAndReplacedByTheNextShow)
{
    ShowTipMessage& tip = ShowTipMessage::share();
    tip.showTipWithStringPoint(QStringLiteral("Convert"), QPoint(200, 50), &m_window);
    auto* shown = qobject_cast<TipBubbleWindow*>(tip.tipTextField()->window());
    // The cast gives null if the field sits in some other kind of window, and the following lines
    // dereference it.
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->borderWidth(), 8);
    EXPECT_EQ(shown->cornerRadius(), 8);
    EXPECT_EQ(shown->tipView(), tip.tipTextField());
    // The field is the word's cell size plus 12 by 6.
    const QSizeF word = tip.tipTextField()->cell()->cellSizeForBounds(QRectF(0, 0, 1000, 20));
    // Rounded up to whole pixels, so a fraction never cuts the text: a width of 41.2 + 12 = 53.2
    // would give 54.
    EXPECT_EQ(tip.tipTextField()->size(), QSize(qCeil(word.width() + 12), qCeil(word.height() + 6)));
    // Centred below the point, the arrow's tip 10 points under it.
    const QPoint anchor = m_window.mapToGlobal(QPoint(200, 50));
    // In screen coordinates, where y grows downwards, so adding 10 means below the point.
    EXPECT_EQ(shown->arrowTip(), QPointF(anchor + QPoint(0, 10)));
    // One pixel of tolerance, since QRect::center rounds for even widths.
    EXPECT_NEAR(shown->geometry().center().x(), anchor.x(), 1);
    EXPECT_EQ(shown->geometry().top(), anchor.y() + 10);

    // A second request moves the one bubble and replaces its text; the delegate hears nothing.
    tip.showTipWithStringSendControl(QStringLiteral("Add files"), m_button);
    EXPECT_TRUE(shown->isVisible());
    // Lists hidden windows too, so a bubble left behind by the first call would raise the count to
    // 2.
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                            [](QWidget* w) { return qobject_cast<TipBubbleWindow*>(w) != nullptr; }),
              1);
    EXPECT_EQ(shown->tipView(), tip.tipTextField());
    EXPECT_EQ(tip.tipTextField()->stringValue(), QStringLiteral("Add files"));
    // For a control the anchor is the middle of its top edge: x 50 + 80 / 2 = 90, y 40 in the
    // window.
    const QPoint controlTop = m_window.mapToGlobal(QPoint(50 + 40, 40));
    EXPECT_EQ(shown->arrowTip(), QPointF(controlTop + QPoint(0, 10)));
    EXPECT_TRUE(m_recorder.closes.isEmpty());

    // Any view, unchanged in size.
    QWidget view;
    view.resize(70, 33);
    tip.showTipWithView(&view, m_button);
    EXPECT_EQ(shown->tipView(), &view);
    // The 12 by 6 margin is added for texts only; a caller's view keeps its size.
    EXPECT_EQ(view.size(), QSize(70, 33));
    tip.closeTipWindow();
    // Replacing the content twice did not count as closing; this is the first close the delegate
    // hears of.
    EXPECT_EQ(m_recorder.closes.size(), 1);
    shown->setTipView(nullptr); // hand the view back before it goes
}

TEST_F(TipBubble, EscapeClosesItAndTellsTheDelegateOnce)
{
    ShowTipMessage::share().showTipWithStringPoint(QStringLiteral("Convert"), QPoint(200, 50), &m_window);
    TipBubbleWindow* window = qobject_cast<TipBubbleWindow*>(ShowTipMessage::share().tipTextField()->window());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(m_recorder.closes.size(), 1);
    EXPECT_EQ(m_recorder.closes.first(), &ShowTipMessage::share());
    ShowTipMessage::share().closeTipWindow(); // already hidden
    EXPECT_EQ(m_recorder.closes.size(), 1);
}

TEST_F(TipBubble, LosingTheActiveStateClosesIt)
{
    ShowTipMessage::share().showTipWithStringPoint(QStringLiteral("Convert"), QPoint(200, 50), &m_window);
    auto* window = qobject_cast<TipBubbleWindow*>(ShowTipMessage::share().tipTextField()->window());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // A click elsewhere: another window becomes active.
    QWidget other;
    other.setGeometry(600, 100, 200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // The bubble may close some event loop turns after the other window becomes active, so this
    // polls for up to 100 * 20 ms = 2 seconds.
    for (int i = 0; i < 100 && window->isVisible(); ++i) {
        QTest::qWait(20);
    }
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(m_recorder.closes.size(), 1);
}

TEST_F(TipBubble, ADelegateDestroyedFirstIsForgotten)
{
    ShowTipMessage& tip = ShowTipMessage::share();
    {
        CloseRecorder shortLived;
        tip.setDelegate(&shortLived);
    }
    // Nobody unset the delegate, so the tip has to notice by itself that the object is gone.
    EXPECT_EQ(tip.delegate(), nullptr);
    tip.showTipWithStringPoint(QStringLiteral("Convert"), QPoint(200, 50), &m_window);
    tip.closeTipWindow(); // would call into the destroyed delegate
    tip.setDelegate(&m_recorder);
}

TEST_F(TipBubble, AShownViewGoesBackToItsParentWhenTheBubbleCloses)
{
    QWidget home;
    auto* view = new QWidget(&home);
    view->setGeometry(5, 6, 70, 33);
    home.show();
    ShowTipMessage& tip = ShowTipMessage::share();
    tip.showTipWithView(view, m_button);
    // While shown, the view is a child inside the bubble and no longer belongs to its old parent.
    EXPECT_NE(view->parentWidget(), &home);
    tip.closeTipWindow();
    EXPECT_EQ(view->parentWidget(), &home);
    // Qt hides a widget when its parent changes, and its place in the bubble is not its old one,
    // so position and visibility have to be restored along with the parent.
    EXPECT_EQ(view->geometry(), QRect(5, 6, 70, 33));
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(m_recorder.closes.size(), 1);
}
