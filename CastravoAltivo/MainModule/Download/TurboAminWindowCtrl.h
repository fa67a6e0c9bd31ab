#pragma once

#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "MainModule/Convert/ITurboAminWindowCtrl.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>

class MGHoverButton;

class QLabel;
class QTimer;

// The small modal window that explains a speed feature with a frame animation before it is turned
// on: type 1 high-speed conversion (with its tip), any other type the download turbo mode. A
// 50 ms timer plays frames 2 to 90 once from the type's sheet; a frame the sheet lacks leaves the
// previous one shown, and frame 90 stays. Answers 1 for "Turn on", 0 for the close box. Made for
// one showing. GUI thread.
class TurboAminWindowCtrl : public QObject, public ITurboAminWindowCtrl {
    Q_OBJECT
public:
    static constexpr int kFirstFrame = 2;
    static constexpr int kLastFrame = 90;
    static constexpr int kFrameIntervalMs = 50;

    explicit TurboAminWindowCtrl(QObject* parent = nullptr);
    ~TurboAminWindowCtrl() override;

    // ITurboAminWindowCtrl.
    void setAminType(int32_t type) override;
    // Centres the window over `parentFrame` (on the screen for the zero rectangle), starts the
    // animation and runs the window modally.
    int32_t showTurboWindow(const QRect& parentFrame) override;

    // The download layout: no tip, no help button, 526 x 279.
    void setDisplayForDownload();

    void clickTurbo();
    void clickHelper();
    bool windowShouldClose();
    // One frame step (the timer's slot).
    void updateConnectingImage();
    void stopTimer();

    // The type's frame slice name for a frame number.
    QString frameSliceName(int32_t index) const;

    int32_t aminType() const { return m_aminType; }
    int32_t imageIndex() const { return m_imageIndex; }
    int32_t imageCount() const { return m_imageCount; }
    // The frame shown now, by slice name; empty before the first frame.
    QString shownFrame() const { return m_shownFrame; }
    QTimer* connectTimer() const { return m_connectTimer; }
    ModalRunDialog* window() const { return m_window; }
    QLabel* aminImageView() const { return m_aminImageView; }
    QLabel* lblTip() const { return m_lblTip; }
    MGHoverButton* turnonBtn() const { return m_turnonBtn; }
    MGHoverButton* btnHelper() const { return m_btnHelper; }

    static QString tipText();

private:
    void layoutForType();

    QPointer<ModalRunDialog> m_window;
    MGHoverButton* m_turnonBtn = nullptr;
    QLabel* m_aminImageView = nullptr;
    MGHoverButton* m_btnHelper = nullptr;
    QLabel* m_lblTip = nullptr;
    QTimer* m_connectTimer = nullptr;
    int32_t m_imageIndex = kFirstFrame;
    int32_t m_aminType = 0;
    int32_t m_imageCount = kLastFrame;
    bool m_downloadLayout = false;
    QString m_shownFrame;
};
