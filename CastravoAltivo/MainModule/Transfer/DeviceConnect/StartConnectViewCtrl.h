#pragma once

#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;

// The connection flow's start page: "Connect your device with USB cable", what the device gains and
// the supported devices (camcorders and disks only when asked). Owns its view, built in code.
// GUI thread.
class StartConnectViewCtrl : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 420;
    // The title's height, and how much taller it is in a Japanese interface.
    static constexpr int kTitleHeight = 40;
    static constexpr int kJapaneseExtraHeight = 20;

    explicit StartConnectViewCtrl(QObject* parent = nullptr);
    ~StartConnectViewCtrl() override;

    QWidget* view() const { return m_view; }
    // Shows the camcorder icon and its line.
    void showUSBCameraSupport();
    void theme();

    QLabel* titleLabel() const { return m_title; }
    QLabel* cameraLabel() const { return m_cameraLine; }

private:
    QPointer<QWidget> m_view;
    QLabel* m_picture = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_supported = nullptr;
    QLabel* m_iosIcon = nullptr;
    QLabel* m_iosLine = nullptr;
    QLabel* m_androidIcon = nullptr;
    QLabel* m_androidLine = nullptr;
    QLabel* m_cameraIcon = nullptr;
    QLabel* m_cameraLine = nullptr;
};
