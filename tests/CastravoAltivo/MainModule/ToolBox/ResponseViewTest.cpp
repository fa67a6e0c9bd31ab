/*
 * Puts a button inside a ResponseView and checks that a click aimed at the window reaches the
 * button only while canResponse is on.
 */
#include "MainModule/ToolBox/ResponseView.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(ResponseView, RefusesTheMouseForItselfAndWhatItHolds)
{
    QWidget window;
    window.resize(200, 100);
    auto* view = new ResponseView(&window);
    view->setGeometry(window.rect());
    auto* button = new QPushButton(QStringLiteral("Go"), view);
    button->setGeometry(10, 10, 80, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicks(button, &QPushButton::clicked);
    EXPECT_TRUE(view->canResponse());

    view->setCanResponse(false);
    // Sent to the native window so that Qt's own hit testing picks the receiver; a click sent
    // straight to the button would bypass the view. (20, 20) lies inside the button, which starts
    // at (10, 10) and is 80 by 30.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks.count(), 0);

    view->setCanResponse(true);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks.count(), 1);
}
