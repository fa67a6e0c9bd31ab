/*
 * Runs the delete questions as real modal dialogs and checks the answer together with the setting
 * behind the "don't ask again" box. `ask` makes a new dialog for a type, registers the reply and
 * blocks until the dialog has closed. The settings are shared by the process, so the test switches
 * both alerts on before the first question.
 */
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "MainModule/Download/Downloading/QuitCheckDialogboxController.h"
#include "Platform/UserDefaults.h"

#include "support/ModalWait.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs one question and answers it the way `act` does.
int32_t ask(int32_t type, const std::function<void(QuitCheckDialogboxController&)>& act)
{
    QuitCheckDialogboxController dialog;
    // The reply must be registered first because runModalForType blocks. The captured references
    // stay valid, as the run ends before this function returns.
    ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog&) { act(dialog); });
    return dialog.runModalForType(type);
}

} // namespace

TEST(QuitCheckDialogbox, DontAskAgainTurnsOffOnlyTheTypesSetting)
{
    UserDefaults& settings = UserDefaults::standard();
    settings.setBool(true, kUDKeyAlertWhenDeleteDownloading);
    settings.setBool(true, kUDKeyAlertWhenDeleteAllDownloading);

    // Cancel with the box on stores nothing.
    EXPECT_EQ(ask(0,
                  [](QuitCheckDialogboxController& d) {
                      // The box is ticked before the button is pressed, since the button ends the
                      // dialog.
                      QTest::mouseClick(d.checkbox(), Qt::LeftButton);
                      QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
                  }),
              QuitCheckDialogboxController::kAnswerCancel);
    EXPECT_TRUE(settings.boolForKey(kUDKeyAlertWhenDeleteDownloading));

    // Delete with the box on: single deletes stop asking, deleting all still asks.
    EXPECT_EQ(ask(1,
                  [](QuitCheckDialogboxController& d) {
                      EXPECT_EQ(
                          d.messageField()->text(),
                          QStringLiteral("Are you sure you want to delete these task(s) from the downloading queue?"));
                      EXPECT_EQ(d.okButton()->text(), QStringLiteral("Delete"));
                      QTest::mouseClick(d.checkbox(), Qt::LeftButton);
                      QTest::mouseClick(d.okButton(), Qt::LeftButton);
                  }),
              QuitCheckDialogboxController::kAnswerConfirm);
    EXPECT_FALSE(settings.boolForKey(kUDKeyAlertWhenDeleteDownloading));
    EXPECT_TRUE(settings.boolForKey(kUDKeyAlertWhenDeleteAllDownloading));

    // The close box deletes nothing.
    EXPECT_EQ(ask(2, [](QuitCheckDialogboxController& d) { d.window()->close(); }),
              QuitCheckDialogboxController::kAnswerCancel);
    // The mapping is also asked directly: type 2 names the delete-all alert, which is why
    // confirming type 1 above left that one on.
    EXPECT_EQ(QuitCheckDialogboxController::settingForType(5), kUDKeyIsShowQuitWhenTaskRunning);
    EXPECT_EQ(QuitCheckDialogboxController::settingForType(2), kUDKeyAlertWhenDeleteAllDownloading);
}
