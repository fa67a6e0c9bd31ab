/*
 * Exercises the message box in its two ways of running. The modal forms block and return the code
 * of the button used, so a callback registered beforehand looks at the open box and closes it. The
 * sheet forms return 0 at once, live as a child of the parent widget, hand their code to a
 * callback and delete themselves later. Placement and button layout are checked directly on boxes
 * that are never run.
 */
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/QVUrlLabel.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "support/ModalWait.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Sets the dark theme and reloads the UI configuration before each test, so a theme left by an
// earlier test does not carry over.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
    }
};

// Once the box runs modally, `act` gets it.
void whenShown(const std::function<void(MGMessageBox&)>& act)
{
    ModalWait::whenShown<MGMessageBox>(act);
}

} // namespace

TEST_F(MessageBoxTest, EachWayOfClosingGivesItsCode)
{
    // The buttons count from 1 starting with the default one, while closing the window and
    // pressing Escape both give 0.
    const struct {
        const char* how;
        int expected;
    } rows[] = {{"default", 1}, {"second", 2}, {"third", 3}, {"close", 0}, {"escape", 0}};
    for (const auto& row : rows) {
        const QString how = QLatin1String(row.how);
        // Registered first, since questionTitleNote does not return until the box has ended. The
        // name is captured by value, and exactly one branch ends the box.
        whenShown([how](MGMessageBox& box) {
            if (how == QLatin1String("default")) {
                QTest::mouseClick(box.defaultButton(), Qt::LeftButton);
            } else if (how == QLatin1String("second")) {
                QTest::mouseClick(box.secondButton(), Qt::LeftButton);
            } else if (how == QLatin1String("third")) {
                QTest::mouseClick(box.thirdButton(), Qt::LeftButton);
            } else if (how == QLatin1String("close")) {
                box.close();
            } else {
                QTest::keyClick(&box, Qt::Key_Escape);
            }
        });
        // All three titles are given because the third button shows only when it has one, and one
        // row clicks it.
        const int code = MGMessageBox::questionTitleNote(
            QStringLiteral("Delete the file?"), QString(), QStringLiteral("It cannot be undone."),
            QStringLiteral("Delete"), QStringLiteral("Keep"), QStringLiteral("Later"), QImage(), QRect());
        EXPECT_EQ(code, row.expected) << row.how;
    }
}

TEST_F(MessageBoxTest, TextsButtonsAndNoteFollowTheForm)
{
    // Holds what was seen while the box was open, because the static forms return only a code and
    // give no access to the box afterwards.
    struct Seen {
        bool secondShown = false;
        bool thirdShown = false;
        QString defaultTitle, secondTitle, windowTitle;
        int messageY = 0;
    };
    // Arms the next modal call to fill the given record and then press the default button. The
    // record must outlive that call, as only its address is kept.
    auto look = [](Seen* seen) {
        whenShown([seen](MGMessageBox& box) {
            seen->secondShown = !box.secondButton()->isHidden();
            seen->thirdShown = !box.thirdButton()->isHidden();
            seen->defaultTitle = box.defaultButton()->text();
            seen->secondTitle = box.secondButton()->text();
            seen->windowTitle = box.windowTitle();
            seen->messageY = box.messageField()->y();
            QTest::mouseClick(box.defaultButton(), Qt::LeftButton);
        });
    };
    // This box is never run. It supplies the message's untouched position, against which the
    // shifts below are measured.
    MGMessageBox plain;
    const int restingY = plain.messageField()->y();

    Seen question;
    look(&question);
    // With no titles given, the form falls back to YES and NO for the buttons and to the
    // application name for the window.
    MGMessageBox::questionTitleDefaultButton(QStringLiteral("Go on?"), QString(), QString(), QString(), QImage(),
                                             QRect());
    EXPECT_TRUE(question.secondShown);
    EXPECT_FALSE(question.thirdShown);
    EXPECT_EQ(question.defaultTitle, QStringLiteral("YES"));
    EXPECT_EQ(question.secondTitle, QStringLiteral("NO"));
    EXPECT_EQ(question.windowTitle, QStringLiteral("Castravo Altivo"));
    EXPECT_EQ(question.messageY, restingY + 10); // never a note: the message moves into its room

    Seen noted;
    look(&noted);
    MGMessageBox::messageTitleNote(QStringLiteral("Done."), QStringLiteral("Title"), QStringLiteral("A note"),
                                   QStringLiteral("OK"), QImage(), QRect());
    EXPECT_FALSE(noted.secondShown);
    EXPECT_EQ(noted.defaultTitle, QStringLiteral("OK"));
    EXPECT_EQ(noted.windowTitle, QStringLiteral("Title"));
    // A note that is present keeps its room, so the message stays where it was laid out.
    EXPECT_EQ(noted.messageY, restingY);

    Seen emptyNote;
    look(&emptyNote);
    MGMessageBox::questionTitleNote(QStringLiteral("Go on?"), QString(), QString(""), QString(), QString(), QString(""),
                                    QImage(), QRect());
    EXPECT_FALSE(emptyNote.thirdShown); // an empty third title leaves it hidden
    // This form does accept a note, but an empty one counts as none, so the message moves down by
    // the same 10 as above.
    EXPECT_EQ(emptyNote.messageY, restingY + 10);
}

TEST(MessageBoxPlacement, CentresOverTheParentRoundingTowardZero)
{
    // (1000 - 501) / 2 is 249.5 and becomes 249, while (600 - 180) / 2 is exactly 210.
    EXPECT_EQ(MGMessageBox::originOverParent(QRect(100, 50, 1000, 600), QSize(501, 180)), QPoint(100 + 249, 50 + 210));
    // A box larger than its parent starts before the parent's origin.
    EXPECT_EQ(MGMessageBox::originOverParent(QRect(0, 0, 300, 100), QSize(401, 181)), QPoint(-50, -40));
    MGMessageBox box;
    // A null parent rectangle centres the box on the primary screen's available area.
    box.setFrameOriginWithParentRect(QRect());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_NEAR(box.geometry().center().x(), screen.center().x(), 1);
    EXPECT_NEAR(box.geometry().center().y(), screen.center().y(), 1);
}

TEST(MessageBoxLayout, HiddenButtonsKeepTheGaps)
{
    MGMessageBox box;
    box.setDefaultButton(QStringLiteral("A rather long title"));
    box.setHiddenNoButton();
    box.setThreeButton(QStringLiteral("Third"));
    box.layoutButtons();
    // The hidden second button still takes its place: it ends 8 before the default button, and the
    // third ends 8 before it. QRect's right() is the last pixel inside, hence the + 1.
    EXPECT_EQ(box.secondButton()->geometry().right() + 1, box.defaultButton()->x() - 8);
    EXPECT_EQ(box.thirdButton()->geometry().right() + 1, box.secondButton()->x() - 8);
    EXPECT_GE(box.defaultButton()->width(), box.defaultButton()->sizeHint().width());
}

TEST_F(MessageBoxTest, SheetsAnswerAtOnceAndHandTheCodeOn)
{
    // The width has to exceed 100, so exactly 100 is refused and 100.5 is accepted.
    EXPECT_FALSE(MGMessageBox::frameSizeApplies(QSizeF(100, 200)));
    EXPECT_TRUE(MGMessageBox::frameSizeApplies(QSizeF(100.5, 200)));

    QWidget parent;
    parent.resize(800, 600);
    parent.show();
    const struct {
        const char* which;
        int expected;
    } rows[] = {{"default", 1}, {"second", 2}, {"third", 3}};
    for (const auto& row : rows) {
        // Starts at -1, which no button gives, so an unchanged value shows that the callback has
        // not run.
        int ended = -1;
        const int answer = MGMessageBox::beginSheetMessageNoteNoteUrlDefaultButtonOtherButton(
            QStringLiteral("A codec is missing."), QStringLiteral("Learn more"), QStringLiteral("https://127.0.0.1/"),
            QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("More"), QImage(), QSizeF(600, 200),
            [&ended](int code) { ended = code; }, &parent);
        EXPECT_EQ(answer, 0);
        // The box can be found because it is a child of the parent. This relies on the previous
        // row's box being deleted already, or the search could return that one.
        auto* box = parent.findChild<MGMessageBox*>();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->size(), QSize(600, 200));
        EXPECT_FALSE(box->linkLabel()->isHidden());
        EXPECT_TRUE(box->noteField()->isHidden());
        // In a box 600 wide this leaves a margin of 20 to the right of the default button.
        EXPECT_EQ(box->defaultButton()->geometry().right() + 1, 580); // the link forms' right edge
        QTest::keyClick(box, Qt::Key_Escape);                         // a sheet ends only by its buttons
        EXPECT_EQ(ended, -1);
        MGHoverButton* button = QLatin1String(row.which) == QLatin1String("default")  ? box->defaultButton()
                                : QLatin1String(row.which) == QLatin1String("second") ? box->secondButton()
                                                                                      : box->thirdButton();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(ended, row.expected) << row.which;
        // The pointer turns null when the box is destroyed. Deferred deletes normally wait for the
        // event loop, so they are delivered by hand on the next line.
        QPointer<MGMessageBox> gone(box);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(gone.isNull()); // the sheet deleted itself
    }
    // Without another button only the default shows; a tall box gives the message the room.
    MGMessageBox::beginSheetMessageNoteNoteUrlDefaultButtonOtherButton(
        QStringLiteral("Failed:\r\na\r\nb\r\nc\r\nd\r\ne\r\nf"), QStringLiteral("Help"),
        QStringLiteral("https://127.0.0.1/"), QStringLiteral("OK"), QString(), QString(), QImage(), QSizeF(600, 400),
        {}, &parent);
    auto* list = parent.findChild<MGMessageBox*>();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->secondButton()->isHidden());
    EXPECT_TRUE(list->thirdButton()->isHidden());
    // The message has seven lines. It must get its full preferred height, with the link below it
    // and the buttons below the link, none overlapping.
    EXPECT_GE(list->messageField()->height(), list->messageField()->sizeHint().height());
    EXPECT_GE(list->linkLabel()->y(), list->messageField()->geometry().bottom());
    EXPECT_LT(list->linkLabel()->geometry().bottom(), list->defaultButton()->y());
    // No callback was passed this time, so the click must end the sheet without one. The delete is
    // then flushed so that the next search cannot find this box.
    QTest::mouseClick(list->defaultButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A small frame size keeps the box's own.
    MGMessageBox::beginSheetMessageDefaultButton(QStringLiteral("Hello"), QString(), QImage(), QSizeF(100, 300),
                                                 &parent);
    auto* box = parent.findChild<MGMessageBox*>();
    ASSERT_TRUE(box);
    // A width of 100 fails the size rule checked at the top, so the height of 300 is ignored too.
    EXPECT_EQ(box->size(), MGMessageBox().size());
    QTest::mouseClick(box->defaultButton(), Qt::LeftButton);
}
