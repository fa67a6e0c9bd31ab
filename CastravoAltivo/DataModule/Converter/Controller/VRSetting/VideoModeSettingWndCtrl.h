#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>

class ModalRunDialog;
class QDialog;
class QWidget;
class VideoModeSettingViewController;

// The VR video-mode chooser window: a fixed-size titled window around a
// VideoModeSettingViewController. Closing the window is the only way the modal run ends, and it
// ends it with kModalAbort, which the caller takes as the user's confirmation before reading
// videoMode() and projection(). Made for one use:
//
//     VideoModeSettingWndCtrl chooser(2);
//     chooser.setVideoMode(MediaItemExtended::getVRMode(item));
//     chooser.setProjection(item.vrProjectForPlayer());
//     chooser.setDelegate(listDelegate);
//     if (chooser.runModal(playerWindow) == VideoModeSettingWndCtrl::kModalAbort) { ...write back... }
//
// The delegate is any QObject, not owned; give it before the window loads. GUI thread.
class VideoModeSettingWndCtrl : public QObject {
    Q_OBJECT
public:
    // The modal run's answer when the window closes.
    static constexpr int kModalAbort = -1001;
    // The window is this much taller than the chooser's view.
    static constexpr int kExtraWindowHeight = 15;

    explicit VideoModeSettingWndCtrl(int32_t style, QObject* parent = nullptr);
    ~VideoModeSettingWndCtrl() override;

    int32_t style() const { return m_style; }
    // Passed on to the view controller once it exists, and kept for when the window loads.
    void setVideoMode(int32_t mode);
    void setProjection(int32_t projection);
    // The view controller's values; the kept ones before the window loads.
    int32_t videoMode() const;
    int32_t projection() const;
    QObject* delegate() const { return m_delegate.data(); }
    void setDelegate(QObject* delegate) { m_delegate = delegate; }

    // Loads the window on the first call.
    QDialog* window();
    bool isWindowLoaded() const { return m_window != nullptr; }
    // Null until the window loads.
    VideoModeSettingViewController* videoModeSettingViewController() const { return m_viewController.get(); }

    // Puts the window horizontally centred on `parent` (when given) with its top 30 points below
    // the parent's top, and runs it modally; answers the run's result.
    int runModal(QWidget* parent);
    // The close box: ends the modal run with kModalAbort, orders the window out and lets it close.
    bool windowShouldClose();

private:
    void loadWindow();

    int32_t m_style;
    int32_t m_mode = 0;
    int32_t m_projection = 0;
    QPointer<QObject> m_delegate;
    std::unique_ptr<VideoModeSettingViewController> m_viewController;
    std::unique_ptr<ModalRunDialog> m_window;
};
