/*
 * Runs the settings dialogs in their real modal loops and checks the size, place and content of
 * the floating tips. Since runModal blocks until the dialog ends, the user's actions are queued
 * beforehand with a zero-delay timer and execute inside the dialog's own event loop. Values seen
 * while a dialog is open are stored in locals and checked after runModal returns. The tip tests
 * first cover the size calculation on its own, then a tip window that builds on it.
 */
#include "BasicModule/FormatSelector/EncodeSetting/CustomNameWndCtl.h"
#include "BasicModule/FormatSelector/EncodeSetting/FloatTipView.h"
#include "BasicModule/FormatSelector/EncodeSetting/FloatTipWindow.h"
#include "BasicModule/FormatSelector/EncodeSetting/ProfileLevelWndCtl.h"
#include "BasicModule/FormatSelector/EncodeSetting/QuestionMaskWndCtl.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

TEST(QuestionMaskWndCtl, TextsAndPlacementOverA540PointWindow)
{
    QWidget parent;
    parent.setGeometry(100, 80, 540, 500);
    parent.show();
    QuestionMaskWndCtl help;
    EXPECT_EQ(help.questionSmartFit()->text(), QStringLiteral("What's Smart Fit\uFF1F"));
    EXPECT_EQ(help.keySmartFit()->text(),
              QStringLiteral("Intelligently recognizes the input video's settings and preserves original quality.  "));
    EXPECT_EQ(help.questionCustom()->text(), QStringLiteral("What's Create Custom\uFF1F"));
    EXPECT_EQ(help.keyCustom()->text(),
              QStringLiteral("Save an often-used format's settings to use next time without adjusting."));
    QRect placed;
    // Must be queued before runModal, which would otherwise wait forever. The geometry is taken
    // before close, while the dialog is still in its place over the parent.
    QTimer::singleShot(0, help.window(), [&] {
        placed = help.window()->frameGeometry();
        help.window()->close();
    });
    EXPECT_EQ(help.runModal(&parent), QuestionMaskWndCtl::kModalAbort);
    const QRect area = parent.frameGeometry();
    // The dialog sits 30 points below the top of the parent's frame and is centred across it; the
    // division is in whole pixels, as in the placement being checked.
    EXPECT_EQ(placed.top(), area.top() + 30);
    EXPECT_EQ(placed.left(), area.left() + (area.width() - placed.width()) / 2);
    EXPECT_FALSE(help.window()->isVisible());
}

TEST(ProfileLevelWndCtl, PopUpsCarryTheRecordsTags)
{
    ProfileLevelWndCtl dialog;
    // Loads the window without running it, so the pop-ups can be read before a modal loop starts.
    dialog.loadWindow();
    QList<int64_t> profiles;
    for (const auto& item : dialog.cbxProfile()->itemArray()) {
        profiles << item->tag();
    }
    EXPECT_EQ(profiles, (QList<int64_t>{0, 66, 77, 100}));
    EXPECT_EQ(dialog.cbxLevel()->numberOfItems(), 8);
    // Selection goes by tag and not by title or position: tag 42 finds the item titled "4.2".
    EXPECT_TRUE(dialog.cbxLevel()->selectItemWithTag(42));
    EXPECT_EQ(dialog.cbxLevel()->titleOfSelectedItem(), QStringLiteral("4.2"));
    QTimer::singleShot(0, dialog.window(), [&] { dialog.window()->close(); });
    // Runs without a parent window too, and closing the window gives the same abort code as in the
    // help dialog.
    EXPECT_EQ(dialog.runModal(nullptr), QuestionMaskWndCtl::kModalAbort);
}

TEST(CustomNameWndCtl, OkNeedsANameCancelAndCloseAnswerZero)
{
    CustomNameWndCtl dialog;
    EXPECT_EQ(dialog.lblCustomCaption()->text(), QStringLiteral("Please input a name for your customized format:"));
    bool openAfterEmptyOk = false;
    // One callback plays the whole session. OK on an empty name must leave the dialog open, so the
    // typing and the second OK still reach it, and only that second click ends the loop with 1.
    QTimer::singleShot(0, dialog.window(), [&] {
        click(dialog.btnOK());
        openAfterEmptyOk = dialog.window()->isVisible();
        QTest::keyClicks(dialog.txtEncSaveName(), QStringLiteral("Phone copy"));
        click(dialog.btnOK());
    });
    EXPECT_EQ(dialog.runModal(), 1);
    EXPECT_TRUE(openAfterEmptyOk);
    EXPECT_EQ(dialog.customName(), QStringLiteral("Phone copy"));

    // Reuses the same dialog object, so the name typed in the first run would show up here if it
    // were not cleared.
    QTimer::singleShot(0, dialog.window(), [&] { click(dialog.btnCancel()); });
    EXPECT_EQ(dialog.runModal(), 0);
    EXPECT_TRUE(dialog.customName().isEmpty()) << "each run starts empty";
    QTimer::singleShot(0, dialog.window(), [&] { dialog.window()->close(); });
    EXPECT_EQ(dialog.runModal(), 0);
}

TEST(FloatTipView, SizeOfAMessage)
{
    const double line = 15;
    const struct {
        double width;
        double rows;
    } rows[] = {{100, 1}, {500, 3}, {540, 4}, {0, 1}, {356, 2}};
    // The box stays 200 wide and grows by whole rows: a text 500 wide takes 3 rows, 45 high. At
    // 540 it takes 4, although three rows of 200 would hold it, so text wraps at less than the
    // box's width. Width 0 still takes one row.
    for (const auto& row : rows) {
        EXPECT_EQ(FloatTipView::properSizeForLines({row.width}, line, {}), QSizeF(200, row.rows * line)) << row.width;
    }
    // Two lines are 6 points apart; no line height falls back to the whole text's size.
    EXPECT_EQ(FloatTipView::properSizeForLines({100, 100}, line, {}), QSizeF(200, 2 * line + 6));
    EXPECT_EQ(FloatTipView::properSizeForLines({100}, 0, QSizeF(80, 14)), QSizeF(80, 14));

    // Taken from the view's own font, because the height of a row varies with the fonts of the
    // machine.
    const double lineHeight =
        QFontMetricsF(FloatTipView::defaultAttributes().font()).size(Qt::TextSingleLine, QStringLiteral(" ")).height();
    EXPECT_EQ(FloatTipView::properSizeWithMessage(QString()), QSizeF(200, lineHeight));
}

TEST(FloatTipWindow, AMessageWithALinkBesideItsControl)
{
    // An empty message or a missing control gives null instead of an empty tip, so callers have to
    // check the result.
    EXPECT_EQ(FloatTipView::FloatTipViewWithMessage(QString(), {}), nullptr);
    EXPECT_EQ(FloatTipWindow::showMessage(QStringLiteral("text"), nullptr, {}), nullptr);

    QWidget host;
    host.setGeometry(200, 200, 300, 200);
    auto* control = new QWidget(&host);
    control->setGeometry(20, 40, 100, 30);
    host.show();
    FloatTipWindow* tip =
        FloatTipWindow::showMessage(QStringLiteral("Read the guide first."), control,
                                    {{QStringLiteral("guide"), QStringLiteral("https://example.com/g")},
                                     {QStringLiteral("first"), QStringLiteral("not a link")}});
    ASSERT_TRUE(tip);
    const QSizeF size = FloatTipView::properSizeWithMessage(QStringLiteral("Read the guide first."));
    // The window adds 46 to the text's width and 56 to its height, and rounds up so that fractions
    // of a pixel do not cut the text.
    EXPECT_EQ(tip->size(), QSize(int(std::ceil(size.width() + 46)), int(std::ceil(size.height() + 56))));
    const QPoint corner = control->mapToGlobal(QPoint(0, 0));
    // The tip begins at the control's right edge, 100 from its corner, and is centred on its
    // middle, 15 down in a height of 30.
    EXPECT_EQ(tip->pos(), QPoint(corner.x() + 100, corner.y() + 15 - tip->height() / 2));
    const QString html = tip->tipView()->messageView()->toHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"https://example.com/g\"")));
    // Of the two entries only "guide" becomes a link; "not a link" is no usable address, so
    // "first" stays plain text.
    EXPECT_EQ(html.count(QStringLiteral("href=")), 1);
    // The tip fades in, so its opacity is polled for up to five seconds instead of being read at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([tip] { return tip->windowOpacity() > 0.99; }, 5000));
    tip->close();
}
