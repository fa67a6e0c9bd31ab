/*
 * Covers the turbo window: its slice art, the frame animation, its placement, the answer it
 * returns and its use by the convert page. Frames advance through updateConnectingImage, called by
 * hand in one test and by the window's timer while showTurboWindow runs in another. That call
 * holds the test until the window is closed or turned on, so handlers are registered before it.
 * The slice sheets are shared by the whole program, so a test that replaces one has to put it
 * back.
 */
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/UIManager/UIManager.h"
#include "Groundel/SlicesManager.h"
#include "MainModule/Convert/ConvertViewCtrl.h"
#include "MainModule/Download/TurboAminWindowCtrl.h"
#include "Platform/UserDefaults.h"

#include "support/ModalWait.h"
#include "support/SliceSheetFixture.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

QColor shownColour(const TurboAminWindowCtrl& turbo)
{
    // One pixel is enough because each test slice is a single colour. With no picture the result
    // is an invalid QColor, which equals none of the colours expected.
    const QPixmap pixmap = turbo.aminImageView()->pixmap();
    return pixmap.isNull() ? QColor() : pixmap.toImage().pixelColor(1, 1);
}

// The real sheets come back after a test that replaced one.
struct RealSheets {
    // Done in the destructor so the sheets return however the test ends. Adding a sheet again
    // under the same name takes the place of the one the test supplied.
    ~RealSheets()
    {
        for (const QString& sheet : {QStringLiteral("downloadSpeedUp"), QStringLiteral("convertSpeedUp")}) {
            SlicesManager::defaultManager().addConfigFile(UIManager::sheetFilePath(sheet));
        }
    }
};

} // namespace

TEST(TurboAminWindow, BothSheetsHoldEveryFrameOfOurArt)
{
    for (int frame = TurboAminWindowCtrl::kFirstFrame; frame <= TurboAminWindowCtrl::kLastFrame; ++frame) {
        // Slice names carry two digits, so frame 7 is looked up as "download-speedx20up-07_".
        const QString number = QStringLiteral("%1").arg(frame, 2, 10, QLatin1Char('0'));
        EXPECT_FALSE(
            UIManager::sliceNamedInTurboModeAnimation(QStringLiteral("download-speedx20up-%1_").arg(number)).isNull())
            << frame;
        EXPECT_FALSE(
            UIManager::sliceNamedInSpeedUpAnimation(QStringLiteral("convert-speedx20up-%1_").arg(number)).isNull())
            << frame;
    }
}

TEST(TurboAminWindow, FramesPlayInOrderOnceAndAMissingSliceHoldsThePreviousFrame)
{
    // Declared before the window, so it is destroyed after it and the real sheets come back once
    // the window is gone.
    RealSheets restore;
    // Frames 2, 3 and 5 only: 4 is missing, and everything after 5.
    SlicesManager::defaultManager().addConfigFile(
        SliceSheetFixture::write(TestHome::path() + QStringLiteral("/turbo"), QStringLiteral("downloadSpeedUp"),
                                 {{QStringLiteral("download-speedx20up-02_"), {4, 4}, Qt::red, {}, Qt::red},
                                  {QStringLiteral("download-speedx20up-03_"), {4, 4}, Qt::green, {}, Qt::green},
                                  {QStringLiteral("download-speedx20up-05_"), {4, 4}, Qt::blue, {}, Qt::blue}}));
    TurboAminWindowCtrl turbo;
    turbo.setAminType(0);
    turbo.setDisplayForDownload();
    EXPECT_EQ(turbo.window()->size(), QSize(526, 279));
    EXPECT_TRUE(turbo.lblTip()->isHidden());
    EXPECT_TRUE(turbo.btnHelper()->isHidden());
    EXPECT_EQ(turbo.window()->windowTitle(), QStringLiteral("Turbo mode"));

    // Driven by hand: one step per timer tick.
    QList<QColor> shown;
    // The four steps ask for frames 2, 3, 4 and 5. Frame 4 has no slice, so green stays for a
    // second step and blue follows.
    for (int step = 0; step < 4; ++step) {
        turbo.updateConnectingImage();
        shown << shownColour(turbo);
    }
    EXPECT_EQ(shown, (QList<QColor>{Qt::red, Qt::green, Qt::green, Qt::blue}));
    // The index moves on even when a slice is missing, otherwise this loop would never end.
    // Nothing exists after frame 5, so its name and picture remain to the last step.
    while (turbo.imageIndex() <= TurboAminWindowCtrl::kLastFrame) {
        turbo.updateConnectingImage();
    }
    EXPECT_EQ(turbo.shownFrame(), QStringLiteral("download-speedx20up-05_"));
    // Started by hand, because stepping directly does not show whether the animation stops its
    // timer at the end.
    turbo.connectTimer()->start();
    turbo.updateConnectingImage(); // past the last frame: stops, frame 90 stays the next
    EXPECT_FALSE(turbo.connectTimer()->isActive());
    // The loop above left the index beyond the last frame; the extra call brought it back to that
    // frame.
    EXPECT_EQ(turbo.imageIndex(), TurboAminWindowCtrl::kLastFrame);
    EXPECT_EQ(shownColour(turbo), QColor(Qt::blue));
}

TEST(TurboAminWindow, ClosingBeforeTheEndStopsTheTimerAndAnswersZero)
{
    TurboAminWindowCtrl turbo;
    turbo.setDisplayForDownload();
    bool timerRanWhileShown = false;
    ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog& window) {
        // The index names the next frame, so a value of 5 means that 2, 3 and 4 have had their
        // turn. Nothing here steps by hand, so only the running timer can get it there within the
        // 5 seconds.
        timerRanWhileShown = TestWait::until([&] { return turbo.imageIndex() > 4; }, 5000);
        window.close();
    });
    EXPECT_EQ(turbo.showTurboWindow(QRect(100, 100, 1000, 700)), 0);
    EXPECT_TRUE(timerRanWhileShown);
    EXPECT_FALSE(turbo.connectTimer()->isActive());
    // Confirms that the close interrupted the animation; had it played out, the index would equal
    // kLastFrame and the stopped timer would prove nothing about closing.
    EXPECT_LT(turbo.imageIndex(), TurboAminWindowCtrl::kLastFrame);
    EXPECT_TRUE(turbo.shownFrame().startsWith(QStringLiteral("download-speedx20up-")));
}

TEST(TurboAminWindow, PlacementAndTurnOn)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    TurboAminWindowCtrl turbo;
    turbo.setAminType(1);
    EXPECT_EQ(turbo.window()->windowTitle(), QStringLiteral("High Speed Conversion"));
    EXPECT_FALSE(turbo.lblTip()->isHidden());
    EXPECT_TRUE(turbo.lblTip()->text().startsWith(QStringLiteral("High Speed Conversion is a technology")));
    // Two blank lines, so the tip is made of three paragraphs.
    EXPECT_EQ(turbo.lblTip()->text().count(QStringLiteral("\n\n")), 2);
    QRect placed; // where the window was put, by its own size
    ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog& window) {
        placed = QRect(window.pos(), window.size());
        // Turning on ends the window by itself with answer 1, so the handler does not close it.
        click(turbo.turnonBtn());
    });
    EXPECT_EQ(turbo.showTurboWindow(QRect()), 1);
    // An empty rectangle gives nothing to place the window against, so it is centred on the
    // primary screen's available area. A window 600 wide on an area 1000 wide starting at x 0
    // would go to x 200.
    EXPECT_EQ(placed.topLeft(), QPoint(screen.x() + (screen.width() - placed.width()) / 2,
                                       screen.y() + (screen.height() - placed.height()) / 2));
    EXPECT_FALSE(turbo.connectTimer()->isActive());
    // The type set above selects the convert art as well as the title and the tip.
    EXPECT_TRUE(turbo.frameSliceName(7) == QStringLiteral("convert-speedx20up-07_"));
}

TEST(TurboAminWindow, TheConvertPagesHighSpeedAsksThroughIt)
{
    // The setting is stored outside the page, so it is switched off first; otherwise a value left
    // by an earlier run could decide both expectations.
    UserDefaults::standard().setBool(false, KUDKeySpeedUpConvert);
    ConvertViewCtrl page;
    ConvertPageServices services;
    // The page gets its turbo window from this factory. Handing it the real controller tests the
    // page and the window together.
    services.createTurboWindow = []() -> std::unique_ptr<ITurboAminWindowCtrl> {
        return std::make_unique<TurboAminWindowCtrl>();
    };
    page.setServices(std::move(services));
    page.view()->resize(1000, 650);
    // The click helper aims at the centre of the button, so the page needs its size and has to be
    // shown before the button is pressed.
    page.view()->show();

    QString title;
    ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog& window) {
        title = window.windowTitle();
        // Closing without turning on counts as a no, and the stored setting must stay false.
        window.close();
    });
    click(page.btnOpenHighSpeedMode());
    EXPECT_EQ(title, QStringLiteral("High Speed Conversion"));
    EXPECT_FALSE(UserDefaults::standard().boolForKey(KUDKeySpeedUpConvert));

    ModalWait::whenShown<ModalRunDialog>([](ModalRunDialog& window) {
        // The page creates the controller itself, so the test has no turnonBtn() to call and finds
        // the button by its text among the window's children.
        for (MGHoverButton* button : window.findChildren<MGHoverButton*>()) {
            if (button->text() == QStringLiteral("Turn on")) {
                click(button);
            }
        }
    });
    click(page.btnOpenHighSpeedMode());
    EXPECT_TRUE(UserDefaults::standard().boolForKey(KUDKeySpeedUpConvert));
}
