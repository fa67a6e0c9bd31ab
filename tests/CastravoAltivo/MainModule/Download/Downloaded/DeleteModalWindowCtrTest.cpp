/*
 * Runs the shared delete confirmation through its static entry points and checks the answer, the
 * reminder flag, the position and the look. Showing the window returns only once it has been
 * answered, so a test first registers an action with whenShown(), then calls show(). The action
 * reads the window from inside and ends it, and the values it read are compared after show()
 * returns. The controller is one shared object, so its state can carry over from one showing to
 * the next. The last test only prepares the window and draws it, with no modal run.
 */
#include "MainModule/Download/Downloaded/DeleteModalWindowCtr.h"

#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "support/ModalWait.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kSelectionQuestion = QStringLiteral("Are you sure you want to delete the item(s) from the list?");
const QString kAllQuestion = QStringLiteral("Are you sure you want to delete all item(s)?");

// Picks the static entry point that show() calls, so a row of the test table can name it.
enum class Call { Items, ItemsHiddenCheck, AllHiddenCheck };

int show(Call call, const QRect& parentRect = QRect())
{
    switch (call) {
    case Call::Items:
        return DeleteModalWindowCtr::showDeleteItemsTip(parentRect);
    case Call::ItemsHiddenCheck:
        return DeleteModalWindowCtr::showDeleteItemsTipHiddenCheck(parentRect);
    case Call::AllHiddenCheck:
        return DeleteModalWindowCtr::showDeleteAllItemsTipHiddenCheck(parentRect);
    }
    // Reached only for a value outside the enumerators. No case expects -1, so it can't pass for
    // an answer.
    return -1;
}

// Once the shared window runs, `act` gets its controller.
void whenShown(const std::function<void(DeleteModalWindowCtr&)>& act)
{
    // The wait matches any QDialog, so the comparison with the shared window keeps `act` away from
    // other dialogs. `act` is copied because this function returns before the window is up;
    // whatever `act` itself captures by reference must live until show() returns.
    ModalWait::whenShown<QDialog>([act](QDialog& window) {
        DeleteModalWindowCtr& controller = DeleteModalWindowCtr::shareDeleteModalWindowCtr();
        if (&window == controller.window()) {
            act(controller);
        }
    });
}

class DeleteConfirmationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fixes the theme before each test, so the colours compared in the drawing test are read
        // under a known one.
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
    }
};

} // namespace

TEST_F(DeleteConfirmationTest, AnswersFollowTheButtonAndTheBoxes)
{
    // One shared window for every row: each showing starts with both boxes off again, so
    // doNotRemindNextTime tells of that showing only.
    const struct {
        const char* name;
        Call call;
        bool fileBox, doNotRemind;
        const char* end; // "cancel", "delete", "close" or "escape"
        // 0 means nothing is deleted, 1 deletes from the list, and 2 also covers the original
        // files. A ticked file box counts only with the delete button: cancel and close give 0
        // even with both boxes on.
        int answer;
        // The expected value of doNotRemindNextTime(), so true means the box was ticked. It holds
        // whatever the answer was, cancel included.
        bool remindAfter;
    } cases[] = {
        {"cancel with both boxes on", Call::Items, true, true, "cancel", 0, true},
        {"delete with the file box hidden", Call::ItemsHiddenCheck, false, false, "delete", 1, false},
        {"delete with the file box on", Call::Items, true, false, "delete", 2, false},
        {"delete with the file box off", Call::Items, false, true, "delete", 1, true},
        {"delete all", Call::AllHiddenCheck, false, false, "delete", 1, false},
        {"the title bar's close button", Call::Items, true, true, "close", 0, true},
        {"escape", Call::AllHiddenCheck, false, false, "escape", 0, false},
    };
    for (const auto& c : cases) {
        // Filled while the window is up and checked after it has closed. It is declared inside the
        // loop, so a case whose action never ran keeps the false defaults and fails.
        struct {
            QString question, title;
            bool fileBoxShown = false, boxesOffAtStart = false, cancelFocused = false;
        } seen;
        const QString end = QLatin1String(c.end);
        whenShown([&](DeleteModalWindowCtr& controller) {
            seen.question = controller.lblTip()->text();
            seen.title = controller.window()->windowTitle();
            seen.fileBoxShown = controller.checkButton()->isVisible();
            seen.boxesOffAtStart = controller.checkButton()->state() == MGCheckButtonStateOff &&
                                   controller.doNotRemindButton()->state() == MGCheckButtonStateOff;
            seen.cancelFocused = controller.window()->focusWidget() == controller.cancelButton();
            // The cases that hide the file box all leave this false, since a hidden box can't be
            // clicked by a user.
            if (c.fileBox) {
                QTest::mouseClick(controller.checkButton(), Qt::LeftButton);
            }
            if (c.doNotRemind) {
                QTest::mouseClick(controller.doNotRemindButton(), Qt::LeftButton);
            }
            if (end == QLatin1String("cancel")) {
                QTest::mouseClick(controller.cancelButton(), Qt::LeftButton);
            } else if (end == QLatin1String("delete")) {
                QTest::mouseClick(controller.deleteButton(), Qt::LeftButton);
            } else if (end == QLatin1String("close")) {
                // Closing the window and pressing Escape go past the buttons, yet both must answer
                // 0 as Cancel does.
                controller.window()->close();
            } else {
                QTest::keyClick(controller.window(), Qt::Key_Escape);
            }
        });
        EXPECT_EQ(show(c.call), c.answer) << c.name;
        EXPECT_EQ(DeleteModalWindowCtr::doNotRemindNextTime(), c.remindAfter) << c.name;
        EXPECT_FALSE(DeleteModalWindowCtr::shareDeleteModalWindowCtr().window()->isVisible()) << c.name;
        EXPECT_EQ(seen.question, c.call == Call::AllHiddenCheck ? kAllQuestion : kSelectionQuestion) << c.name;
        // Only the plain items call offers the file box; the two hidden-check calls must not show
        // it.
        EXPECT_EQ(seen.fileBoxShown, c.call == Call::Items) << c.name;
        EXPECT_TRUE(seen.boxesOffAtStart) << c.name;
        EXPECT_TRUE(seen.cancelFocused) << c.name;
        EXPECT_EQ(seen.title, CommonFunUI::bundleDisplayName()) << c.name;
    }
}

TEST_F(DeleteConfirmationTest, SitsCentredOverTheParentOrTheScreen)
{
    QRect frame;
    QSize size;
    // The geometry is read before the click, because the click ends the showing. Both results go
    // out through the captured references.
    auto cancelAfterReading = [&frame, &size](DeleteModalWindowCtr& controller) {
        frame = controller.window()->frameGeometry();
        size = controller.window()->size();
        QTest::mouseClick(controller.cancelButton(), Qt::LeftButton);
    };
    whenShown(cancelAfterReading);
    // The window is 400 by 200, which leaves 801 - 400 = 401 across and 601 - 200 = 401 down. Both
    // are odd, so the expected corner also fixes the rounding: 100 + 200 = 300 and 50 + 200 = 250.
    show(Call::Items, QRect(100, 50, 801, 601));
    ASSERT_EQ(size, QSize(400, 200));
    // Half of 401 is 200 on both axes: 200 points in from the parent's corner.
    EXPECT_EQ(frame.topLeft(), QPoint(300, 250));

    whenShown(cancelAfterReading);
    // A null rectangle means there is no parent, and the window is centred on the available part
    // of the primary screen.
    show(Call::AllHiddenCheck, QRect());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::center() rounds to whole pixels, so the two centres may differ by one.
    EXPECT_NEAR(frame.center().x(), screen.center().x(), 1);
    EXPECT_NEAR(frame.center().y(), screen.center().y(), 1);
}

TEST_F(DeleteConfirmationTest, DrawsOnTheThemeGroundWithThemedTexts)
{
    DeleteModalWindowCtr& controller = DeleteModalWindowCtr::shareDeleteModalWindowCtr();
    // The window is never run here, so no whenShown() action is needed; grab() also renders a
    // widget that is not on screen.
    controller.prepare(QRect(), DeleteModalWindowCtr::kDisplayTypeSelection, true);
    const QImage picture = controller.window()->grab().toImage();
    EXPECT_EQ(picture.pixelColor(2, 2), ThemeColor::backgroundColor().color());
    EXPECT_EQ(controller.lblTip()->palette().color(QPalette::WindowText), ThemeColor::commonTextColor().color());
    EXPECT_TRUE(controller.lblTip()->font().bold());
    EXPECT_EQ(controller.lblTip()->font().pixelSize(), 13);
    EXPECT_EQ(controller.cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(controller.deleteButton()->text(), QStringLiteral("Delete"));
    EXPECT_EQ(controller.checkButton()->title(), QStringLiteral("Delete original file(s) as well."));
    EXPECT_EQ(controller.doNotRemindButton()->title(), QStringLiteral("Don't show again"));
}
