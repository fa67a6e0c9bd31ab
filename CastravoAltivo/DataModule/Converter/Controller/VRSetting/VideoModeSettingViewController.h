#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>

class MGCheckButton;
class MGHoverButton;
class QWidget;
class VRIMageRadioButton;
class ZRKBox;

// VR video modes, numbered as MediaItemExtended::getVRMode and setVRMode number them.
enum VRVideoMode : int32_t {
    VRVideoMode2D180 = 0,
    VRVideoMode2D360 = 1,
    VRVideoMode3D180LeftRight = 2,
    VRVideoMode3D360LeftRight = 3,
    VRVideoMode3D180TopBottom = 4,
    VRVideoMode3D360TopBottom = 5,
};
inline constexpr int kVRVideoModeCount = 6;

// How the player projects the picture.
enum VRProjection : int32_t {
    VRProjectionSource = 0,
    VRProjectionRectilinear = 1,
};

// The chooser's texts, looked up in the string table with the English text as key.
inline constexpr const char* kVideoModeBoxTitle = "Video Mode";
inline constexpr const char* kProjectionBoxTitle = "Projection";
inline constexpr const char* kVideoModeResetTitle = "Reset";
inline constexpr const char* kVideoModeApplyToAllTitle = "Apply to all";
inline constexpr const char* kProjectionSourceTitle = "Source";
inline constexpr const char* kProjectionRectilinearTitle = "Rectilinear";
// Keys of the group radio buttons, and the English text shown when the table has no entry.
inline constexpr const char* kVRNormalKey = "VRNormal";
inline constexpr const char* kVRStereoKey = "VRStereo";
inline constexpr const char* kVRNormalEnglish = "Normal (2D)";
inline constexpr const char* kVRStereoEnglish = "Stereo (3D)";
inline constexpr const char* kVideoModeInfoTip =
    "Before you convert/preview/edit video, please check you original video mode and select proper one  of  the 2D "
    "180 degree, 2D 360 degree, 3D 180 degree Top/Bottom, 3D 180 degree Left/Right, 3D 360 degree Top/Bottom and 3D "
    "360 degree Left/Right.";
inline constexpr const char* kProjectionInfoTip =
    "Before you preview video, please check you original video projection and set  it properly.";
// The slice sheet of the mode pictures.
inline constexpr const char* kVRModeSliceSheet = "illustration";

// The controls of the VR video-mode chooser: the mode pictures in two groups (normal: modes 0 and
// 1; stereo: modes 2 to 5), the projection choice (style 2 only), Reset and "Apply to all". It owns
// its view (`view()`, built on first use) and keeps the chosen mode and projection; it stores
// nothing. The delegate is any QObject, not owned; only one deriving from VideoModeSettingDelegate
// hears the chooser. GUI thread.
class VideoModeSettingViewController : public QObject {
    Q_OBJECT
public:
    // From this style on the projection choice is shown and applied to all.
    static constexpr int32_t kProjectionStyle = 2;
    static constexpr int kViewWidth = 600;
    static constexpr int kViewHeight = 316;

    explicit VideoModeSettingViewController(int32_t style, QObject* parent = nullptr);
    ~VideoModeSettingViewController() override;

    int32_t style() const { return m_style; }
    // Builds the view on the first call.
    QWidget* view();
    bool isViewLoaded() const { return !m_view.isNull(); }

    int32_t mode() const { return m_mode; }
    // Keeps the mode and shows it (showVideoModeViewByMode).
    void setMode(int32_t mode);
    int32_t projection() const { return m_projection; }
    // Keeps the projection and shows it (showProjectionBy).
    void setProjection(int32_t projection);
    QObject* delegate() const { return m_delegate.data(); }
    void setDelegate(QObject* delegate) { m_delegate = delegate; }

    // Shows the mode's group and selects its picture (the 2D 180 degree one for a mode outside 0
    // to 5, in the stereo group), then tells the delegate; the kept mode is not changed.
    void showVideoModeViewByMode(int32_t mode);
    // Puts the normal or the stereo group into the mode box; the mode does not change.
    void isNormalModeView(bool normal);
    // Rectilinear for 1, Source for anything else.
    void showProjectionBy(int32_t projection);
    void setVideoModeBtnByMode(int32_t mode);

    // Actions of the controls.
    void clickNormalMode();
    void clickStereoMode();
    void click2DMode();
    void click2D360();
    void click3DLR();
    void click3D360LR();
    void click3DTB();
    void click3D360TB();
    void clickProjectionSource();
    void clickProjectionRect();
    void clickReset();
    void clickApplyToAll();

    // Outlets; null until the view is loaded.
    ZRKBox* viewModeBox() const { return m_viewModeBox; }
    ZRKBox* projectionBox() const { return m_projectionBox; }
    // What the mode box holds below its title: the group radio buttons and the shown group.
    QWidget* modeBoxContentView() const { return m_modeBoxContentView; }
    QWidget* normalModeView() const { return m_normalModeView; }
    QWidget* stereoModeView() const { return m_stereoModeView; }
    // The picture button of a mode 0 to 5; null otherwise.
    VRIMageRadioButton* modeButton(int32_t mode) const;
    VRIMageRadioButton* normal2DBtn() const { return m_modeButtons[VRVideoMode2D180]; }
    VRIMageRadioButton* normal2D360Btn() const { return m_modeButtons[VRVideoMode2D360]; }
    VRIMageRadioButton* stereo3DLRBtn() const { return m_modeButtons[VRVideoMode3D180LeftRight]; }
    VRIMageRadioButton* stereo3D360LRBtn() const { return m_modeButtons[VRVideoMode3D360LeftRight]; }
    VRIMageRadioButton* stereo3DTBBtn() const { return m_modeButtons[VRVideoMode3D180TopBottom]; }
    VRIMageRadioButton* stereo3D360TBBtn() const { return m_modeButtons[VRVideoMode3D360TopBottom]; }
    MGCheckButton* normalModeBtn() const { return m_normalModeBtn; }
    MGCheckButton* stereoModeBtn() const { return m_stereoModeBtn; }
    MGCheckButton* sourceProjectionBtn() const { return m_sourceProjectionBtn; }
    MGCheckButton* rectProjectionBtn() const { return m_rectProjectionBtn; }
    MGHoverButton* resetBtnWhite() const { return m_resetBtnWhite; }
    MGHoverButton* apply2AllBtnWhite() const { return m_apply2AllBtnWhite; }
    MGHoverButton* infoBtn() const { return m_infoBtn; }
    MGHoverButton* projectInfoBtn() const { return m_projectInfoBtn; }

    // The picture slices of a mode (sheet kVRModeSliceSheet); empty outside 0 to 5.
    static QString imageSliceName(int32_t mode);
    static QString alternateImageSliceName(int32_t mode);

private:
    void loadView();
    void buildControls();
    void setupControls();
    void clickMode(int32_t mode);

    int32_t m_style;
    int32_t m_mode = VRVideoMode2D180;
    int32_t m_projection = VRProjectionSource;
    QPointer<QObject> m_delegate;

    QPointer<QWidget> m_view;
    // Controls; all owned by m_view.
    ZRKBox* m_viewModeBox = nullptr;
    ZRKBox* m_projectionBox = nullptr;
    QWidget* m_modeBoxContentView = nullptr;
    QWidget* m_normalModeView = nullptr;
    QWidget* m_stereoModeView = nullptr;
    std::array<VRIMageRadioButton*, kVRVideoModeCount> m_modeButtons{};
    MGCheckButton* m_normalModeBtn = nullptr;
    MGCheckButton* m_stereoModeBtn = nullptr;
    MGCheckButton* m_sourceProjectionBtn = nullptr;
    MGCheckButton* m_rectProjectionBtn = nullptr;
    MGHoverButton* m_resetBtnWhite = nullptr;
    MGHoverButton* m_apply2AllBtnWhite = nullptr;
    MGHoverButton* m_infoBtn = nullptr;
    MGHoverButton* m_projectInfoBtn = nullptr;
};
