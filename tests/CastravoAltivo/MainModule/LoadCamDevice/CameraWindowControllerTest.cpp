/*
 * Checks a loading sheet shown over a parent window: its progress animation, its Cancel button and
 * its shorter form without one. Cancel notifies the delegate and ends the sheet, whereas
 * endSheet() called by the owner ends it silently.
 */
#include "MainModule/LoadCamDevice/CameraWindowController.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"

#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Counts the calls, so a second notification for one click would be noticed too.
struct CancelListener : ICameraWindowController::Delegate {
    int cancels = 0;
    void notifyCancelLoadCameraVideo() override { ++cancels; }
};

} // namespace

TEST(CameraWindowController, SheetWithCancelTellsTheDelegateAndEnds)
{
    QWidget parent;
    parent.resize(600, 400);
    parent.show();
    CameraWindowController sheet;
    CancelListener listener;
    sheet.setDelegate(&listener);
    // The call returns while the sheet is still up, so the checks and the click below can follow
    // it directly.
    sheet.runModalWindow(&parent);
    ASSERT_TRUE(sheet.isSheet());
    EXPECT_EQ(sheet.messageField()->text(), QStringLiteral("Load Camcorder Files..."));
    EXPECT_EQ(sheet.window()->height(), CameraWindowController::kHeight);
    EXPECT_TRUE(sheet.progressIndicator()->isAnimating());
    EXPECT_EQ(sheet.window()->windowModality(), Qt::WindowModal);

    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton, {}, sheet.cancelButton()->rect().center());
    // One click must both notify the delegate once and close the sheet, with no endSheet() from
    // the owner.
    EXPECT_EQ(listener.cancels, 1);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(sheet.progressIndicator()->isAnimating());
}

TEST(CameraWindowController, HiddenCancelBeforeOrAfterLoadingGivesTheShortWindow)
{
    CameraWindowController before;
    before.setHiddenCancel();
    // The window is built on first use, so there is no button yet; the window() call on the next
    // line creates it with the earlier request applied.
    EXPECT_EQ(before.cancelButton(), nullptr);
    EXPECT_EQ(before.window()->height(), CameraWindowController::kHeightWithoutCancel);
    EXPECT_TRUE(before.cancelButton()->isHidden());
    EXPECT_EQ(before.window()->width(), CameraWindowController::kWidth);

    CameraWindowController after;
    // Forces the window to be built first, so that hiding has to shrink an existing window.
    after.window();
    after.setHiddenCancel();
    EXPECT_EQ(after.window()->height(), CameraWindowController::kHeightWithoutCancel);
    EXPECT_TRUE(after.cancelButton()->isHidden());

    // The owner ends it when the clips are loaded; the delegate hears nothing.
    QWidget parent;
    parent.show();
    CancelListener listener;
    after.setDelegate(&listener);
    after.runModalWindow(&parent);
    after.endSheet();
    EXPECT_FALSE(after.isVisible());
    EXPECT_EQ(listener.cancels, 0);
}
