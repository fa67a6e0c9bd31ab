/*
 * Builds the VR video-mode chooser on demand and keeps its pictures, radio buttons and delegate in
 * step with the chosen mode and projection. The first view() call creates the controls, fills in
 * their texts and pictures, then shows the kept values, so both may be set before a view exists.
 * Picture clicks and setMode() store the mode and go through showVideoModeViewByMode(), which
 * swaps the group, marks the picture and notifies the delegate. The delegate hears of the
 * projection only through "Apply to all", from style 2 on.
 */
#include "DataModule/Converter/Controller/VRSetting/VideoModeSettingViewController.h"

#include "DataModule/Converter/Controller/VRSetting/VRIMageRadioButton.h"
#include "DataModule/Converter/Controller/VRSetting/VideoModeSettingDelegate.h"
#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/ZRKBox.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/WidgetThemeColors.h"
#include "Groundel/SlicesManager.h"
#include "Platform/Geometry.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

QString localized(const char* text)
{
    // translate() hands back the source text when the table has no entry, so texts whose key is
    // the English wording need no fallback.
    return QCoreApplication::translate("Localizable", text);
}

// A key that the string table may not hold shows our English text rather than the key.
QString localizedKey(const char* key, const char* english)
{
    const QString text = localized(key);
    // Getting the key itself back is how a missing entry is recognised: "VRNormal" then becomes
    // "Normal (2D)".
    return text == QLatin1String(key) ? QString::fromUtf8(english) : text;
}

struct ModePicture {
    const char* slice;
    const char* alternateSlice;
};
// Indexed by VRVideoMode, so the order must follow the enum: entry 4 is the 3D 180 degree
// top/bottom pair.
constexpr ModePicture kModePictures[kVRVideoModeCount] = {
    {"2D180", "2D180Alt"},
    {"2D360", "2D360Alt"},
    {"3D180LeftRight", "3D180LeftRightAlt"},
    {"3D360LeftRight", "3D360LeftRightAlt"},
    {"3D180TopBottom", "3D180TopBottomAlt"},
    {"3D360TopBottom", "3D360TopBottomAlt"},
};

// Guards the table lookups that take a caller's mode, since setMode() keeps any value, even one
// outside 0 to 5.
bool isKnownMode(int32_t mode)
{
    return mode >= 0 && mode < kVRVideoModeCount;
}

// Layout, in the view's own (top-left) coordinates.
constexpr int kMargin = 20;
constexpr int kBoxWidth = VideoModeSettingViewController::kViewWidth - 2 * kMargin;
constexpr int kBoxTitleHeight = 32;
constexpr int kPictureWidth = 124;
constexpr int kPictureHeight = 88;
constexpr int kPictureGap = 12;
// Room for four pictures in a row: 4 * 124 + 3 * 12 = 532, which fits the box width of 600 - 2 *
// 20 = 560. The normal group, with two pictures, is given the same width.
constexpr int kGroupWidth = 4 * kPictureWidth + 3 * kPictureGap;
// The radio buttons take y 6 to 28 and the pictures the lowest 88, from 136 - 88 = 48, which
// leaves 20 between them.
constexpr int kModeContentHeight = 136;
constexpr int kModeBoxHeight = kBoxTitleHeight + kModeContentHeight;
// 12 + 168 + 14 = 194. With its height of 66 the box ends at 260, 12 above the bottom buttons,
// whose top is 316 - 18 - 26 = 272.
constexpr int kProjectionBoxTop = 12 + kModeBoxHeight + 14;
constexpr int kProjectionBoxHeight = 66;
constexpr int kRadioHeight = 22;
constexpr int kRadioWidth = 200;
constexpr int kInfoSide = 18;
constexpr int kButtonHeight = 26;

} // namespace

VideoModeSettingViewController::VideoModeSettingViewController(int32_t style, QObject* parent)
    : QObject(parent), m_style(style)
{
}

VideoModeSettingViewController::~VideoModeSettingViewController()
{
    // A parent window that is destroyed first takes the view along and clears this QPointer, so
    // the delete then does nothing.
    delete m_view.data();
}

QWidget* VideoModeSettingViewController::view()
{
    // A view destroyed from outside counts as missing too: the next call builds a new one from the
    // kept mode and projection.
    if (!m_view) {
        loadView();
    }
    return m_view.data();
}

QString VideoModeSettingViewController::imageSliceName(int32_t mode)
{
    return isKnownMode(mode) ? QString::fromLatin1(kModePictures[mode].slice) : QString();
}

QString VideoModeSettingViewController::alternateImageSliceName(int32_t mode)
{
    return isKnownMode(mode) ? QString::fromLatin1(kModePictures[mode].alternateSlice) : QString();
}

VRIMageRadioButton* VideoModeSettingViewController::modeButton(int32_t mode) const
{
    // Also null for modes 0 to 5 while no view has been loaded.
    return isKnownMode(mode) ? m_modeButtons[size_t(mode)] : nullptr;
}

// buildControls() has to come first: it sets m_view, which the show methods check before touching
// a control. Showing the mode also notifies the delegate, so loading the view sends one
// notification by itself.
void VideoModeSettingViewController::loadView()
{
    buildControls();
    qInfo("VideoModeSettingViewController loadView");
    setupControls();
    showVideoModeViewByMode(m_mode);
    showProjectionBy(m_projection);
}

void VideoModeSettingViewController::buildControls()
{
    m_view = new QWidget;
    m_view->setFixedSize(kViewWidth, kViewHeight);

    m_viewModeBox = new ZRKBox(m_view);
    m_viewModeBox->setGeometry(kMargin, 12, kBoxWidth, kModeBoxHeight);
    m_infoBtn = new MGHoverButton(m_viewModeBox);
    m_modeBoxContentView = new QWidget(m_viewModeBox);
    m_modeBoxContentView->setGeometry(0, kBoxTitleHeight, kBoxWidth, kModeContentHeight);
    m_normalModeBtn = new MGCheckButton(m_modeBoxContentView);
    m_normalModeBtn->setGeometry(0, 6, kRadioWidth, kRadioHeight);
    m_stereoModeBtn = new MGCheckButton(m_modeBoxContentView);
    m_stereoModeBtn->setGeometry(kRadioWidth + 20, 6, kRadioWidth, kRadioHeight);

    // The group views live outside the box until one is shown.
    m_normalModeView = new QWidget(m_view);
    m_stereoModeView = new QWidget(m_view);
    for (QWidget* group : {m_normalModeView, m_stereoModeView}) {
        group->resize(kGroupWidth, kPictureHeight);
        group->hide();
    }
    using Action = void (VideoModeSettingViewController::*)();
    // Same order as the enum, because each picture is connected to the entry at its own mode
    // number.
    constexpr Action kModeActions[kVRVideoModeCount] = {
        &VideoModeSettingViewController::click2DMode, &VideoModeSettingViewController::click2D360,
        &VideoModeSettingViewController::click3DLR,   &VideoModeSettingViewController::click3D360LR,
        &VideoModeSettingViewController::click3DTB,   &VideoModeSettingViewController::click3D360TB,
    };
    for (int mode = 0; mode < kVRVideoModeCount; ++mode) {
        const bool normal = mode <= VRVideoMode2D360;
        // Stereo modes start again at slot 0: mode 4 gets slot 2 and x = 2 * (124 + 12) = 272, and
        // mode 5 ends at 408 + 124 = 532, the group's full width.
        const int slot = normal ? mode : mode - VRVideoMode3D180LeftRight;
        auto* button = new VRIMageRadioButton(normal ? m_normalModeView : m_stereoModeView);
        button->setGeometry(slot * (kPictureWidth + kPictureGap), 0, kPictureWidth, kPictureHeight);
        // setChecked() does not emit clicked, so marking a picture from code does not come back
        // here as a new choice.
        connect(button, &QAbstractButton::clicked, this, kModeActions[mode]);
        m_modeButtons[size_t(mode)] = button;
    }

    m_projectionBox = new ZRKBox(m_view);
    m_projectionBox->setGeometry(kMargin, kProjectionBoxTop, kBoxWidth, kProjectionBoxHeight);
    m_projectInfoBtn = new MGHoverButton(m_projectionBox);
    m_sourceProjectionBtn = new MGCheckButton(m_projectionBox);
    m_sourceProjectionBtn->setGeometry(0, kBoxTitleHeight + 6, kRadioWidth, kRadioHeight);
    m_rectProjectionBtn = new MGCheckButton(m_projectionBox);
    m_rectProjectionBtn->setGeometry(kRadioWidth + 20, kBoxTitleHeight + 6, kRadioWidth, kRadioHeight);

    const int buttonsTop = kViewHeight - 18 - kButtonHeight;
    m_apply2AllBtnWhite = new MGHoverButton(m_view);
    m_apply2AllBtnWhite->setGeometry(kViewWidth - kMargin - 110, buttonsTop, 110, kButtonHeight);
    m_resetBtnWhite = new MGHoverButton(m_view);
    // Placed leftwards from the Apply button, which therefore needs its geometry first: 470 - 12 -
    // 90 = 368.
    m_resetBtnWhite->setGeometry(m_apply2AllBtnWhite->x() - 12 - 90, buttonsTop, 90, kButtonHeight);

    connect(m_normalModeBtn, &QAbstractButton::clicked, this, &VideoModeSettingViewController::clickNormalMode);
    connect(m_stereoModeBtn, &QAbstractButton::clicked, this, &VideoModeSettingViewController::clickStereoMode);
    connect(m_sourceProjectionBtn, &QAbstractButton::clicked, this,
            &VideoModeSettingViewController::clickProjectionSource);
    connect(m_rectProjectionBtn, &QAbstractButton::clicked, this, &VideoModeSettingViewController::clickProjectionRect);
    connect(m_resetBtnWhite, &QAbstractButton::clicked, this, &VideoModeSettingViewController::clickReset);
    connect(m_apply2AllBtnWhite, &QAbstractButton::clicked, this, &VideoModeSettingViewController::clickApplyToAll);
}

void VideoModeSettingViewController::setupControls()
{
    const SlicesManager& slices = SlicesManager::defaultManager();
    const QString sheet = QString::fromLatin1(kVRModeSliceSheet);
    for (int mode = 0; mode < kVRVideoModeCount; ++mode) {
        m_modeButtons[size_t(mode)]->setImage(slices.sliceNamed(imageSliceName(mode), sheet));
        m_modeButtons[size_t(mode)]->setAlternateImage(slices.sliceNamed(alternateImageSliceName(mode), sheet));
    }

    const QFont titleFont = FontExtension::systemFontOfSize(13);
    // Shared by both boxes. Font and title go in before titleRect() is read, because the
    // information button is placed from that rectangle, 4 to its right and centred on its height.
    const auto setupBox = [&titleFont](ZRKBox* box, const char* title, MGHoverButton* info, const char* tip) {
        WidgetThemeColors::setTextColor(box, ThemeColor::color_B1B1B1());
        box->setDrawOption(ZRKBox::TitleUnderLine);
        box->setFont(titleFont);
        box->setTitle(localized(title));
        // The information button sits right after the title.
        const QRectF titleRect = box->titleRect();
        info->setGeometry(int(titleRect.right()) + 4, int(titleRect.center().y()) - kInfoSide / 2, kInfoSide,
                          kInfoSide);
        info->setDrawMode(0);
        info->setImageName(QStringLiteral("MainSlice"));
        info->setNormalSliceName(QStringLiteral("VRInfo"));
        info->setHoverSliceName(QStringLiteral("VRInfoAlt"));
        info->setDownSliceName(QStringLiteral("VRInfoAlt"));
        info->setFocusPolicy(Qt::NoFocus);
        info->setToolTip(localized(tip));
    };
    setupBox(m_viewModeBox, kVideoModeBoxTitle, m_infoBtn, kVideoModeInfoTip);

    m_resetBtnWhite->setText(localized(kVideoModeResetTitle));
    m_apply2AllBtnWhite->setText(localized(kVideoModeApplyToAllTitle));
    for (MGHoverButton* button : {m_resetBtnWhite, m_apply2AllBtnWhite}) {
        button->setButtonDisplayType(MGHoverButtonDisplayTypeDialog);
    }

    m_normalModeBtn->setTitle(localizedKey(kVRNormalKey, kVRNormalEnglish));
    m_stereoModeBtn->setTitle(localizedKey(kVRStereoKey, kVRStereoEnglish));
    m_sourceProjectionBtn->setTitle(localized(kProjectionSourceTitle));
    m_rectProjectionBtn->setTitle(localized(kProjectionRectilinearTitle));
    for (MGCheckButton* radio : {m_normalModeBtn, m_stereoModeBtn, m_sourceProjectionBtn, m_rectProjectionBtn}) {
        radio->setTextColor(ThemeColor::color_B1B1B1());
        radio->setCheckBoxStyle(MGCheckBoxStyleRadio);
    }

    setupBox(m_projectionBox, kProjectionBoxTitle, m_projectInfoBtn, kProjectionInfoTip);
    // The projection controls are built in every style and merely hidden below style 2, so
    // showProjectionBy() can set them without checking the style.
    const bool projectionShown = m_style >= kProjectionStyle;
    m_projectionBox->setVisible(projectionShown);
    m_projectInfoBtn->setVisible(projectionShown);
}

// The value is kept as given, without clamping: after setMode(7), mode() answers 7 although the 2D
// 180 degree picture is the marked one. Before the view exists the display steps return early, but
// the delegate is still told.
void VideoModeSettingViewController::setMode(int32_t mode)
{
    m_mode = mode;
    showVideoModeViewByMode(mode);
}

void VideoModeSettingViewController::setProjection(int32_t projection)
{
    m_projection = projection;
    showProjectionBy(projection);
}

void VideoModeSettingViewController::showVideoModeViewByMode(int32_t mode)
{
    // Read as unsigned, as the stored mode is: a negative value is no normal mode.
    isNormalModeView(uint32_t(mode) <= uint32_t(VRVideoMode2D360));
    setVideoModeBtnByMode(mode);
    // The cast goes sideways from QObject to the interface. A delegate that is unset, already
    // destroyed or not derived from the interface gives null and is skipped.
    if (auto* listener = dynamic_cast<VideoModeSettingDelegate*>(m_delegate.data())) {
        listener->notifyChangeVideoMode(mode);
    }
}

void VideoModeSettingViewController::isNormalModeView(bool normal)
{
    if (!m_view) {
        return;
    }
    QWidget* shown = normal ? m_normalModeView : m_stereoModeView;
    QWidget* other = normal ? m_stereoModeView : m_normalModeView;
    // Only a group that sits in the box has to be taken out; on the first showing both still hang
    // hidden under m_view.
    if (other->parentWidget() == m_modeBoxContentView) {
        other->hide();
        other->setParent(m_view);
    }
    // At the content's origin in bottom-left terms: along its lower edge, below the radio buttons.
    const QRectF frame(0, 0, m_normalModeView->width(), m_normalModeView->height());
    shown->setParent(m_modeBoxContentView);
    shown->setGeometry(Geometry::flipped(frame, m_modeBoxContentView->height()).toRect());
    // Changing the parent hides a widget in Qt, so the group has to be shown explicitly after
    // setParent().
    shown->show();
    // Both radio buttons are written each time, so the pair agrees with the shown group whatever a
    // click did to either of them.
    m_normalModeBtn->setState(normal ? MGCheckButtonStateOn : MGCheckButtonStateOff);
    m_stereoModeBtn->setState(normal ? MGCheckButtonStateOff : MGCheckButtonStateOn);
}

void VideoModeSettingViewController::setVideoModeBtnByMode(int32_t mode)
{
    if (!m_view) {
        return;
    }
    // The buttons are not exclusive, so all are cleared before one is marked. A click on the
    // picture already chosen toggles it off before this runs, and the line after the loop turns it
    // on again.
    for (VRIMageRadioButton* button : m_modeButtons) {
        button->setState(0);
    }
    m_modeButtons[size_t(isKnownMode(mode) ? mode : VRVideoMode2D180)]->setState(1);
}

void VideoModeSettingViewController::showProjectionBy(int32_t projection)
{
    if (!m_view) {
        return;
    }
    // Only the display falls back to Source: after setProjection(5) the kept value is still 5, and
    // that is what "Apply to all" sends.
    m_sourceProjectionBtn->setState(MGCheckButtonStateOff);
    m_rectProjectionBtn->setState(MGCheckButtonStateOff);
    (projection == VRProjectionRectilinear ? m_rectProjectionBtn : m_sourceProjectionBtn)
        ->setState(MGCheckButtonStateOn);
}

// Switching groups chooses nothing, here or in clickStereoMode(). With mode 1 kept, going to
// stereo shows four unmarked pictures, mode() stays 1 and the delegate is not notified.
void VideoModeSettingViewController::clickNormalMode()
{
    isNormalModeView(true);
}

void VideoModeSettingViewController::clickStereoMode()
{
    isNormalModeView(false);
}

void VideoModeSettingViewController::clickMode(int32_t mode)
{
    // Stored before the showing, so a delegate that reads mode() during its notification gets the
    // new value.
    m_mode = mode;
    showVideoModeViewByMode(mode);
}

void VideoModeSettingViewController::click2DMode()
{
    clickMode(VRVideoMode2D180);
}

void VideoModeSettingViewController::click2D360()
{
    clickMode(VRVideoMode2D360);
}

void VideoModeSettingViewController::click3DLR()
{
    clickMode(VRVideoMode3D180LeftRight);
}

void VideoModeSettingViewController::click3D360LR()
{
    clickMode(VRVideoMode3D360LeftRight);
}

void VideoModeSettingViewController::click3DTB()
{
    clickMode(VRVideoMode3D180TopBottom);
}

void VideoModeSettingViewController::click3D360TB()
{
    clickMode(VRVideoMode3D360TopBottom);
}

void VideoModeSettingViewController::clickProjectionSource()
{
    m_projection = VRProjectionSource;
    showProjectionBy(m_projection);
}

void VideoModeSettingViewController::clickProjectionRect()
{
    m_projection = VRProjectionRectilinear;
    showProjectionBy(m_projection);
}

// Takes the same path as clicks on the first picture and on Source: the normal group comes back
// even if stereo was open, and the delegate is notified of mode 0 but not of the projection.
void VideoModeSettingViewController::clickReset()
{
    click2DMode();
    clickProjectionSource();
}

void VideoModeSettingViewController::clickApplyToAll()
{
    auto* listener = dynamic_cast<VideoModeSettingDelegate*>(m_delegate.data());
    if (!listener) {
        return;
    }
    // Sends the kept mode, not the group in view: if mode 1 is kept while the stereo group is
    // open, 1 goes out.
    listener->applyVideoModeToAllItem(m_mode);
    // Below style 2 the user cannot see the projection choice, so it is not sent to the items.
    if (m_style >= kProjectionStyle) {
        listener->applyProjectionToAllItem(m_projection);
    }
}
