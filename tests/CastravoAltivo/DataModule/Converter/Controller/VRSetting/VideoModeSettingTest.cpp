#include "DataModule/Converter/Controller/VRSetting/VRIMageRadioButton.h"
#include "DataModule/Converter/Controller/VRSetting/VideoModeSettingDelegate.h"
#include "DataModule/Converter/Controller/VRSetting/VideoModeSettingViewController.h"
#include "DataModule/Converter/Controller/VRSetting/VideoModeSettingWndCtrl.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/ZRKBox.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "support/ModalWait.h"

#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A delegate that hears everything the chooser tells.
class RecordingDelegate : public QObject, public VideoModeSettingDelegate {
public:
    void notifyChangeVideoMode(int32_t mode) override { shown << mode; }
    void applyVideoModeToAllItem(int32_t mode) override { appliedModes << mode; }
    void applyProjectionToAllItem(int32_t projection) override { appliedProjections << projection; }

    QList<int32_t> shown;
    QList<int32_t> appliedModes;
    QList<int32_t> appliedProjections;
};

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

int checkedModeButton(const VideoModeSettingViewController& controller)
{
    int found = -1;
    for (int mode = 0; mode < kVRVideoModeCount; ++mode) {
        if (controller.modeButton(mode)->state() == 1) {
            EXPECT_EQ(found, -1) << "two pictures on";
            found = mode;
        }
    }
    return found;
}

bool normalGroupShown(const VideoModeSettingViewController& controller)
{
    const bool normal = controller.normalModeView()->parentWidget() == controller.modeBoxContentView();
    const bool stereo = controller.stereoModeView()->parentWidget() == controller.modeBoxContentView();
    EXPECT_NE(normal, stereo) << "exactly one group in the mode box";
    EXPECT_EQ(controller.normalModeBtn()->state() == MGCheckButtonStateOn, normal);
    EXPECT_EQ(controller.stereoModeBtn()->state() == MGCheckButtonStateOn, !normal);
    return normal;
}

class VideoModeChooser : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
    }
};

} // namespace

// Each mode shows its group and only its picture; a mode outside 0 to 5 (negative ones read as
// unsigned) shows the 2D 180 degree picture in the stereo group and is still the mode answered.
TEST_F(VideoModeChooser, ShowingAModeSelectsItsGroupAndPicture)
{
    struct Case {
        int32_t mode;
        bool normalGroup;
        int picture;
    };
    const Case cases[] = {{0, true, 0},  {1, true, 1},  {2, false, 2},  {3, false, 3}, {4, false, 4},
                          {5, false, 5}, {6, false, 0}, {-1, false, 0}, {99, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RecordingDelegate delegate;
        VideoModeSettingViewController controller(2);
        controller.setDelegate(&delegate);
        controller.view();
        controller.setMode(c.mode);
        EXPECT_EQ(normalGroupShown(controller), c.normalGroup);
        EXPECT_EQ(checkedModeButton(controller), c.picture);
        EXPECT_EQ(controller.mode(), c.mode);
        EXPECT_EQ(delegate.shown.last(), c.mode);
    }
}

// The pictures come from the built sheet; a group lies in the mode box below its radio buttons; the
// projection box is shown from style 2 on only.
TEST_F(VideoModeChooser, ViewLoadsPicturesTextsAndTheStylesBoxes)
{
    for (int32_t style : {0, 1, 2}) {
        SCOPED_TRACE(style);
        VideoModeSettingViewController controller(style);
        QWidget* view = controller.view();
        view->show();
        for (int mode = 0; mode < kVRVideoModeCount; ++mode) {
            const QImage image = controller.modeButton(mode)->image();
            const QImage alternate = controller.modeButton(mode)->alternateImage();
            ASSERT_FALSE(image.isNull()) << mode;
            ASSERT_FALSE(alternate.isNull()) << mode;
            EXPECT_NE(image, alternate) << mode;
        }
        EXPECT_EQ(controller.projectionBox()->isVisible(), style >= 2);
        EXPECT_EQ(controller.projectInfoBtn()->isVisible(), style >= 2);
        EXPECT_TRUE(controller.infoBtn()->isVisible());
        // The keys of the group radios are not shown as they are.
        EXPECT_EQ(controller.normalModeBtn()->title(), QString::fromUtf8(kVRNormalEnglish));
        EXPECT_EQ(controller.stereoModeBtn()->title(), QString::fromUtf8(kVRStereoEnglish));
        const QRect group = controller.normalModeView()->geometry();
        EXPECT_EQ(group.bottom(), controller.modeBoxContentView()->height() - 1);
        EXPECT_GT(group.top(), controller.normalModeBtn()->geometry().bottom());
    }
}

// Clicking a picture picks its mode, and the group radios only change what is shown: closing right
// after switching gives the mode picked before, with -1001.
TEST_F(VideoModeChooser, SwitchingGroupsKeepsTheModeAndClosingConfirms)
{
    VideoModeSettingWndCtrl chooser(2);
    chooser.setVideoMode(VRVideoMode2D360);
    chooser.setProjection(VRProjectionRectilinear);
    bool stillOpenAfterEscape = false;
    ModalWait::whenShown<QDialog>([&](QDialog& window) {
        VideoModeSettingViewController* controller = chooser.videoModeSettingViewController();
        click(controller->stereoModeBtn());
        EXPECT_FALSE(normalGroupShown(*controller));
        click(controller->stereo3D360TBBtn());
        EXPECT_EQ(chooser.videoMode(), VRVideoMode3D360TopBottom);
        click(controller->normalModeBtn());
        EXPECT_TRUE(normalGroupShown(*controller));
        // The stereo picture stays picked though its group is hidden.
        EXPECT_EQ(checkedModeButton(*controller), VRVideoMode3D360TopBottom);
        QTest::keyClick(&window, Qt::Key_Escape);
        stillOpenAfterEscape = window.isVisible();
        window.close();
    });
    EXPECT_EQ(chooser.runModal(nullptr), VideoModeSettingWndCtrl::kModalAbort);
    EXPECT_TRUE(stillOpenAfterEscape);
    EXPECT_FALSE(chooser.window()->isVisible());
    EXPECT_EQ(chooser.videoMode(), VRVideoMode3D360TopBottom);
    EXPECT_EQ(chooser.projection(), VRProjectionRectilinear);
}

// Values given before the window loads reach the view controller, then the delegate; the window is
// the view plus 15 points high and cannot be resized.
TEST_F(VideoModeChooser, WindowTakesTheKeptValuesAndItsViewsSize)
{
    RecordingDelegate delegate;
    VideoModeSettingWndCtrl chooser(2);
    chooser.setVideoMode(VRVideoMode3D180LeftRight);
    chooser.setProjection(VRProjectionRectilinear);
    chooser.setDelegate(&delegate);
    EXPECT_EQ(chooser.videoMode(), VRVideoMode3D180LeftRight);
    EXPECT_FALSE(chooser.isWindowLoaded());

    QDialog* window = chooser.window();
    VideoModeSettingViewController* controller = chooser.videoModeSettingViewController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->delegate(), &delegate);
    EXPECT_EQ(checkedModeButton(*controller), VRVideoMode3D180LeftRight);
    EXPECT_EQ(controller->rectProjectionBtn()->state(), MGCheckButtonStateOn);
    EXPECT_EQ(controller->sourceProjectionBtn()->state(), MGCheckButtonStateOff);
    // The view loads after the delegate is given, and shows the kept mode to it.
    EXPECT_EQ(delegate.shown, QList<int32_t>{VRVideoMode3D180LeftRight});

    QWidget* view = controller->view();
    EXPECT_EQ(window->size(), QSize(view->width(), view->height() + VideoModeSettingWndCtrl::kExtraWindowHeight));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(view->geometry().bottom(), window->height() - 1);

    chooser.setVideoMode(VRVideoMode2D180);
    chooser.setProjection(7);
    EXPECT_EQ(checkedModeButton(*controller), VRVideoMode2D180);
    EXPECT_EQ(controller->sourceProjectionBtn()->state(), MGCheckButtonStateOn);
    EXPECT_EQ(chooser.projection(), 7);
}

// Reset picks 2D 180 degree and Source and shows the normal group.
TEST_F(VideoModeChooser, ResetPicks2D180AndSource)
{
    VideoModeSettingViewController controller(2);
    controller.view();
    controller.setMode(VRVideoMode3D360LeftRight);
    controller.setProjection(VRProjectionRectilinear);
    click(controller.resetBtnWhite());
    EXPECT_EQ(controller.mode(), VRVideoMode2D180);
    EXPECT_EQ(controller.projection(), VRProjectionSource);
    EXPECT_TRUE(normalGroupShown(controller));
    EXPECT_EQ(checkedModeButton(controller), VRVideoMode2D180);
    EXPECT_EQ(controller.sourceProjectionBtn()->state(), MGCheckButtonStateOn);
    EXPECT_EQ(controller.rectProjectionBtn()->state(), MGCheckButtonStateOff);

    click(controller.rectProjectionBtn());
    EXPECT_EQ(controller.projection(), VRProjectionRectilinear);
    EXPECT_EQ(controller.sourceProjectionBtn()->state(), MGCheckButtonStateOff);
}

// "Apply to all" tells a listening delegate the mode, and the projection only from style 2 on; a
// delegate that listens to none of it, or none at all, changes nothing. The window stays open.
TEST_F(VideoModeChooser, ApplyToAllReachesOnlyAListeningDelegate)
{
    struct Case {
        int32_t style;
        bool listening;
        QList<int32_t> modes;
        QList<int32_t> projections;
    };
    const Case cases[] = {{2, true, {VRVideoMode3D180TopBottom}, {VRProjectionRectilinear}},
                          {1, true, {VRVideoMode3D180TopBottom}, {}},
                          {2, false, {}, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        RecordingDelegate listening;
        QObject silent;
        VideoModeSettingWndCtrl chooser(c.style);
        chooser.setDelegate(c.listening ? static_cast<QObject*>(&listening) : &silent);
        chooser.setVideoMode(VRVideoMode3D180TopBottom);
        chooser.setProjection(VRProjectionRectilinear);
        chooser.window()->show();
        click(chooser.videoModeSettingViewController()->apply2AllBtnWhite());
        EXPECT_EQ(listening.appliedModes, c.modes);
        EXPECT_EQ(listening.appliedProjections, c.projections);
        EXPECT_TRUE(chooser.window()->isVisible());
        EXPECT_EQ(chooser.videoMode(), VRVideoMode3D180TopBottom);
    }
    // No delegate at all, and one gone before the click.
    VideoModeSettingViewController controller(2);
    controller.view();
    controller.clickApplyToAll();
    auto gone = std::make_unique<RecordingDelegate>();
    controller.setDelegate(gone.get());
    gone.reset();
    controller.clickApplyToAll();
    controller.click3DLR();
    EXPECT_EQ(controller.delegate(), nullptr);
    EXPECT_EQ(controller.mode(), VRVideoMode3D180LeftRight);
}

// The picture button draws its alternate picture and an opaque rounded outline while on, its plain
// picture without one while off; the hover picture swaps in and back.
TEST_F(VideoModeChooser, PictureButtonOutlinesItselfWhileOn)
{
    QImage plain(40, 30, QImage::Format_ARGB32_Premultiplied);
    plain.fill(Qt::blue);
    QImage alternate(40, 30, QImage::Format_ARGB32_Premultiplied);
    alternate.fill(Qt::green);
    VRIMageRadioButton button;
    button.resize(60, 40);
    button.setImage(plain);
    button.setAlternateImage(alternate);
    const auto render = [&button] {
        QImage out(button.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::black);
        button.render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
        return out;
    };
    const QImage off = render();
    EXPECT_EQ(off.pixelColor(30, 20), QColor(Qt::blue));
    EXPECT_EQ(off.pixelColor(0, 20), QColor(Qt::black));

    button.setState(1);
    const QImage on = render();
    EXPECT_EQ(on.pixelColor(30, 20), QColor(Qt::green));
    for (const QPoint edge : {QPoint(0, 20), QPoint(59, 20), QPoint(30, 0), QPoint(30, 39)}) {
        EXPECT_EQ(on.pixelColor(edge), VRIMageRadioButton::kOutlineColor) << edge.x() << "," << edge.y();
    }
    // The corners are rounded off.
    EXPECT_EQ(on.pixelColor(0, 0), QColor(Qt::black));

    QImage hover(40, 30, QImage::Format_ARGB32_Premultiplied);
    hover.fill(Qt::red);
    button.setState(0);
    button.setHoverImage(hover);
    button.setMouseInside(true);
    EXPECT_EQ(render().pixelColor(30, 20), QColor(Qt::red));
    button.setMouseInside(true);
    EXPECT_EQ(button.originImage(), plain);
    button.setMouseInside(false);
    EXPECT_EQ(render().pixelColor(30, 20), QColor(Qt::blue));
}
