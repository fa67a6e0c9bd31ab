/*
 * Runs the DVD warning box modally over a parent window and ends it by its OK button, by closing
 * it and by Escape, checking the result, the tick box and the position after each.
 */
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "MainModule/LoadMedia/ComDVDWarningWndCtrl.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

TEST(ComDVDWarningWndCtrl, OkAndTheCloseBoxBothEndTheRunWithOne)
{
    QWidget parent;
    parent.setGeometry(100, 100, 800, 600);
    parent.show();
    enum class Close { OkButton, CloseBox, Escape };
    for (Close way : {Close::OkButton, Close::CloseBox, Close::Escape}) {
        ComDVDWarningWndCtrl notice;
        // Queued before runModal(), which blocks until the box ends, so the clicks run once its
        // event loop turns. With the box as context, the call is dropped if the box is destroyed
        // first.
        QTimer::singleShot(0, &notice, [&] {
            QTest::mouseClick(notice.chkbDontShow(), Qt::LeftButton);
            if (way == Close::OkButton) {
                QTest::mouseClick(notice.btnOK(), Qt::LeftButton);
            } else if (way == Close::CloseBox) {
                notice.close();
            } else {
                QTest::keyClick(&notice, Qt::Key_Escape);
            }
        });
        EXPECT_EQ(notice.runModal(&parent), 1);
        EXPECT_EQ(notice.chkbDontShow()->state(), 1);
        // Centred on the parent's frame.
        const QRect frame = parent.frameGeometry();
        EXPECT_EQ(notice.pos(), QPoint(frame.x() + (frame.width() - notice.width()) / 2,
                                       frame.y() + (frame.height() - notice.height()) / 2));
    }
}
